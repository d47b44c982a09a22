#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTextEdit;

// The modal dialog in which a preset gets its name, its category (an
// existing one or a new one) and its description. It only collects and
// checks the texts; the caller does the file work.
class EditSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    EditSettingsDlg(QWidget* parent, const QString& name, const QString& category, const QStringList& categories,
                    const QString& description);

    QString name() const;
    QString category() const;
    QString description() const;

    // Why the name and category cannot be used (empty when they can); run by
    // accept() after its own checks, so a refusal keeps what was typed.
    using InputCheck = std::function<QString(const QString& name, const QString& category)>;
    void setInputCheck(InputCheck check) { m_inputCheck = std::move(check); }

    // True when no file is at filePath or the user agrees to replace it.
    static bool confirmReplace(QWidget* parent, const QString& filePath, const QString& displayName);
    // False (after telling the user) when an existing file cannot be removed.
    static bool removeFileOrWarn(QWidget* parent, const QString& filePath);

    QRadioButton* existingRadio = nullptr;
    QRadioButton* newRadio = nullptr;
    QComboBox* categoryCombo = nullptr;
    QLineEdit* newCategoryEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QTextEdit* descriptionEdit = nullptr;

public slots:
    void accept() override;
    void grabFocus();
    void newCategoryToggled(bool toggled);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refuse(const QString& text);

    InputCheck m_inputCheck;
    bool m_positioned = false;
    QString m_protectedCategory;
};
