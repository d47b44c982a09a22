#pragma once

#include "library/exchange/Exporter.h"

#include <QDialog>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The choice between the selected pictures and all of them.
class SelectingFiles : public QWidget
{
    Q_OBJECT
public:
    SelectingFiles(int selectedCount, int allCount, QWidget* parent);

    QRadioButton* allRadio() const { return m_all; }
    QRadioButton* selectedRadio() const { return m_selected; }

signals:
    void SelectionToggled();

public slots:
    void toggled(bool state);

private:
    QRadioButton* m_all;
    QRadioButton* m_selected;
};

// "Save to Folder": which pictures, where, and with what suffix. Lists the
// files a run would overwrite and asks for a second click before it accepts.
class SaveDialog : public QDialog
{
    Q_OBJECT
public:
    SaveDialog(QWidget* parent, MediaListPtr allItems, MediaListPtr selectedItems);

    const SaveOptions& options() const { return m_options; }
    bool isConfirming() const { return m_confirming; }
    QStringList overwriteList() const;

    // The target the overwrite check tests for one source.
    static QString saveTargetPath(const QString& source, const QString& folder, const QString& suffix);
    static QString folderDisplayPath(const QString& folder);

    QLineEdit* suffixEdit() const { return m_suffixEdit; }
    QLineEdit* folderEdit() const { return m_folderEdit; }
    QRadioButton* sameFolderRadio() const { return m_sameFolder; }
    QPushButton* saveButton() const { return m_save; }
    SelectingFiles* selection() const { return m_selection; }
    QString folder() const { return m_folder; }

public slots:
    void OnSaveClicked(bool);
    void OnRadioButtonToggled(bool);
    void OnBrowseClicked(bool);
    void OnCancelClicked(bool);
    void OnSuffixChanged(QString p_NewText);
    void OnSelectionToggled();

private:
    bool CollectExistingTargets();
    void leaveConfirming();
    QString settingsGroup() const;

    QLineEdit* m_folderEdit;
    QLineEdit* m_suffixEdit;
    QRadioButton* m_sameFolder;
    QRadioButton* m_otherFolder;
    QPushButton* m_save;
    QPushButton* m_browse;
    QPushButton* m_cancel;
    QString m_folder;
    QGridLayout* m_grid;
    QLabel* m_example;
    SelectingFiles* m_selection;
    QWidget* m_overwriteArea;
    QLabel* m_overwriteLabel;
    QListWidget* m_overwriteList;
    SaveOptions m_options;
    bool m_confirming = false;
    MediaListPtr m_allItems;
    MediaListPtr m_selectedItems;
};
