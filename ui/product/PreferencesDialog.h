#pragma once

#include "app/shell/UserFolderMove.h"

#include <QDialog>
#include <QVariant>

#include <functional>

class ColorControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSlider;
class QVBoxLayout;
class SliderEditBox;

// The modal preferences dialog. It loads every value it edits when it is
// built and writes them all on OK; Cancel writes nothing (only "Reset
// Notifications" and the import store at once). Changing the user folder
// may copy the user's content to the new place.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget* parent = nullptr);
    ~PreferencesDialog() override;

    // What happens when the user withdraws consent: by default the usage
    // collector stops and deletes its stored reports.
    std::function<void()> consentWithdrawn;

    QString locationText() const;

signals:
    void newUserSettingsAdded();
    void UserFolderPathChanged();
    void setBackgroundColor(int key, QVariant value);

public slots:
    void doUpdate();
    void OnOk();
    void FillBackgroundStyleImages(QComboBox* control);
    void FillBackgroundStyleImages();
    void UpdateUI();
    void ResetCheckerboardToDefaults();
    void ResetWarnings();
    void ReadWarnings();
    void OnChangeUserFolder();
    void OnResetUserFolder();
    void OnLearnMore();

protected:
    virtual void saveExtraSettings(QSettings& settings);
    virtual void loadExtraSettings(QSettings& settings);

    enum class FolderChoice { Cancel, DontCopy, Copy };
    // The questions of the user-folder step; message boxes here.
    virtual FolderChoice askFolderCopy();
    virtual UserFolderMove::Answer askReplace(const QString& destination, bool favourites);
    virtual void reportCopyFailure(const QString& text);
    virtual void showImportReport(const QString& report);

private:
    enum class FolderOutcome { Stay, Changed, Unchanged };
    FolderOutcome userFolderStep();
    void writePreferences();

    QCheckBox* progressivePreviewBox = nullptr;
    QCheckBox* outputNewLayerBox = nullptr;
    QCheckBox* checkMessagesBox = nullptr;
    QCheckBox* participateBox = nullptr;
    QCheckBox* hoverHelpBox = nullptr;
    QCheckBox* hoverPreviewBox = nullptr;
    QCheckBox* unsavedWarningBox = nullptr;
    QCheckBox* disableGrainBox = nullptr;
    QSlider* speedSlider = nullptr;
    QSlider* jpegSlider = nullptr;
    SliderEditBox* checkerSizeBox = nullptr;
    ColorControl* checkerColor1Control = nullptr;
    ColorControl* checkerColor2Control = nullptr;
    ColorControl* matteColorControl = nullptr;
    QRadioButton* textSmallButton = nullptr;
    QRadioButton* textMediumButton = nullptr;
    QRadioButton* textLargeButton = nullptr;
    QComboBox* matteCombo = nullptr;
    QLabel* importLabel = nullptr;
    QVBoxLayout* sectionsLayout = nullptr;
    QPushButton* resetNotificationsButton = nullptr;
    QLabel* resetNotificationsLabel = nullptr;
    QLineEdit* locationEdit = nullptr;
    // The editors no layout shows; owned here.
    QWidget* offScreen = nullptr;
};
