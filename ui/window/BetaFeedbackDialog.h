#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// Asks for a name and a free feedback text; the window records both with
// the next usage report when the user confirms.
class BetaFeedbackDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BetaFeedbackDialog(QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* feedbackEdit() const { return m_feedback; }
    // What the usage report carries: name, "::", the feedback as plain text.
    QString usageValue() const;

private:
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_feedback = nullptr;
};
