/*
 * Shows how far an export has got and turns a cancel into an abort of the run. Progress within an
 * image travels as a signal to the image bar, while SetCurrentImage writes to the widgets directly
 * and so belongs on the GUI thread.
 */
#include "library/exchange/ExportToDiskProgressAbort.h"

#include "library/exchange/InterfaceFont.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

ExportToDiskProgressAbort::ExportToDiskProgressAbort(int count, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_count(count)
{
    setModal(true);
    setMinimumSize(250, 50);
    auto* layout = new QVBoxLayout(this);

    m_imageBar = new QProgressBar(this);
    m_imageBar->setTextVisible(false);
    connect(this, &ExportToDiskProgressAbort::SetProgressValue, m_imageBar, &QProgressBar::setValue);
    layout->addWidget(m_imageBar);

    const QString labelStyle = InterfaceFont::fontSizeStyleSheet(QStringLiteral("QLabel"), 4, QString());
    m_fileNameLabel = new QLabel(this);
    m_fileNameLabel->setStyleSheet(labelStyle);
    layout->addWidget(m_fileNameLabel, 0, Qt::AlignCenter);

    // With one image both pointers stay null, which SetCurrentImage tests before it uses them.
    if (count > 1) {
        m_overallBar = new QProgressBar(this);
        m_overallBar->setTextVisible(false);
        layout->addWidget(m_overallBar);
        m_countLabel = new QLabel(this);
        m_countLabel->setStyleSheet(labelStyle);
        m_countLabel->setMinimumWidth(150);
        m_countLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_countLabel, 0, Qt::AlignCenter);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &ExportToDiskProgressAbort::onCancel);
    // Escape rejects a dialog without the button, and has to abort the run as well.
    connect(this, &QDialog::rejected, this, &ExportToDiskProgressAbort::onCancel);

    // Swallow Delete and Backspace so they cannot reach the window behind.
    new QShortcut(QKeySequence::Delete, this, nullptr, nullptr, Qt::WindowShortcut);
    new QShortcut(QKeySequence(Qt::Key_Backspace), this, nullptr, nullptr, Qt::WindowShortcut);

    m_metrics = std::make_unique<QFontMetrics>(InterfaceFont::font(4));
}

ExportToDiskProgressAbort::~ExportToDiskProgressAbort() = default;

void ExportToDiskProgressAbort::SetCurrentImage(int index, const QString& path)
{
    m_currentIndex = index;
    if (!m_overallBar || !m_countLabel || index == m_count)
        return;
    // The index counts from 0 and the bar includes the current image: index 0 of 4 shows 25, index
    // 3 shows 100.
    m_overallBar->setValue(int(double(index + 1) / m_count * 100.0));
    m_countLabel->setText(tr("Image %1 of %2").arg(index + 1).arg(m_count));
    // Eliding on the left keeps the end of a long name, with its suffix, in view.
    m_fileNameLabel->setText(m_metrics->elidedText(QFileInfo(path).fileName(), Qt::ElideLeft, m_imageBar->width()));
    update(0.0);
}

void ExportToDiskProgressAbort::update(double fraction)
{
    // The cast drops the fraction: 0.999 shows as 99, and 100 needs a full 1.0.
    emit SetProgressValue(int(fraction * 100.0));
}

void ExportToDiskProgressAbort::onCancel()
{
    // The abort comes first, so it has been requested by the time receivers of cancelled act on
    // it.
    abort();
    close();
    emit cancelled();
}
