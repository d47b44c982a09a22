#pragma once

#include "library/media/MediaItem.h"
#include "library/presets/ISettingsWindow.h"
#include "params/MediaParams.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/controls/ControlWindow.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/window/NotificationPanel.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMessageBox>
#include <QMultiMap>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QGraphicsItem;
class MainScene;
class MainWidget;
class NewThumbnailSizeSlide;
class ParameterControl;
class PaneAutoHide;
class PreferencesDialog;
class QAbstractButton;
class QActionGroup;
class QGroupBox;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class IPresetBrowserHost;
class SettingsWidget;
class ThumbnailWidget;
class VxRollUpControl;
struct RollUpOptions;

// The effect window: the image browser with its preview in the centre, the
// preset browser in an auto-hiding left pane, the control pane in an
// auto-hiding right pane with Revert, OK and Exit under it, notices above
// the preview, a tool bar over it and a menu bar. It holds the current
// parameter set and the undo list of whole sets, keeps every registered
// control in step with the set, and ends with OK or cancel for the host.
// The interface is built by the virtual buildUi (from prepareToShow), so a
// product window's overrides take part.
// The class is defined over FilterWindow*.cpp, one concern a file (each
// says at its top what it holds), with FilterWindow_p.h for their helpers.
class FilterWindow : public QMainWindow, public IBrowserWindow, public ISettingsWindow
{
    Q_OBJECT
    // What the application reads once the window is hidden: non-zero when
    // it closed without OK.
    Q_PROPERTY(int cancelResult READ cancelResult)
public:
    enum SplitMode { NO_SPLIT = 0, HORIZONTAL = 1, VERTICAL = 2, HORIZONTAL_BA = 3, VERTICAL_BA = 4 };
    static constexpr int kSplitModeCount = VERTICAL_BA + 1;

    // The settings group of the filter the window edits ("Lumetra" before
    // one is chosen).
    static QString currentFilterName();

    explicit FilterWindow(QWidget* parent = nullptr);
    ~FilterWindow() override;

    void prepareToShow();
    int cancelResult() const { return m_cancelled; }
    MainScene* mainScene() const;
    MainWidget* mainWidget() const { return m_mainWidget; }
    int hostKind() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Parameter controls and their places (the panel builders use these).
    void registerControl(ParameterControl* control, bool replace = true);
    VxRollUpControl* addRollUp(const QString& title, const QString& analyticsName, const RollUpOptions& options);
    ParameterControl* addToRollUp(ParameterControl* control, VxRollUpControl* rollUp, bool replace = true);
    QGroupBox* addGroupBox(const QString& title, VxRollUpControl* rollUp);
    ParameterControl* addToBox(ParameterControl* control, QWidget* box, bool replace = true);
    // A control that also draws over the preview: its graphics item goes to
    // the scene, which hands it to the preview it builds.
    ParameterControl* addInPreviewControl(ParameterControl* control, QGraphicsItem* item, QWidget* parent);

    // Widths in pixels, from the interface font.
    virtual QSize minimumWindowSize() const { return QSize(1000, 650); }
    virtual ControlLayoutWidget::Mode controlLayoutMode() const { return ControlLayoutWidget::NavigatorColumn; }
    virtual int paneMargin() const;
    virtual int rightPaneWidth() const;
    virtual int groupControlWidth() const { return controlWidth(); }
    virtual int controlWidth() const { return rightPaneWidth() - paneMargin(); }
    virtual bool isScriptlessPluginRun() const;
    virtual bool hasFlickrButton() const { return true; }
    // A label column that fits every text in the interface font.
    static int labelColumnWidth(const QStringList& texts);

    // The image browser's side (IBrowserWindow).
    void copyParameters(const MediaParams& from, MediaParams& to) override;
    void endHoverPreview() override;
    QAction* pastePresetAction() const override { return m_pasteSettingAction; }
    Qt::ApplicationState applicationState() const override { return m_applicationState; }

    // The preset library's side (ISettingsWindow).
    MediaParamsPtr currentParameters() const override { return m_currentParams; }
    void currentParametersForSave(MediaParams& out) const override;
    bool undoInProgress() const override { return m_applyingUndo; }
    bool runEditDialog(SettingEditRequest& request) override;
    bool confirmReplace(const QString& path, const QString& displayName) override;
    bool askQuestion(const QString& text) override;
    void showCritical(const QString& text) override;
    void showWarning(const QString& text) override;
    void showInformation(const QString& text) override;
    QString chooseFolder(const QString& startFolder) override;
    QString askText(const QString& title, const QString& label, const QString& proposed) override;

    // Outside work the close handling waits for and the questions it asks;
    // virtual so tests can stand in for the media cache, the exporter and
    // the user.
    virtual bool renderBusy();
    virtual void cancelAllRenders();
    virtual void resumeRenders();
    virtual bool askDiscardUnsavedChanges();
    // Started as an external editor: whether Apply may write over the
    // photographs. One that another program changed or removed since it
    // was opened is replaced only when the user says so; otherwise nothing
    // is written and the window stays.
    virtual bool confirmReplacingChangedSources();
    virtual void exportSelection(MediaListPtr items);
    virtual bool hasUnsavedChanges() const;
    virtual bool saveCurrentPreset();
    virtual void showRejectedFiles(const QString& message);
    // The "." and "," keys: the next or the previous look of the browser.
    virtual void stepSetting(int direction);
    // The widest the preset browser may grow beside the control pane.
    int presetPaneSpareWidth() const;

    // Parts of the built window that the program's window log, the
    // benchmarks and the panel builders read. The control pane, and the
    // control that last registered for a key (or null):
    ControlLayoutWidget* controlLayout() const { return m_controlLayout; }
    ParameterControl* registeredControl(int key) const { return m_controlsByKey.value(key); }
    QList<int> registeredKeys() const { return m_controlsByKey.uniqueKeys(); }
    // Every control that registered for a key, in their order.
    QList<ParameterControl*> controlsOfKey(int key) const { return m_controlListsByKey.value(key); }
    // The buttons under the control pane.
    QPushButton* revertButton() const { return m_revertButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* exitButton() const { return m_exitButton; }
    // The tool bar's split and before buttons, the navigator's grid action.
    QToolButton* splitModeButton() const { return m_splitModeButton; }
    QAbstractButton* originalButton() const { return m_originalButton; }
    QAction* gridAction() const { return m_gridAction; }
    // The preset browser in the left pane.
    SettingsWidget* settingsWidget() const { return m_settingsWidget; }
    // A SplitMode, or the stored value outside them that shows as no split.
    int splitMode() const { return m_splitMode; }
    // The program's File Open command: the open dialog, with OK, Enter,
    // cancel and closing waiting while it is up.
    void openFilesFromDialog();

signals:
    void SaveCurrentSettings();
    void InPreviewToolSelected();
    void mainWindowClosed();
    void UndoOccured();
    void RedoOccured();
    void NeutralSettingLoaded();
    void newParameters(MediaParamsPtr params);

public slots:
    void ShowNotifyPanel(NotifyType type, QString message, NotifyInfoType infoType, QString infoUrl);
    void ShowNotifyPanel(NotifyType type, QString message, NotifyInfoType infoType);
    void ShowNotifyPanel(NotifyType type, QString message);
    void HideNotifyPanel();
    void OnEnterKey();
    void OnOk();
    void OnCancel();
    void onSaveCurrentSettings();
    void OnUIParameterChanged(int key, QVariant value);
    void AddStepToUndoStack() override;
    void Undo();
    void Redo();
    void newZoomChosen(int) { }
    void newZoomChosen(QAction* action_chosen);
    void ZoomMenuButtonClicked(bool);
    void newZoomValueSetInScene(double) { }
    void ZoomOneToOneInView();
    void ZoomFitInView(double new_zoom);
    void ZoomStepped(double new_zoom);
    void originalPressed();
    void originalReleased();
    virtual void reject();
    virtual void UserFolderPathChanged();
    virtual void currentTabChanged();
    virtual void ManageinPreviewControlVisibility() { }
    virtual void ManageinPreviewModeButtonStates() { }
    void showFileOpen();
    void removeSelected();
    void urlsDropped(QList<QUrl> urlList) override;
    void updateAvailable(VxUpdateDetails details);
    virtual void currentImageChanged(MediaItemPtr currentImage);
    void setModifiedFlag(bool val) override;
    void onNewParameters(MediaParamsPtr params);
    void sceneStateChanged();
    void showOutOfMemoryMessage();
    void setEnablePasteAction(bool val);
    void ResetWasPressed();
    void mailFeedback();
    virtual void CopyCurrentParametersToControls();
    virtual void UpdateForNewImageSelected(int p_OldFileIndex, int p_NewFileIndex);
    void cancelAllProcessingNoWait();
    virtual void UpdateForNewImageLoaded(int p_OldFileIndex, int p_NewFileIndex);
    virtual void LoadNeutralSettings(bool addUndo);
    void LoadNeutralSettings() { LoadNeutralSettings(true); }
    virtual void LoadLastSettings();
    void OnToFlickrClicked(bool) { }
    QUrl getBetaEmailUrl();
    void createMenu();
    void showMenu(bool state);
    void showFileSave();
    void RollUpToggled(bool visible, VxRollUpControl* roll_up_control);
    virtual void scanForImportedPartialPresets() { }
    void OnHelpMenuAbout();
    void Help();
    void ShowPreferences();
    void HandleSplitModeChange();
    void Save();
    void MoveNext() { }
    void MovePrevious() { }
    void SelectAllNone() { }
    void runUserSettingsImport();
    void onReloadStyle();
    void onClearStyle();
    void onToggleHiDPI();
    void RequestPermisionForAnalytics();
    void SendMachineSpecs();
    void triggerNewImage() { }
    void RevertButtonPressed();
    void updateWindowTitle() override;

public:
    // Hooks and builders of the interface.
    virtual void aboutToAccept() { }
    virtual void settingsWidgetCreated() { }
    virtual void applyPreferences() { }
    // A new preferences dialog with the window as parent; the caller owns it.
    virtual PreferencesDialog* createPreferencesDialog();
    virtual void buildUi();
    virtual void addToolBarItems(QToolBar*) { }
    virtual void buildControlPanel() { }
    virtual void saveState(bool accepted);
    virtual void restoreState();
    virtual void setControlValue(int key, QVariant value);
    void buildControlLayout();
    void updateOkCancelButtons();
    void createActions();
    QToolBar* createToolBar();
    VxRollUpControl* createNavigatorSection();
    // The Z key: actual pixels, then fit, and so on.
    void toggleZoom();
    // The screen layout as stored under "screens".
    static QByteArray screensBlob();
    static bool screensStillFit(const QByteArray& blob);

protected:
    QWidget* rightPaneWidget() const { return m_rightPaneWidget; }
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Start-up steps around buildUi (prepareToShow).
    void createUserSettingsFolder();
    void scheduleUserSettingsImport();
    // The builders buildUi runs, in their order.
    void addWindowShortcuts();
    QHBoxLayout* buildCentre();
    void connectParameterFlow();
    void connectZoom();
    QVBoxLayout* buildRightPane();
    void buildControlPane();
    void buildOkCancelButtons();
    void buildSidePanes(QHBoxLayout* centreRow);
    void buildToolBarHolder();
    void buildCentralWidget();
    void connectNavigator();

    // What the preferences' import adds is listed at once: the preset
    // library rescans first, the panel presets after it.
    void connectImportRescans(PreferencesDialog* dialog);
    void pushUndoStep();
    void applyUndoEntry();
    void showOriginal(bool on);
    // A message box of the preset library with the OK button, over the
    // window; held until the window is on screen (showHeldMessages).
    void showLibraryMessage(QMessageBox::Icon icon, const QString& text);
    void showHeldMessages();

    // The tests read and set these through FilterWindowTestPeer
    // (tests/ui/window/FilterWindowTestPeer.h).
    friend class FilterWindowTestPeer;

    // The menus and the actions they share with the tool bar and keys.
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_reloadStyleAction = nullptr;
    QAction* m_clearStyleAction = nullptr;
    QAction* m_hiDpiAction = nullptr;
    QAction* m_copySettingAction = nullptr;
    QAction* m_pasteSettingAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_gridAction = nullptr;
    NewThumbnailSizeSlide* m_thumbnailSizeSlider = nullptr;
    QAction* m_thumbnailSizeSliderAction = nullptr;

    // The panes and their layouts.
    QGridLayout* m_mainGrid = nullptr;
    QToolBar* m_toolBar = nullptr;
    QHBoxLayout* m_toolBarLayout = nullptr;
    QWidget* m_centralPanelWidget = nullptr;
    MainWidget* m_mainWidget = nullptr;
    NotificationPanel* m_notificationPanel = nullptr;
    PaneAutoHide* m_leftPane = nullptr;
    PaneAutoHide* m_rightPane = nullptr;
    QWidget* m_rightPaneWidget = nullptr;
    QVBoxLayout* m_rightPaneLayout = nullptr;
    ControlLayoutWidget* m_controlLayout = nullptr;
    ThumbnailWidget* m_navigator = nullptr;
    QWidget* m_bottomRightWidget = nullptr;

    // Zoom, the split modes and the before view.
    QToolButton* m_zoomButton = nullptr;
    QActionGroup* m_zoomActionGroup = nullptr;
    bool m_zoomedToFit = true;
    QAction* m_zoomOneToOneAction = nullptr;
    QAction* m_zoomFitAction = nullptr;
    QAction* m_zoomInAction = nullptr;
    QAction* m_zoomOutAction = nullptr;
    // What the Z key zooms to from fit: actual pixels or the level last
    // chosen from the zoom menu.
    enum ZoomKind { ZoomOneToOne = 0, ZoomChosenLevel = 1 };
    ZoomKind m_lastZoomKind = ZoomOneToOne;
    // A SplitMode; int, as stored (an unknown value shows as no split).
    int m_splitMode = NO_SPLIT;
    QMenu* m_splitModeMenu = nullptr;
    QAction* m_splitModeActions[kSplitModeCount] = {};
    QToolButton* m_splitModeButton = nullptr;
    QAbstractButton* m_originalButton = nullptr;

    // The preset browser, the registered controls, the parameter set and
    // its undo list (the owning members keep their order of destruction).
    std::unique_ptr<IPresetBrowserHost> m_presetHost;
    SettingsWidget* m_settingsWidget = nullptr;
    QMultiMap<int, ParameterControl*> m_controlsByKey;
    bool m_updatingControls = false;
    QList<MediaParams> m_undoList;
    int m_undoIndex = -1;
    bool m_applyingUndo = false;
    QMap<int, QList<ParameterControl*>> m_controlListsByKey;
    MediaParamsPtr m_currentParams;
    bool m_modified = false;
    bool m_sceneConnected = false;
    int m_oldFileIndex = -1;
    int m_newFileIndex = -1;

    // OK, cancel and closing.
    QPushButton* m_revertButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    int m_cancelled = 1;
    bool m_rejecting = false;
    QTimer* m_closeRetryTimer = nullptr;
    // A close was refused while renders ran and is being retried.
    bool m_closeRetryPending = false;
    bool m_openingHelp = false;

    bool m_tooltipsEnabled = true;
    bool m_outOfMemoryShown = false;
    QList<QPair<QMessageBox::Icon, QString>> m_heldMessages;
    Qt::ApplicationState m_applicationState = Qt::ApplicationActive;
    // A greyed number box the user pressed on: keys typed at it are meant
    // for it, so the look keys do nothing until the pointer or the focus
    // moves on.
    QPointer<QWidget> m_pressedGreyedBox;
    std::unique_ptr<IControlWindow> m_controlSeam;
};

// Makes the program's main window of a window kind: the product window for
// -1 and 100, the generic window otherwise; not yet built or shown. The
// opener installed by installFilterWindow() builds and shows it.
std::shared_ptr<FilterWindow> createMainWindow(QWidget* parent, int kind);
void installFilterWindow();
