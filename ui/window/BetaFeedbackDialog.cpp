/*
 * Asks for a name and a feedback text and joins them into one string. The constructor builds the
 * form from top to bottom and ties the buttons to accept and reject, while usageValue reads the
 * fields as they stand when it is called.
 */
#include "ui/window/BetaFeedbackDialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

BetaFeedbackDialog::BetaFeedbackDialog(QWidget* parent)
    : QDialog(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Your Name"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("feedbackName"));
    column->addWidget(m_name);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);
    column->addWidget(new QLabel(tr("Feedback"), this));
    // Plain text only: the value travels as text in the usage report.
    m_feedback = new QPlainTextEdit(this);
    m_feedback->setObjectName(QStringLiteral("feedbackText"));
    // Dropped text or files are refused; typing and pasting still work.
    m_feedback->setAcceptDrops(false);
    m_feedback->setMinimumWidth(400);
    column->addWidget(m_feedback);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

QString BetaFeedbackDialog::usageValue() const
{
    // A name "Ann" with the text "Good" gives "Ann::Good", and two empty fields give "::". Line
    // breaks in the feedback are kept.
    return m_name->text() + QStringLiteral("::") + m_feedback->toPlainText();
}
