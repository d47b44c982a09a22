#include "ui/window/FilterWindow.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/panels/SectionRules.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/product/PreferencesDialog.h"
#include "ui/product/UsageConsent.h"
#include "ui/window/BetaFeedbackDialog.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/window/NewThumbnailSizeSlide.h"
#include "ui/window/PaneAutoHide.h"
#include "ui/presets/EditSettingsDlg.h"
#include "ui/presets/IPresetBrowserHost.h"
#include "ui/presets/SettingsView.h"
#include "ui/presets/SettingsWidget.h"
#include "ui/window/ThumbnailWidget.h"

#include "app/shell/AboutBox.h"
#include "app/shell/Analytics.h"
#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "ipc/host/IHostAdapter.h"
#include "library/cache/MediaCache.h"
#include "library/cache/MediaCacheServices.h"
#include "library/exchange/Importer.h"
#include "library/exchange/InterfaceFont.h"
#include "library/media/DBManager.h"
#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Set by every push of an undo step: the next stored change records the
// usage event of its key.
bool recordNextParamChange = true;

BaseGraphicsApplication* application()
{
    return qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
}

QString filterName()
{
    return FilterWindow::currentFilterName();
}

// Fields that take typed text, the preset search and the sliders' number
// boxes among them: Return there ends the typing, never a save.
bool isEditField(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

bool isReturnKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The preference store opened at the window's group ("FilterDialog"), or at
// the group of the filter it edits inside it ("FilterDialog/<filter name>").
class WindowSettings : public QSettings
{
public:
    enum Group { Window, Filter };
    explicit WindowSettings(Group group = Window)
    {
        beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
        if (group == Filter)
            beginGroup(filterName());
    }
};

int averageCharWidth()
{
    return QFontMetrics(InterfaceFont::font(4)).averageCharWidth();
}

bool sameValues(const MediaParams& a, const MediaParams& b)
{
    return a.values() == b.values();
}

QShortcut* shortcut(QWidget* parent, const QKeySequence& keys, Qt::ShortcutContext context = Qt::WindowShortcut)
{
    auto* s = new QShortcut(keys, parent);
    s->setContext(context);
    return s;
}

// The controls' window seam: the window's parameters and its label column.
class ControlSeam final : public IControlWindow
{
public:
    explicit ControlSeam(FilterWindow* w)
        : window(w)
    {
    }
    MediaParamsPtr currentParameters() const override { return window->currentParameters(); }
    int labelColumnWidth(const QStringList& texts) const override { return FilterWindow::labelColumnWidth(texts); }
    FilterWindow* window;
};

const char* const kSplitTexts[FilterWindow::kSplitModeCount] = {
    QT_TRANSLATE_NOOP("FilterWindow", "No Split"), QT_TRANSLATE_NOOP("FilterWindow", "Before/After Top/Bottom"),
    QT_TRANSLATE_NOOP("FilterWindow", "Before/After Left/Right"),
    QT_TRANSLATE_NOOP("FilterWindow", "After/Before Top/Bottom"),
    QT_TRANSLATE_NOOP("FilterWindow", "After/Before Left/Right")};
const char* const kSplitEvents[FilterWindow::kSplitModeCount] = {"SplitMode-NO_SPLIT", "SplitMode-HORIZONTAL",
                                                                 "SplitMode-VERTICAL", "SplitMode-HORIZONTAL_BA",
                                                                 "SplitMode-VERTICAL_BA"};
const char* const kSplitIcons[FilterWindow::kSplitModeCount] = {
    ":/icons/split_none_24_normal.png", ":/icons/split_horizontal_BA_24_normal.png",
    ":/icons/split_vertical_AB_24_normal.png", ":/icons/split_horizontal_AB_24_normal.png",
    ":/icons/split_vertical_BA_24_normal.png"};
// The menu order of the split modes.
const FilterWindow::SplitMode kSplitMenuOrder[FilterWindow::kSplitModeCount] = {
    FilterWindow::NO_SPLIT, FilterWindow::VERTICAL, FilterWindow::VERTICAL_BA, FilterWindow::HORIZONTAL,
    FilterWindow::HORIZONTAL_BA};

// What the preset browser asks of the window it sits in.
class WindowPresetHost : public IPresetBrowserHost
{
public:
    explicit WindowPresetHost(FilterWindow& window)
        : m_window(window)
    {
    }
    int hostKind() const override { return m_window.hostKind(); }
    void urlsDropped(const QList<QUrl>& urls) override { m_window.urlsDropped(urls); }
    int spareWidth() const override { return m_window.presetPaneSpareWidth(); }

private:
    FilterWindow& m_window;
};

} // namespace

FilterWindow::FilterWindow(QWidget* parent)
    : QMainWindow(parent, application() ? application()->mainWindowFlags() : Qt::WindowFlags())
{
    m_tooltipsEnabled = WindowSettings().value(QLatin1String(Preferences::kTooltipsEnabled), true).toBool();
    m_currentParams = std::make_shared<MediaParams>();
    setObjectName(QStringLiteral("FilterWindow"));
    setWindowIcon(BaseGraphicsApplication::applicationIcon());
    setAcceptDrops(true);
    qApp->installEventFilter(this);
    QTimer::singleShot(200, this, &FilterWindow::RequestPermisionForAnalytics);
    static const int registered = qRegisterMetaType<MediaParamsPtr>("MediaParamsPtr");
    Q_UNUSED(registered);
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
    m_controlSeam = std::make_unique<ControlSeam>(this);
    setControlWindow(m_controlSeam.get());
    SettingsManager::instance()->SetWindow(this);
    // An image the media cache could not open for lack of memory: the
    // message comes later on this window's thread, and only once.
    QPointer<FilterWindow> self(this);
    MediaCacheServices::instance().outOfMemory = [self] {
        if (self)
            QMetaObject::invokeMethod(self.data(), "showOutOfMemoryMessage", Qt::QueuedConnection);
    };
}

FilterWindow::~FilterWindow()
{
    if (m_closeRetryTimer)
        m_closeRetryTimer->stop();
    qApp->removeEventFilter(this);
    if (controlWindow() == m_controlSeam.get())
        setControlWindow(nullptr);
    SettingsManager::instance()->SetWindow(nullptr);
}

int FilterWindow::hostKind() const
{
    return BrowserHost::hostKind();
}

MainScene* FilterWindow::mainScene() const
{
    return m_mainWidget ? m_mainWidget->scene() : nullptr;
}

void FilterWindow::prepareToShow()
{
    createUserSettingsFolder();
    buildUi();
    scheduleUserSettingsImport();
    restoreState();
    updateWindowTitle();
    menuBar()->setVisible(true);
    // The preview has the keys at start, so Enter applies at once rather
    // than ending a search nobody typed.
    if (m_mainWidget)
        m_mainWidget->view()->setFocus();
}

// ---------------------------------------------------------------- start-up

void FilterWindow::createUserSettingsFolder()
{
    // The preset browser and the panel presets read and write in it.
    if (GeneralFilter::current)
        BaseGraphicsApplication::makePath(GeneralFilter::current->userSettingsFolder());
}

void FilterWindow::scheduleUserSettingsImport()
{
    // Once, shortly after the window opens.
    if (!WindowSettings().value(QLatin1String(Preferences::kUserSettingsImported), false).toBool())
        QTimer::singleShot(200, this, &FilterWindow::runUserSettingsImport);
}

// ---------------------------------------------------------------- building

void FilterWindow::buildUi()
{
    createActions();
    m_toolBar = createToolBar();
    addWindowShortcuts();
    QHBoxLayout* centreRow = buildCentre();
    connectParameterFlow();
    connectZoom();
    QVBoxLayout* rightLayout = buildRightPane();
    buildControlPane();
    buildOkCancelButtons();
    buildSidePanes(centreRow);
    buildToolBarHolder();
    buildCentralWidget();
    // The buttons go under the control pane once the panes are placed.
    rightLayout->addWidget(m_bottomRightWidget);
    connectNavigator();
    createMenu();
    showMenu(true);
}

void FilterWindow::addWindowShortcuts()
{
    if (hostKind() == IHostAdapter::PluginSession)
        connect(shortcut(this, QKeySequence(QStringLiteral("Escape"))), &QShortcut::activated, this,
                &FilterWindow::OnCancel);
    for (const char* key : {"Enter", "Return"})
        connect(shortcut(this, QKeySequence(QLatin1String(key))), &QShortcut::activated, this,
                &FilterWindow::OnEnterKey);
}

QHBoxLayout* FilterWindow::buildCentre()
{
    m_centralPanelWidget = new QWidget;
    m_centralPanelWidget->setObjectName(QStringLiteral("centralPanelWidget"));
    auto* centreRow = new QHBoxLayout(m_centralPanelWidget);
    centreRow->setContentsMargins(1, 0, 1, 1);
    centreRow->setSpacing(0);

    auto* notifications = new QWidget;
    notifications->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    notifications->setObjectName(QStringLiteral("notificationsWidget"));
    auto* notificationGrid = new QGridLayout(notifications);
    m_notificationPanel = new NotificationPanel(notifications);
    notificationGrid->addWidget(m_notificationPanel, 0, 0);
    m_notificationPanel->setMaximumWidth(800);

    auto* browserColumn = new QVBoxLayout;
    centreRow->addLayout(browserColumn, 1);
    browserColumn->addWidget(notifications);
    m_notificationPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The notices take no room while hidden.
    notifications->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    m_mainWidget = new MainWidget;
    browserColumn->addWidget(m_mainWidget, 1);
    return centreRow;
}

void FilterWindow::connectParameterFlow()
{
    MainScene* scene = mainScene();
    connect(scene, &MainScene::currentImageChanged, this,
            [this](MediaItemPtr item, QPixmap) { currentImageChanged(item); });
    connect(scene, &MainScene::currentStateChanged, this, &FilterWindow::sceneStateChanged);
    if (!m_sceneConnected && m_mainWidget) {
        SettingsManager* library = SettingsManager::instance();
        connect(this, &FilterWindow::newParameters, scene, &MainScene::onNewParameters);
        connect(this, &FilterWindow::newParameters, library, &SettingsManager::onNewParameters);
        connect(this, &FilterWindow::newParameters, this, &FilterWindow::onNewParameters);
        connect(library, &SettingsManager::newParametersFromSettingsManager, this, &FilterWindow::onNewParameters);
        connect(library, &SettingsManager::newParametersFromSettingsManager, scene, &MainScene::onNewParameters);
        connect(scene, &MainScene::newParametersFromBrowser, this, &FilterWindow::onNewParameters);
        connect(scene, &MainScene::newParametersFromBrowser, library, &SettingsManager::onNewParameters);
        m_sceneConnected = true;
    }
    connect(this, &FilterWindow::SaveCurrentSettings, SettingsManager::instance(),
            static_cast<void (SettingsManager::*)()>(&SettingsManager::SaveCurrent));
}

void FilterWindow::connectZoom()
{
    MainScene* scene = mainScene();
    MainView* view = m_mainWidget->view();
    connect(shortcut(this, QKeySequence(Qt::CTRL + Qt::Key_Equal)), &QShortcut::activated, view, &MainView::ZoomIn);
    connect(shortcut(this, QKeySequence::ZoomIn), &QShortcut::activated, view, &MainView::ZoomIn);
    connect(shortcut(this, QKeySequence::ZoomOut), &QShortcut::activated, view, &MainView::ZoomOut);
    connect(shortcut(this, QKeySequence(tr("CTRL+0")), Qt::ApplicationShortcut), &QShortcut::activated, view,
            &MainView::ZoomFit);
    connect(shortcut(this, QKeySequence(tr("CTRL+ALT+0")), Qt::ApplicationShortcut), &QShortcut::activated, view,
            &MainView::ZoomOneToOne);
    connect(m_zoomFitAction, &QAction::triggered, view, &MainView::ZoomFit);
    connect(m_zoomOneToOneAction, &QAction::triggered, view, &MainView::ZoomOneToOne);
    connect(scene, &MainScene::ZoomWasSetToOneToOne, this, &FilterWindow::ZoomOneToOneInView);
    connect(scene, &MainScene::ZoomWasFit, this, &FilterWindow::ZoomFitInView);
    connect(m_thumbnailSizeSlider, &NewThumbnailSizeSlide::valueChanged, scene, &MainScene::ThumbSizeChanged);
    // The scene starts with the size the slider shows: its clamped position,
    // not the stored value (which may lie outside 0..100).
    emit m_thumbnailSizeSlider->valueChanged(NewThumbnailSizeSlide::sizeForPosition(m_thumbnailSizeSlider->position()));
}

QVBoxLayout* FilterWindow::buildRightPane()
{
    m_rightPaneLayout = new QVBoxLayout;
    m_rightPaneLayout->setSpacing(0);
    m_rightPaneWidget = new QWidget(this);
    m_rightPaneWidget->setObjectName(QStringLiteral("rightPaneWidget"));
    auto* rightLayout = new QVBoxLayout(m_rightPaneWidget);
    rightLayout->setSpacing(0);
    rightLayout->setContentsMargins(1, 0, 0, 0);
    m_rightPaneWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    rightLayout->addLayout(m_rightPaneLayout, 0);
    return rightLayout;
}

void FilterWindow::buildControlPane()
{
    buildControlLayout();
    if (controlLayoutMode() == ControlLayoutWidget::NavigatorColumn) {
        VxRollUpControl* navigatorSection = createNavigatorSection();
        navigatorSection->setFixedWidth(int(rightPaneWidth() + 0.75 * paneMargin()));
        m_controlLayout->addPinnedWidget(navigatorSection);
    }
    buildControlPanel();

    m_currentParams->clear();
    m_currentParams->completedWithDefaults();
    CopyCurrentParametersToControls();
    m_rightPaneLayout->addWidget(m_controlLayout);
}

void FilterWindow::buildOkCancelButtons()
{
    m_bottomRightWidget = new QWidget;
    m_bottomRightWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_bottomRightWidget->setObjectName(QStringLiteral("bottomRightWidget"));
    auto* buttonRow = new QHBoxLayout(m_bottomRightWidget);
    m_revertButton = new QPushButton(tr("Revert"));
    m_revertButton->setObjectName(QStringLiteral("mainCancelButton"));
    m_revertButton->setToolTip(tr("Revert controls to their default values (%1)").arg(tr("F5")));
    connect(m_revertButton, &QPushButton::clicked, this, [this] { LoadNeutralSettings(); });
    connect(m_revertButton, &QPushButton::clicked, this, &FilterWindow::RevertButtonPressed);
    buttonRow->addWidget(m_revertButton);
    m_okButton = new QPushButton(tr("OK"));
    m_okButton->setObjectName(QStringLiteral("mainOKButton"));
    connect(m_okButton, &QPushButton::clicked, this, &FilterWindow::OnOk);
    m_exitButton = new QPushButton(tr("Exit"));
    m_exitButton->setObjectName(QStringLiteral("mainCancelButton"));
    connect(m_exitButton, &QPushButton::clicked, this, &FilterWindow::OnCancel);
    for (QPushButton* button : {m_revertButton, m_okButton, m_exitButton}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString()));
    }
    buttonRow->addWidget(m_okButton);
    m_okButton->setDefault(true);
    if (hostKind() != IHostAdapter::Standalone)
        buttonRow->addWidget(m_exitButton);
    else
        m_exitButton->setParent(m_bottomRightWidget), m_exitButton->hide();
    updateOkCancelButtons();
}

void FilterWindow::buildSidePanes(QHBoxLayout* centreRow)
{
    m_mainGrid = new QGridLayout;
    m_mainGrid->setSpacing(0);
    m_mainGrid->setContentsMargins(0, 0, 0, 0);
    m_presetHost = std::make_unique<WindowPresetHost>(*this);
    m_settingsWidget = new SettingsWidget(m_presetHost.get(), this);
    connect(m_settingsWidget, &SettingsWidget::AddUndoStep, this, &FilterWindow::AddStepToUndoStack);
    connect(m_settingsWidget, &SettingsWidget::LoadNeutralSetting, this, [this] { LoadNeutralSettings(); });
    settingsWidgetCreated();
    m_leftPane = new PaneAutoHide(this, PaneAutoHide::Left, m_settingsWidget, QStringLiteral("leftPane"), false);
    m_mainGrid->addWidget(m_leftPane, 0, 0, 1, 1);
    m_mainGrid->addWidget(m_centralPanelWidget, 0, 1, 1, 2);
    m_rightPane = new PaneAutoHide(this, PaneAutoHide::Right, m_rightPaneWidget, QStringLiteral("rightPane"), false);
    centreRow->addWidget(m_rightPane);
}

void FilterWindow::buildToolBarHolder()
{
    m_toolBarLayout = new QHBoxLayout;
    m_toolBarLayout->addStretch();
    m_toolBarLayout->addWidget(m_toolBar);
    m_toolBarLayout->addStretch();
    auto* toolBarHolder = new QWidget;
    toolBarHolder->setObjectName(QStringLiteral("mainToolBar"));
    toolBarHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolBarHolder->setLayout(m_toolBarLayout);
    mainScene()->setToolBar(toolBarHolder);
}

void FilterWindow::buildCentralWidget()
{
    auto* central = new QWidget;
    setCentralWidget(central);
    central->setLayout(m_mainGrid);
    m_mainGrid->setColumnStretch(0, 0);
    m_mainGrid->setColumnStretch(1, 10);
    m_mainGrid->setColumnStretch(2, 0);
    m_mainGrid->setRowStretch(0, 10);
    m_mainGrid->setRowStretch(1, 0);
}

void FilterWindow::connectNavigator()
{
    if (!m_navigator)
        return;
    MainScene* scene = mainScene();
    connect(scene, &MainScene::CurrentRectangleChanged, m_navigator, &ThumbnailWidget::setCurrentRectangle);
    connect(scene, &MainScene::NewRenderedImageOfSelectedItem, m_navigator,
            &ThumbnailWidget::NewRenderedImageOfSelectedItem);
    connect(m_navigator, &ThumbnailWidget::viewRecentered, scene, &MainScene::recenterView);
}

void FilterWindow::buildControlLayout()
{
    m_controlLayout = new ControlLayoutWidget(controlLayoutMode());
    m_controlLayout->setMinimumWidth(rightPaneWidth() + paneMargin());
    m_controlLayout->setObjectName(QStringLiteral("settingsPane"));
    m_controlLayout->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QGroupBox"), 2, QString()));
    setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("*"), 4, QString()));
    m_controlLayout->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_controlLayout, &ControlLayoutWidget::currentChanged, this, &FilterWindow::currentTabChanged);
}

void FilterWindow::currentTabChanged()
{
    ManageinPreviewControlVisibility();
}

void FilterWindow::createActions()
{
    m_zoomActionGroup = new QActionGroup(this);
    m_zoomActionGroup->setExclusive(true);
    m_zoomOneToOneAction = new QAction(tr("1:1"), this);
    m_zoomOneToOneAction->setToolTip(tr("Zoom to the actual pixels (z)"));
    m_zoomOneToOneAction->setCheckable(true);
    m_zoomFitAction = new QAction(tr("Fit"), this);
    m_zoomFitAction->setToolTip(tr("Fit one image in the preview area (z)"));
    m_zoomFitAction->setCheckable(true);
    m_zoomActionGroup->addAction(m_zoomFitAction);
    m_zoomActionGroup->addAction(m_zoomOneToOneAction);

    auto iconOf = [](const char* normal, const char* active) {
        QIcon icon;
        icon.addPixmap(QPixmap(QLatin1String(normal)), QIcon::Normal);
        icon.addPixmap(QPixmap(QLatin1String(active)), QIcon::Active);
        return icon;
    };
    m_zoomInAction = new QAction(
        iconOf(":/icons/magnifying_glass_zoom_in_24_normal.png", ":/icons/magnifying_glass_zoom_in_24_active.png"),
        tr("Zoom In"), this);
    m_zoomInAction->setToolTip(tr("Zoom into the image by one zoom step"));
    m_zoomOutAction = new QAction(
        iconOf(":/icons/magnifying_glass_zoom_out_24_normal.png", ":/icons/magnifying_glass_zoom_out_24_active.png"),
        tr("Zoom Out"), this);
    m_zoomOutAction->setToolTip(tr("Zoom out by one zoom step"));
    m_reloadStyleAction = new QAction(QStringLiteral("R"), this);
    connect(m_reloadStyleAction, &QAction::triggered, this, &FilterWindow::onReloadStyle);
    m_clearStyleAction = new QAction(QStringLiteral("C"), this);
    connect(m_clearStyleAction, &QAction::triggered, this, &FilterWindow::onClearStyle);
    const bool hiDpi = application() && application()->isHighDpiEnabled();
    // The high-DPI toggle names the mode it is in.
    m_hiDpiAction = new QAction(hiDpi ? QStringLiteral("@2X") : QStringLiteral("@1X"), this);
    connect(m_hiDpiAction, &QAction::triggered, this, &FilterWindow::onToggleHiDPI);
}

QToolBar* FilterWindow::createToolBar()
{
    auto* toolBar = new QToolBar(tr("ToolBar"));
    toolBar->setObjectName(QStringLiteral("filterToolBar"));
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_splitModeMenu = new QMenu(this);
    for (int mode : kSplitMenuOrder) {
        m_splitModeActions[mode] = new QAction(tr(kSplitTexts[mode]), this);
        m_splitModeActions[mode]->setData(mode);
        m_splitModeMenu->addAction(m_splitModeActions[mode]);
        connect(m_splitModeActions[mode], &QAction::triggered, this, &FilterWindow::HandleSplitModeChange);
    }
    m_splitModeButton = new QToolButton;
    m_splitModeButton->setObjectName(QStringLiteral("SplitModeButton"));
    m_splitModeButton->setIconSize(QSize(24, 24));
    m_splitModeButton->setMinimumWidth(40);
    m_splitModeButton->setMenu(m_splitModeMenu);
    m_splitModeButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(m_splitModeButton);
    auto spacer = [](int width) {
        auto* w = new QWidget;
        w->setMinimumWidth(width);
        return w;
    };
    toolBar->addWidget(spacer(8));
    m_thumbnailSizeSlider = new NewThumbnailSizeSlide;
    auto* original = new QToolButton(this);
    original->setText(tr("Before"));
    original->setToolTip(tr("Press to show original image (Space or \\)"));
    original->setObjectName(QStringLiteral("OriginalButton"));
    connect(original, &QToolButton::pressed, this, &FilterWindow::originalPressed);
    connect(original, &QToolButton::released, this, &FilterWindow::originalReleased);
    m_originalButton = original;
    toolBar->addWidget(original);
    toolBar->addWidget(spacer(5));
    if (hasFlickrButton()) {
        auto* upload = new QToolButton;
        QIcon icon;
        icon.addPixmap(QPixmap(QStringLiteral(":/icons/flickr_24_inactive.png")), QIcon::Normal, QIcon::Off);
        icon.addPixmap(QPixmap(QStringLiteral(":/icons/flickr_24_active.png")), QIcon::Active, QIcon::Off);
        upload->setIcon(icon);
        upload->setToolTip(tr("Upload the image to Flickr with the current setting applied"));
        connect(upload, &QToolButton::clicked, this, &FilterWindow::OnToFlickrClicked);
        toolBar->addWidget(upload);
    }
    addToolBarItems(toolBar);
    auto* stretch = new QWidget;
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolBar->addWidget(stretch);
    m_thumbnailSizeSliderAction = toolBar->addWidget(m_thumbnailSizeSlider);
    if (hostKind() == IHostAdapter::PluginSession)
        m_thumbnailSizeSliderAction->setVisible(false);
    return toolBar;
}

VxRollUpControl* FilterWindow::createNavigatorSection()
{
    m_navigator = new ThumbnailWidget(controlWidth());
    m_navigator->setObjectName(QStringLiteral("Thumbnail"));
    m_navigator->setToolTip(tr("Movable box shows how much of your image is visible in the preview window"));
    MainScene* scene = mainScene();
    connect(scene, &MainScene::currentImageChanged, m_navigator, &ThumbnailWidget::currentImageChanged);
    connect(scene, &MainScene::StepZoom, this, &FilterWindow::ZoomStepped);
    RollUpOptions options;
    options.expandedByDefault = true;
    options.frameObjectName = QStringLiteral("RollUpFrameStyleDarker");
    options.hasResetButton = false;
    auto* section = new VxRollUpControl(tr("Navigator"), QStringLiteral("Navigator"), nullptr, options);
    section->setMinimumWidth(int(rightPaneWidth() + 0.75 * paneMargin()));
    const int unit = 5 * averageCharWidth();
    // Each button as wide as its own text and a margin of Latin letters: the
    // font's average character counts full-width glyphs in Japanese, and
    // buttons measured by it covered the section's title.
    const int margin = QFontMetrics(InterfaceFont::font(4)).horizontalAdvance(QStringLiteral("nnnnn")) / 2;
    auto headerButton = [](QAction* action) {
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setObjectName(QStringLiteral("NavigatorZoomButton"));
        return button;
    };
    if (hostKind() != IHostAdapter::PluginSession) {
        m_gridAction = new QAction(tr("Grid"), this);
        connect(m_gridAction, &QAction::triggered, m_mainWidget->view(), &MainView::ZoomGrid);
        QToolButton* grid = headerButton(m_gridAction);
        grid->setFixedWidth(labelColumnWidth({tr("Grid")}) + margin);
        m_gridAction->setToolTip(tr("Show images in a grid view"));
        m_gridAction->setCheckable(true);
        m_gridAction->setChecked(true);
        m_zoomActionGroup->addAction(m_gridAction);
        section->AddToolBarWidget(grid);
    }
    m_zoomFitAction->setChecked(m_gridAction == nullptr);
    QToolButton* fit = headerButton(m_zoomFitAction);
    fit->setFixedWidth(labelColumnWidth({m_zoomFitAction->text()}) + margin);
    section->AddToolBarWidget(fit);
    QToolButton* one = headerButton(m_zoomOneToOneAction);
    one->setFixedWidth(labelColumnWidth({m_zoomOneToOneAction->text()}) + margin);
    section->AddToolBarWidget(one);
    // The header tool bar is laid out before these buttons exist: let it
    // keep room for all of them instead of folding them into its menu.
    if (auto* header = qobject_cast<QToolBar*>(one->parentWidget()))
        header->setMinimumWidth(header->sizeHint().width());

    // The zoom-level chooser: built for the Z toggle's remembered level.
    const double choice = WindowSettings().value(QLatin1String(Preferences::kZoomChoice), 0.5).toDouble();
    auto* zoomMenu = new QMenu(tr("Zoom"), this);
    connect(zoomMenu, &QMenu::triggered, this, QOverload<QAction*>::of(&FilterWindow::newZoomChosen));
    const std::pair<const char*, double> levels[] = {{"1:16", 0.0625}, {"1:8", 0.125}, {"1:4", 0.25}, {"1:2", 0.5},
                                                     {"2:1", 2},       {"3:1", 3},     {"4:1", 4},    {"8:1", 8},
                                                     {"11:1", 11},     {"16:1", 16}};
    QAction* chosen = nullptr;
    for (const auto& level : levels) {
        QAction* a = zoomMenu->addAction(QLatin1String(level.first));
        a->setData(level.second);
        a->setCheckable(true);
        m_zoomActionGroup->addAction(a);
        if (std::abs(level.second - choice) < 1e-7)
            chosen = a;
    }
    if (!chosen)
        chosen = zoomMenu->actions().at(3);
    m_zoomButton = new QToolButton(this);
    m_zoomButton->setObjectName(QStringLiteral("NavigatorZoomButton"));
    m_zoomButton->setFixedWidth(unit + 3);
    auto* level = new QAction(chosen->text(), this);
    level->setData(chosen->data());
    level->setCheckable(true);
    m_zoomActionGroup->addAction(level);
    connect(level, &QAction::triggered, this, &FilterWindow::ZoomMenuButtonClicked);
    m_zoomButton->setDefaultAction(level);
    m_zoomButton->hide();

    m_navigator->setContentsMargins(0, 0, 0, 0);
    section->AddWidgetCentered(m_navigator);
    return section;
}

void FilterWindow::createMenu()
{
    m_menuBar = menuBar();
    const int kind = hostKind();
    MainScene* scene = mainScene();
    if (kind == IHostAdapter::Standalone) {
        m_fileMenu = m_menuBar->addMenu(tr("&File"));
        m_fileMenu->addAction(tr("&Open..."), this, &FilterWindow::showFileOpen, QKeySequence(tr("Ctrl+O")));
        m_removeAction = m_fileMenu->addAction(tr("&Remove"), this, &FilterWindow::removeSelected);
        m_removeAction->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(QKeySequence::Delete)});
        m_removeAction->setEnabled(false);
        m_fileMenu->addSeparator();
        m_fileMenu->addAction(tr("E&xit"), this, &FilterWindow::OnCancel, QKeySequence(tr("Ctrl+Q")));
    }
    m_editMenu = m_menuBar->addMenu(tr("&Edit"));
    m_editMenu->addAction(tr("Undo"), this, &FilterWindow::Undo, QKeySequence(tr("Ctrl+Z", "Undo")));
    m_editMenu->addAction(tr("Redo"), this, &FilterWindow::Redo, QKeySequence(tr("Ctrl+Y", "Redo")));
    m_editMenu->addSeparator();
    m_editMenu->addAction(
        tr("Reset to Default"), this, [this] { LoadNeutralSettings(); }, QKeySequence(tr("F5")));
    m_editMenu->addAction(tr("Save Current Preset..."), this, &FilterWindow::Save,
                          QKeySequence(tr("Ctrl+S", "Save Current Preset")));
    if (kind != IHostAdapter::PluginSession && scene) {
        m_editMenu->addSeparator();
        m_editMenu->addAction(tr("Select All"), scene, &MainScene::selectAll, QKeySequence(tr("Ctrl+A", "Select All")));
        m_editMenu->addAction(tr("Deselect Images"), scene, &MainScene::deselectAll,
                              QKeySequence(tr("Ctrl+D", "Deselect All others")));
        m_editMenu->addSeparator();
        m_copySettingAction =
            m_editMenu->addAction(tr("Copy Preset"), scene, &MainScene::copySetting, QKeySequence(tr("Ctrl+C")));
        m_copySettingAction->setEnabled(false);
        m_pasteSettingAction =
            m_editMenu->addAction(tr("Paste Preset"), scene, &MainScene::pasteSetting, QKeySequence(tr("Ctrl+V")));
        m_pasteSettingAction->setEnabled(false);
    }
    m_editMenu->addSeparator();
    m_editMenu->addAction(tr("Preferences..."), this, &FilterWindow::ShowPreferences, QKeySequence(tr("Ctrl+,")));
    m_helpMenu = m_menuBar->addMenu(tr("&Help"));
    m_helpMenu->addAction(tr("Online Help..."), this, &FilterWindow::Help, QKeySequence(QKeySequence::HelpContents));
    m_helpMenu->addAction(tr("About %1...").arg(BaseGraphicsApplication::productName()), this,
                          &FilterWindow::OnHelpMenuAbout);
}

void FilterWindow::showMenu(bool state)
{
    menuBar()->setVisible(state);
}

void FilterWindow::setEnablePasteAction(bool val)
{
    if (m_pasteSettingAction)
        m_pasteSettingAction->setEnabled(val);
}

// ---------------------------------------------------------------- widths

int FilterWindow::paneMargin() const
{
    return 2 * averageCharWidth();
}

int FilterWindow::rightPaneWidth() const
{
    return 21 * averageCharWidth() + 280;
}

int FilterWindow::labelColumnWidth(const QStringList& texts)
{
    const QFontMetrics metrics(InterfaceFont::font(4));
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return int(scaledForDpi(widest) * 1.15);
}

bool FilterWindow::isScriptlessPluginRun() const
{
    BaseGraphicsApplication* app = application();
    IHostAdapter* adapter = app ? app->hostAdapter() : nullptr;
    return adapter && adapter->hostKind() == IHostAdapter::PluginSession && !adapter->hasScriptParameters();
}

// ---------------------------------------------------------------- controls

void FilterWindow::registerControl(ParameterControl* control, bool replace)
{
    const QVector<int> keys = control->GetKeys();
    for (int key : keys)
        m_controlListsByKey[key].append(control);
    connect(control, &ParameterControl::ValueChanged, this, &FilterWindow::OnUIParameterChanged);
    if (MainScene* scene = mainScene())
        connect(control, &ParameterControl::ValueChanged, scene, &MainScene::OnUIParameterChanged);
    if (control->metaObject()->indexOfSignal("AddUndoStep()") >= 0)
        connect(control, SIGNAL(AddUndoStep()), this, SLOT(AddStepToUndoStack()));
    for (int key : keys) {
        if (replace) {
            auto it = m_controlsByKey.find(key);
            if (it != m_controlsByKey.end())
                it.value() = control;
            else
                m_controlsByKey.insert(key, control);
        } else {
            m_controlsByKey.insert(key, control);
        }
    }
}

VxRollUpControl* FilterWindow::addRollUp(const QString& title, const QString& analyticsName,
                                         const RollUpOptions& options)
{
    auto* rollUp = new VxRollUpControl(title, analyticsName, m_controlLayout, options);
    rollUp->setObjectName(QStringLiteral("effectFrame")); // the theme draws effect sections by it
    rollUp->AddSpacing(7);
    m_controlLayout->sectionLayout()->addWidget(rollUp, 0, Qt::AlignRight);
    rollUp->setMinimumWidth(rightPaneWidth());
    rollUp->setMaximumWidth(rightPaneWidth());
    connect(rollUp, &VxRollUpControl::VisibilityToggled, this, &FilterWindow::RollUpToggled);
    connect(rollUp, &VxRollUpControl::ResetWasPressed, this, &FilterWindow::ResetWasPressed);
    registerControl(rollUp, true);
    return rollUp;
}

ParameterControl* FilterWindow::addToRollUp(ParameterControl* control, VxRollUpControl* rollUp, bool replace)
{
    registerControl(control, replace);
    control->setMinimumWidth(controlWidth());
    control->setMaximumWidth(controlWidth());
    rollUp->AddWidget(control);
    return control;
}

ParameterControl* FilterWindow::addToBox(ParameterControl* control, QWidget* box, bool replace)
{
    registerControl(control, replace);
    box->layout()->addWidget(control);
    return control;
}

ParameterControl* FilterWindow::addInPreviewControl(ParameterControl* control, QGraphicsItem* item, QWidget* parent)
{
    registerControl(control, true);
    parent->layout()->addWidget(control);
    if (MainScene* scene = mainScene())
        scene->overlayItems.append(item);
    return control;
}

QString FilterWindow::currentFilterName()
{
    return GeneralFilter::current ? GeneralFilter::current->filterName() : QStringLiteral("Lumetra");
}

QGroupBox* FilterWindow::addGroupBox(const QString& title, VxRollUpControl* rollUp)
{
    if (endsWithGroupBox(rollUp))
        rollUp->AddWidget(makeSeparatorLine());
    auto* box = new QGroupBox(title);
    box->setMinimumWidth(controlWidth());
    box->setMaximumWidth(controlWidth());
    rollUp->AddWidget(box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(3);
    return box;
}

// ---------------------------------------------------------------- parameters

void FilterWindow::OnUIParameterChanged(int key, QVariant value)
{
    if (MainScene* scene = mainScene())
        if (MediaListPtr selected = scene->selectedItems())
            for (const MediaItemPtr& item : *selected)
                item->SetParam(kKeyUnsavedChanges, true);
    if (!m_currentParams->boolValue(kKeyModified)) {
        if (!m_updatingControls) {
            countUiUsage(QStringLiteral("ParamModified"));
            m_modified = true;
            m_currentParams->setValue(kKeyModified, true);
            if (m_settingsWidget)
                m_settingsWidget->clearSelection();
        }
        updateWindowTitle();
    }
    if (!m_updatingControls) {
        if (recordNextParamChange) {
            countUiUsage(QStringLiteral("ParamModified:") + ParameterRegistry::instance().name(key));
            recordNextParamChange = false;
        }
        m_currentParams->setValue(key, value);
    }
    setControlValue(key, value);
}

void FilterWindow::pushUndoStep()
{
    if (m_undoIndex < 0) {
        m_undoIndex = 0;
        m_undoList.append(*m_currentParams);
        recordNextParamChange = true;
        return;
    }
    const int position = m_undoList.size() - 1 - m_undoIndex;
    if (position >= 0 && position < m_undoList.size() && sameValues(m_undoList.at(position), *m_currentParams))
        return;
    while (m_undoIndex > 0 && m_undoList.size() > 1) {
        m_undoList.removeLast();
        --m_undoIndex;
    }
    m_undoIndex = 0;
    m_undoList.append(*m_currentParams);
    recordNextParamChange = true;
}

void FilterWindow::AddStepToUndoStack()
{
    if (m_applyingUndo || m_updatingControls)
        return;
    pushUndoStep();
}

void FilterWindow::applyUndoEntry()
{
    m_applyingUndo = true;
    // The step changes the selected images; it never carries the saved mark
    // that a save left in the sets pushed after it.
    auto step = std::make_shared<MediaParams>(m_undoList.at(m_undoList.size() - 1 - m_undoIndex));
    step->setValue(kKeyUnsavedChanges, true);
    emit newParameters(step);
    m_applyingUndo = false;
    if (m_settingsWidget)
        m_settingsWidget->selectSetting(m_currentParams->getString(kKeySettingCategory),
                                        m_currentParams->getString(kKeySettingName),
                                        m_currentParams->boolValue(kKeyUserSetting));
}

void FilterWindow::Undo()
{
    if (m_undoIndex + 1 >= m_undoList.size()) {
        QApplication::beep();
        return;
    }
    countUiUsage(QStringLiteral("UnDo"));
    ++m_undoIndex;
    applyUndoEntry();
    emit UndoOccured();
}

void FilterWindow::Redo()
{
    if (m_undoIndex < 1) {
        QApplication::beep();
        return;
    }
    countUiUsage(QStringLiteral("ReDo"));
    --m_undoIndex;
    applyUndoEntry();
    emit RedoOccured();
}

void FilterWindow::onNewParameters(MediaParamsPtr params)
{
    if (!params)
        return;
    MainScene* scene = mainScene();
    if (scene)
        scene->ForceAbortRenderingForSelectedImages();
    if (params != m_currentParams)
        *m_currentParams = *params;
    CopyCurrentParametersToControls();
    m_modified = params->boolValue(kKeyModified);
    m_currentParams->setValue(kKeyModified, m_modified);
    updateWindowTitle();
    const QString key = SettingsManager::instance()->FindSettingKey(m_currentParams->getString(kKeySettingCategory),
                                                                    m_currentParams->getString(kKeySettingName),
                                                                    m_currentParams->boolValue(kKeyUserSetting));
    if ((m_modified || key.isEmpty()) && m_settingsWidget)
        m_settingsWidget->clearSelection();
    if (scene) {
        scene->update(QRectF());
        updateWindowTitle();
        scene->refreshLayout();
    }
}

void FilterWindow::CopyCurrentParametersToControls()
{
    m_updatingControls = true;
    const MediaParams snapshot = *m_currentParams;
    for (int key : snapshot.keys()) {
        const QVariant value = snapshot.value(key);
        for (ParameterControl* control : m_controlListsByKey[key]) {
            const bool blocked = control->blockSignals(true);
            control->SetValueWithKey(key, value);
            control->blockSignals(blocked);
        }
        setControlValue(key, value);
    }
    m_updatingControls = false;
}

void FilterWindow::setControlValue(int key, QVariant value)
{
    const QList<ParameterControl*> controls = m_controlsByKey.values(key);
    if (controls.size() < 2)
        return;
    for (ParameterControl* control : controls)
        control->SetValueWithKey(key, value);
}

void FilterWindow::setModifiedFlag(bool val)
{
    m_modified = val;
    m_currentParams->setValue(kKeyModified, val);
    updateWindowTitle();
}

void FilterWindow::copyParameters(const MediaParams& from, MediaParams& to)
{
    to = from;
    // A pasted look changes the image it lands on, even when it was copied
    // from one that was saved since.
    to.setValue(kKeyUnsavedChanges, true);
}

void FilterWindow::currentParametersForSave(MediaParams& out) const
{
    out = *m_currentParams;
}

// ---------------------------------------------------------------- neutral and last used

void FilterWindow::LoadNeutralSettings(bool addUndo)
{
    m_currentParams->clear();
    emit newParameters(m_currentParams);
    m_currentParams->completedWithDefaults();
    CopyCurrentParametersToControls();
    if (addUndo && !m_applyingUndo && !m_updatingControls)
        pushUndoStep();
    if (MainScene* scene = mainScene())
        scene->update(QRectF());
}

void FilterWindow::LoadLastSettings()
{
    const QString text = WindowSettings(WindowSettings::Filter).value(QLatin1String(Preferences::kLastUsed)).toString();
    if (!text.isEmpty()) {
        MediaParams::parse(text.toUtf8(), MediaParams::FormatXml, *m_currentParams, false);
        m_currentParams->completedWithDefaults();
        CopyCurrentParametersToControls();
        if (hostKind() == IHostAdapter::PluginSession) {
            const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
            if (items && !items->isEmpty()) {
                items->first()->SetParams(m_currentParams);
                items->first()->SetParam(kKeyUnsavedChanges, true);
            }
        }
    }
    if (MainScene* scene = mainScene())
        scene->update(QRectF());
}

void FilterWindow::ResetWasPressed()
{
    if (MainScene* scene = mainScene()) {
        scene->ForceAbortRenderingForSelectedImages();
        scene->update(QRectF());
    }
}

void FilterWindow::RevertButtonPressed()
{
    countUiUsage(QStringLiteral("RevertPressed"));
}

// ---------------------------------------------------------------- OK, cancel, close

void FilterWindow::OnOk()
{
    if (m_openingHelp)
        return;
    BaseGraphicsApplication* app = application();
    IHostAdapter* adapter = app ? app->hostAdapter() : nullptr;
    if (adapter && adapter->isStandalone() && hostKind() == IHostAdapter::Standalone) {
        MainScene* scene = mainScene();
        exportSelection(scene ? scene->selectedItems() : MediaListPtr());
    }
    aboutToAccept();
    m_currentParams->setValue(kKeyUnsavedChanges, false);
    m_cancelled = 0;
    if (hostKind() != IHostAdapter::Standalone)
        close();
}

void FilterWindow::OnEnterKey()
{
    if (isEditField(QApplication::focusWidget()))
        return;
    // Enter is the OK button's key: nothing while the button is disabled
    // (a standalone run with nothing selected has nothing to save).
    if (m_okButton && !m_okButton->isEnabled())
        return;
    OnOk();
}

void FilterWindow::OnCancel()
{
    if (m_openingHelp)
        return;
    reject();
}

void FilterWindow::reject()
{
    if (m_rejecting)
        return;
    m_rejecting = true;
    m_cancelled = 1;
    close();
}

bool FilterWindow::renderBusy()
{
    return MediaCache::instance()->IsBusy();
}

void FilterWindow::cancelAllRenders()
{
    MediaCache::instance()->CancelAll();
}

void FilterWindow::resumeRenders()
{
    MediaCache::instance()->Resume();
}

bool FilterWindow::hasUnsavedChanges() const
{
    return GeneralFilter::current && GeneralFilter::current->hasUnsavedChanges();
}

bool FilterWindow::askDiscardUnsavedChanges()
{
    QMessageBox box(QMessageBox::Warning, BaseGraphicsApplication::productName(),
                    tr("There are unsaved changes. Are you sure you want to exit? (You can turn off this warning in "
                       "the Preferences panel.)"));
    QPushButton* keep = box.addButton(tr("Continue Working"), QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(tr("Discard Changes"), QMessageBox::AcceptRole);
    for (QPushButton* b : {keep, discard})
        b->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString()));
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == discard;
}

void FilterWindow::exportSelection(MediaListPtr items)
{
    if (BaseGraphicsApplication* app = application())
        app->exportMedia(items);
}

void FilterWindow::closeEvent(QCloseEvent* event)
{
    auto retry = [this] {
        if (!m_closeRetryTimer) {
            m_closeRetryTimer = new QTimer(this);
            m_closeRetryTimer->setSingleShot(true);
            m_closeRetryTimer->setInterval(5);
            connect(m_closeRetryTimer, &QTimer::timeout, this, &QWidget::close);
        }
        m_closeRetryTimer->start();
    };
    if (m_openingHelp) {
        // Refused, so the plug-in always hears OK or cancel; a close that
        // was waiting for renders keeps retrying.
        event->ignore();
        if (m_closeRetryPending)
            retry();
        return;
    }
    const bool navigatorBusy = m_navigator && m_navigator->stopRequests();
    if (navigatorBusy || renderBusy()) {
        cancelAllRenders();
        m_closeRetryPending = true;
        retry();
        event->ignore();
        return;
    }
    if (m_closeRetryTimer)
        m_closeRetryTimer->stop();
    m_closeRetryPending = false;

    const bool warn = WindowSettings().value(QLatin1String(Preferences::kUnsavedWarningEnabled), true).toBool();
    // The standalone program keeps working after a save, so edits made
    // since then are asked about too.
    const bool mayAsk = hostKind() == IHostAdapter::Standalone || m_cancelled == 1;
    if (warn && mayAsk && hasUnsavedChanges() && !askDiscardUnsavedChanges()) {
        m_rejecting = false;
        if (m_navigator)
            m_navigator->stopped = false;
        resumeRenders();
        event->ignore();
        return;
    }
    saveState(m_cancelled == 0);
    emit mainWindowClosed();
    uiUsageCounts()[QStringLiteral("UndoStackSize")] = m_undoList.size();
    const QString folder = BaseGraphicsApplication::userFolder();
    QString kind = QStringLiteral("Changed");
    if (folder == BaseGraphicsApplication::roamingAppDataPath())
        kind = QStringLiteral("Default");
    else if (folder.contains(QLatin1String("Dropbox"), Qt::CaseInsensitive))
        kind = QStringLiteral("Dropbox");
    else if (folder.contains(QLatin1String("Google Drive"), Qt::CaseInsensitive))
        kind = QStringLiteral("Google Drive");
    uiStateValues()[QStringLiteral("UserFolder")] = kind;
    event->accept();
    if (hostKind() == IHostAdapter::Standalone)
        reject();
}

void FilterWindow::updateOkCancelButtons()
{
    if (!m_okButton || !m_exitButton)
        return;
    const QString exitTip =
        tr("Cancels the filter and closes the preview window. All previous work will be lost. (Esc)");
    MainScene* scene = mainScene();
    switch (hostKind()) {
    case IHostAdapter::Standalone:
        m_okButton->setText(tr("Save"));
        m_okButton->setToolTip(tr("Save changes (Enter)"));
        m_exitButton->setToolTip(exitTip);
        break;
    case IHostAdapter::ExternalEditor: {
        const int selected = scene ? scene->QGraphicsScene::selectedItems().size() : 0;
        m_okButton->setText(tr("Apply"));
        m_okButton->setToolTip(selected >= 2 ? tr("Finish the batch session. The current setting will be applied to "
                                                  "any unmodified images in the batch list. (Enter)")
                                             : tr("Apply the filter with the current setting (Enter)"));
        m_exitButton->setToolTip(exitTip);
        break;
    }
    default:
        m_okButton->setText(tr("Apply"));
        m_okButton->setToolTip(tr("Applies the filter with the current setting (Enter)"));
        m_exitButton->setToolTip(tr("Cancels the filter and closes the preview window (Esc)"));
        break;
    }
    if (hostKind() == IHostAdapter::Standalone) {
        const MediaListPtr selected = scene ? scene->selectedItems() : MediaListPtr();
        m_okButton->setEnabled(selected && !selected->isEmpty());
    }
}

void FilterWindow::removeSelected()
{
    if (MainScene* scene = mainScene())
        scene->removeSelected();
    updateOkCancelButtons();
}

void FilterWindow::currentImageChanged(MediaItemPtr currentImage)
{
    const bool inLibrary = currentImage && currentImage->id != 0;
    if (m_copySettingAction)
        m_copySettingAction->setEnabled(inLibrary);
    if (m_removeAction)
        m_removeAction->setEnabled(inLibrary);
    if (m_settingsWidget)
        m_settingsWidget->setCurrentImage(currentImage);
    updateOkCancelButtons();
}

void FilterWindow::sceneStateChanged()
{
    MainScene* scene = mainScene();
    if (!scene)
        return;
    if (scene->currentState() == MainScene::Grid) {
        // The plug-in's single image has no grid to size.
        if (m_thumbnailSizeSliderAction && hostKind() != IHostAdapter::PluginSession)
            m_thumbnailSizeSliderAction->setVisible(true);
        if (m_gridAction)
            m_gridAction->setChecked(true);
    } else if (scene->currentState() == MainScene::Preview) {
        if (m_thumbnailSizeSliderAction)
            m_thumbnailSizeSliderAction->setVisible(false);
        if (m_gridAction)
            m_gridAction->setChecked(false);
    }
    updateOkCancelButtons();
}

void FilterWindow::UpdateForNewImageSelected(int p_OldFileIndex, int p_NewFileIndex)
{
    m_oldFileIndex = p_OldFileIndex;
    m_newFileIndex = p_NewFileIndex;
}

void FilterWindow::UpdateForNewImageLoaded(int p_OldFileIndex, int p_NewFileIndex)
{
    UpdateForNewImageSelected(p_OldFileIndex, p_NewFileIndex);
}

void FilterWindow::cancelAllProcessingNoWait()
{
    cancelAllRenders();
}

void FilterWindow::updateWindowTitle()
{
    if (!BaseGraphicsApplication::applicationName().isEmpty())
        setWindowTitle(BaseGraphicsApplication::organizationName() + QLatin1Char(' ') +
                       BaseGraphicsApplication::applicationName());
}

// ---------------------------------------------------------------- window state

QByteArray FilterWindow::screensBlob()
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    const QList<QScreen*> screens = QGuiApplication::screens();
    out << qint32(screens.size());
    for (QScreen* screen : screens) {
        const QRect g = screen->geometry();
        out << qint32(g.left()) << qint32(g.top()) << qint32(g.right()) << qint32(g.bottom());
    }
    return blob;
}

bool FilterWindow::screensStillFit(const QByteArray& blob)
{
    QDataStream in(blob);
    qint32 count = 0;
    in >> count;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (in.status() != QDataStream::Ok || count > screens.size())
        return false;
    for (int i = 0; i < count; ++i) {
        qint32 l, t, r, b;
        in >> l >> t >> r >> b;
        if (in.status() != QDataStream::Ok)
            return false;
        if (!screens.at(i)->geometry().contains(QRect(QPoint(l, t), QPoint(r, b))))
            return false;
    }
    return true;
}

void FilterWindow::saveState(bool accepted)
{
    WindowSettings settings;
    if (accepted)
        settings.setValue(QLatin1String(Preferences::kLastMode), QString());
    settings.setValue(QLatin1String(Preferences::kWindowScreens), screensBlob());
    settings.setValue(QLatin1String(Preferences::kWindowGeometry), saveGeometry());
    settings.beginGroup(filterName());
    if (m_controlLayout)
        settings.setValue(QLatin1String(Preferences::kLastTab),
                          m_controlLayout->isColumn() ? 0 : m_controlLayout->m_tabs->currentIndex());
    settings.setValue(QLatin1String(Preferences::kSplitMode), m_splitMode);
    if (accepted)
        settings.setValue(QLatin1String(Preferences::kLastUsed),
                          m_currentParams->toText(MediaParams::FormatXml, false, filterName(), false));
    settings.endGroup();
    settings.sync();
    if (accepted)
        SettingsManager::instance()->SaveCurrent(true);
}

void FilterWindow::restoreState()
{
    setMinimumSize(minimumWindowSize());
    WindowSettings settings;
    const QByteArray screens = settings.value(QLatin1String(Preferences::kWindowScreens)).toByteArray();
    const QByteArray geometry = settings.value(QLatin1String(Preferences::kWindowGeometry)).toByteArray();
    const bool restored = settings.contains(QLatin1String(Preferences::kWindowScreens)) && screensStillFit(screens) &&
                          !geometry.isEmpty() && restoreGeometry(geometry);
    if (!restored || isMaximized()) {
        // Without a window manager nobody maximizes: take the free area of
        // the window's screen ourselves as well.
        QScreen* screen = restored ? QGuiApplication::screenAt(QWidget::geometry().center()) : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            setGeometry(screen->availableGeometry());
        showMaximized();
    }
    settings.beginGroup(filterName());
    const int tab = settings.value(QLatin1String(Preferences::kLastTab), 0).toInt();
    if (m_controlLayout && !m_controlLayout->isColumn())
        m_controlLayout->m_tabs->setCurrentIndex(tab);
    m_splitMode = settings.value(QLatin1String(Preferences::kSplitMode), NO_SPLIT).toInt();
    settings.endGroup();
    HandleSplitModeChange();
    if (isScriptlessPluginRun())
        LoadLastSettings();
    else if (hostKind() != IHostAdapter::PluginSession)
        LoadNeutralSettings(true);
    uiUsageCounts().remove(QStringLiteral("UserSettingsTried"));
    uiUsageCounts().remove(QStringLiteral("FactorySettingsTried"));
}

void FilterWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    BaseGraphicsApplication* app = application();
    if (app && app->sessionElapsedMs() > 3000)
        countUiUsage(QStringLiteral("WindowResized"));
    if (m_settingsWidget)
        m_settingsWidget->setMaximumWidth(presetPaneSpareWidth());
}

void FilterWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    BaseGraphicsApplication* app = application();
    if (app && app->sessionElapsedMs() > 3000)
        countUiUsage(QStringLiteral("WindowMoved"));
}

void FilterWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}

// ---------------------------------------------------------------- open, drop, save

void FilterWindow::showRejectedFiles(const QString& message)
{
    QMessageBox::critical(nullptr, BaseGraphicsApplication::productName(), message, QMessageBox::Ok);
}

void FilterWindow::showFileOpen()
{
    WindowSettings settings(WindowSettings::Filter);
    const QString folder = settings.value(QLatin1String(Preferences::kDefaultFileOpen), QDir::homePath()).toString();
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Open"), folder, tr("Images ") + QStringLiteral("(*.jpg *.jpeg *.tif *.tiff)"));
    if (files.isEmpty())
        return;
    RejectedFiles rejected;
    if (BaseGraphicsApplication* app = application())
        app->importer().ImportFileList(files, &rejected);
    if (rejected.rejected)
        showRejectedFiles(Importer::rejectedFilesMessage(rejected));
    settings.setValue(QLatin1String(Preferences::kDefaultFileOpen), QFileInfo(files.first()).absolutePath());
}

void FilterWindow::openFilesFromDialog()
{
    m_openingHelp = true;
    showFileOpen();
    m_openingHelp = false;
}

void FilterWindow::showFileSave()
{
    QFileDialog::getSaveFileName(nullptr, tr("Save As"), tr(""),
                                 tr("Images ") + QStringLiteral("(*.jpg *.jpeg *.png *.tif)"));
}

void FilterWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (hostKind() == IHostAdapter::Standalone && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FilterWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (hostKind() == IHostAdapter::Standalone && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FilterWindow::dropEvent(QDropEvent* event)
{
    if (hostKind() == IHostAdapter::Standalone && event->mimeData()->hasUrls())
        urlsDropped(event->mimeData()->urls());
}

void FilterWindow::urlsDropped(QList<QUrl> urlList)
{
    BaseGraphicsApplication* app = application();
    if (hostKind() != IHostAdapter::Standalone || !app)
        return;
    for (const QUrl& url : urlList) {
        RejectedFiles rejected;
        app->importer().ImportPath(url.toLocalFile(), &rejected);
        if (rejected.rejected)
            showRejectedFiles(Importer::rejectedFilesMessage(rejected));
    }
}

bool FilterWindow::saveCurrentPreset()
{
    return SettingsManager::instance()->SaveCurrent(false);
}

void FilterWindow::Save()
{
    // A cancelled save keeps the modified mark: the set still differs from
    // every saved preset.
    if (saveCurrentPreset())
        m_currentParams->setValue(kKeyModified, false);
    updateWindowTitle();
}

void FilterWindow::onSaveCurrentSettings()
{
    emit SaveCurrentSettings();
    updateWindowTitle();
}

void FilterWindow::runUserSettingsImport()
{
    // The dialog's import, without showing the dialog; what it adds is
    // listed at once, the looks first and the panel presets after them.
    PreferencesDialog importer(nullptr);
    connectImportRescans(&importer);
    importer.doUpdate();
}

void FilterWindow::connectImportRescans(PreferencesDialog* dialog)
{
    connect(dialog, &PreferencesDialog::newUserSettingsAdded, SettingsManager::instance(),
            &SettingsManager::scanForImportedSettings);
    connect(dialog, &PreferencesDialog::newUserSettingsAdded, this, &FilterWindow::scanForImportedPartialPresets);
}

void FilterWindow::UserFolderPathChanged()
{
    SettingsManager::instance()->OnUserFolderChanged();
}

// ---------------------------------------------------------------- zoom, before/after, split

void FilterWindow::ZoomOneToOneInView()
{
    m_lastZoomKind = ZoomOneToOne;
    m_zoomOneToOneAction->setChecked(true);
}

void FilterWindow::ZoomFitInView(double)
{
    m_zoomFitAction->setChecked(true);
}

void FilterWindow::ZoomStepped(double new_zoom)
{
    // An exclusive group keeps one checked: leave it for a moment.
    m_zoomActionGroup->setExclusive(false);
    m_zoomFitAction->setChecked(false);
    m_zoomOneToOneAction->setChecked(false);
    if (m_gridAction)
        m_gridAction->setChecked(false);
    QAction* level = m_zoomButton ? m_zoomButton->defaultAction() : nullptr;
    if (level) {
        level->setChecked(false);
        if (std::abs(1 - new_zoom) < 1e-7)
            m_zoomOneToOneAction->setChecked(true);
        else if (std::abs(level->data().toDouble() - new_zoom) < 1e-7)
            level->setChecked(true);
    }
    m_zoomActionGroup->setExclusive(true);
}

void FilterWindow::newZoomChosen(QAction* action)
{
    if (!action)
        return;
    countUiUsage(QStringLiteral("ZoomLevelChanged"));
    if (m_mainWidget)
        m_mainWidget->view()->setZoomLevel(action->data().toDouble());
    if (QAction* level = m_zoomButton ? m_zoomButton->defaultAction() : nullptr) {
        if (level != action) {
            level->setText(action->text());
            level->setData(action->data());
        }
        level->setChecked(true);
    }
    WindowSettings().setValue(QLatin1String(Preferences::kZoomChoice), action->data().toDouble());
    m_lastZoomKind = ZoomChosenLevel;
}

void FilterWindow::ZoomMenuButtonClicked(bool)
{
    if (m_zoomButton)
        newZoomChosen(m_zoomButton->defaultAction());
}

void FilterWindow::toggleZoom()
{
    MainView* view = m_mainWidget ? m_mainWidget->view() : nullptr;
    if (m_zoomedToFit) {
        if (m_lastZoomKind == ZoomOneToOne) {
            if (view)
                view->ZoomOneToOne();
            m_zoomOneToOneAction->setChecked(true);
        } else if (m_zoomButton && m_zoomButton->defaultAction()) {
            newZoomChosen(m_zoomButton->defaultAction());
        }
        m_zoomedToFit = false;
    } else {
        if (view)
            view->ZoomFit();
        m_zoomFitAction->setChecked(true);
        m_zoomedToFit = true;
    }
}

void FilterWindow::showOriginal(bool on)
{
    if (m_mainWidget)
        m_mainWidget->view()->showOriginal(on);
    ManageinPreviewControlVisibility();
}

void FilterWindow::originalPressed()
{
    countUiUsage(QStringLiteral("OriginalPressed"));
    showOriginal(true);
}

void FilterWindow::originalReleased()
{
    showOriginal(false);
}

void FilterWindow::HandleSplitModeChange()
{
    auto* action = qobject_cast<QAction*>(sender());
    for (int mode = NO_SPLIT; mode < kSplitModeCount; ++mode)
        if (action && action == m_splitModeActions[mode])
            m_splitMode = mode;
    MainScene* scene = mainScene();
    const bool known = m_splitMode >= NO_SPLIT && m_splitMode < kSplitModeCount;
    const int shown = known ? m_splitMode : NO_SPLIT;
    if (scene)
        scene->setSplitMode(shown);
    if (known)
        countUiUsage(QLatin1String(kSplitEvents[shown]));
    if (m_splitModeButton) {
        m_splitModeButton->setIcon(QIcon(QPixmap(QLatin1String(kSplitIcons[shown]))));
        m_splitModeButton->setToolTip(tr(kSplitTexts[shown]));
    }
}

bool FilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationStateChange)
        m_applicationState = QGuiApplication::applicationState();
    const bool textTarget = qobject_cast<QLineEdit*>(watched) || qobject_cast<QTextEdit*>(watched) ||
                            qobject_cast<QPlainTextEdit*>(watched);
    auto isBeforeAfterKey = [](int key) { return key == Qt::Key_Space || key == Qt::Key_Backslash; };
    if (type == QEvent::ShortcutOverride && isReturnKey(static_cast<QKeyEvent*>(event)) &&
        isEditField(QApplication::focusWidget())) {
        // The field gets the key press and commits what was typed; the
        // window's Enter command is for a focus outside edit fields.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (key->isAutoRepeat()) {
            if ((isBeforeAfterKey(k) || k == Qt::Key_Comma || k == Qt::Key_Period) && !textTarget)
                return true;
        } else {
            if (m_originalButton)
                m_originalButton->setDown(false);
            QWidget* focus = QApplication::focusWidget();
            auto* combo = qobject_cast<QComboBox*>(focus);
            const bool textEntry = (qobject_cast<QLineEdit*>(focus) && !qobject_cast<SliderEditBox*>(focus)) ||
                                   (combo && combo->isEditable()) || qobject_cast<QTextEdit*>(focus) ||
                                   qobject_cast<QPlainTextEdit*>(focus);
            if (!textEntry) {
                const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
                if (isBeforeAfterKey(k)) {
                    originalPressed();
                    if (BaseGraphicsApplication* app = application())
                        app->originalShown = true;
                    return true;
                }
                if (modifiers == Qt::NoModifier && (k == Qt::Key_Left || k == Qt::Key_Right) &&
                    !qobject_cast<SliderEditBox*>(focus) && !qobject_cast<SliderControl*>(focus) &&
                    !qobject_cast<SettingsView*>(focus)) {
                    if (MainScene* scene = mainScene())
                        k == Qt::Key_Left ? scene->previousImage() : scene->nextImage();
                    return true;
                }
                if (k == Qt::Key_H && modifiers == Qt::NoModifier)
                    return true;
                if (k == Qt::Key_Z && modifiers == Qt::ControlModifier) {
                    Undo();
                    return true;
                }
                if (k == Qt::Key_Z && modifiers == Qt::NoModifier) {
                    toggleZoom();
                    return true;
                }
                if (k == Qt::Key_Period || k == Qt::Key_Comma) {
                    if (!qobject_cast<QComboBox*>(watched) && !qobject_cast<QAbstractSpinBox*>(watched) &&
                        !qobject_cast<QLineEdit*>(focus) && m_settingsWidget) {
                        stepSetting(k == Qt::Key_Period ? 1 : -1);
                    }
                    return true;
                }
                if (k == Qt::Key_D && modifiers == Qt::ControlModifier)
                    return true;
                if (k == Qt::Key_Enter && !isEditField(focus)) {
                    event->ignore();
                    return true;
                }
            }
        }
    } else if (type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isBeforeAfterKey(key->key()) && !textTarget) {
            if (!key->isAutoRepeat()) {
                if (BaseGraphicsApplication* app = application())
                    app->originalShown = false;
                originalReleased();
            }
            return true;
        }
    }
    if (type == QEvent::Wheel && (qobject_cast<QComboBox*>(watched) || qobject_cast<QCheckBox*>(watched) ||
                                  qobject_cast<QToolButton*>(watched) || qobject_cast<QPushButton*>(watched))) {
        event->ignore();
        return true;
    }
    if (type == QEvent::ToolTip && !m_tooltipsEnabled)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- notices

void FilterWindow::ShowNotifyPanel(NotifyType type, QString message, NotifyInfoType infoType, QString infoUrl)
{
    m_notificationPanel->SetNotification(type, message, infoType, infoUrl);
    m_notificationPanel->ShowNotification();
}

void FilterWindow::ShowNotifyPanel(NotifyType type, QString message, NotifyInfoType infoType)
{
    ShowNotifyPanel(type, message, infoType, QString());
}

void FilterWindow::ShowNotifyPanel(NotifyType type, QString message)
{
    ShowNotifyPanel(type, message, 0, QString());
}

void FilterWindow::HideNotifyPanel()
{
    m_notificationPanel->HideNotification();
}

void FilterWindow::updateAvailable(VxUpdateDetails details)
{
    const QString text = QStringLiteral("New Update Available!\r\nCurrentVersion: %1\r\nNew Version: %2")
                             .arg(details.currentVersion, details.newVersion);
    m_notificationPanel->SetNotification(3, text, 0, QString());
    m_notificationPanel->ShowNotification();
}

void FilterWindow::showOutOfMemoryMessage()
{
    if (m_outOfMemoryShown)
        return;
    m_outOfMemoryShown = true;
    BaseGraphicsApplication* app = application();
    QMessageBox::critical(app ? app->mainWindow() : nullptr, tr("Out of memory"),
                          tr("The program ran out of memory while opening a file. Some images will not be displayed "
                             "properly."),
                          QMessageBox::Ok);
}

// ---------------------------------------------------------------- help, preferences, style

void FilterWindow::OnHelpMenuAbout()
{
    countUiUsage(QStringLiteral("AboutBoxShown"));
    AboutBox box(this);
    box.exec();
}

void FilterWindow::Help()
{
    countUiUsage(QStringLiteral("HelpInvoked"));
    const QUrl address(BaseGraphicsApplication::helpUrl());
    // While the browser starts, OK, Enter, cancel and closing wait.
    if (m_okButton)
        m_okButton->setEnabled(false);
    if (m_exitButton)
        m_exitButton->setEnabled(false);
    m_openingHelp = true;
    if (!QDesktopServices::openUrl(address))
        QMessageBox::warning(this, BaseGraphicsApplication::productName(),
                             tr("Unable to open '%1'.").arg(address.toString()), QMessageBox::Ok);
    if (m_okButton)
        m_okButton->setEnabled(true);
    if (m_exitButton)
        m_exitButton->setEnabled(true);
    m_openingHelp = false;
}

PreferencesDialog* FilterWindow::createPreferencesDialog()
{
    return new PreferencesDialog(this);
}

void FilterWindow::ShowPreferences()
{
    countUiUsage(QStringLiteral("PreferencesInvoked"));
    std::unique_ptr<PreferencesDialog> dialog(createPreferencesDialog());
    connectImportRescans(dialog.get());
    connect(dialog.get(), &PreferencesDialog::UserFolderPathChanged, this, &FilterWindow::UserFolderPathChanged);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    m_tooltipsEnabled = WindowSettings().value(QLatin1String(Preferences::kTooltipsEnabled), true).toBool();
    if (accepted)
        applyPreferences();
    dialog.reset();
    if (m_settingsWidget)
        m_settingsWidget->readHoverPreviewPreference();
}

void FilterWindow::mailFeedback()
{
    BetaFeedbackDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Analytics::instance().recordEvent(QStringLiteral("Feedback"), QStringLiteral("Feedback"), dialog.usageValue());
}

QUrl FilterWindow::getBetaEmailUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QStringLiteral("feedback@") + BaseGraphicsApplication::organizationDomain());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       BaseGraphicsApplication::applicationName() + QStringLiteral(" Beta Feedback"));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("OS is Linux"));
    url.setQuery(query);
    return url;
}

void FilterWindow::RollUpToggled(bool visible, VxRollUpControl* rollUp)
{
    if (!visible || !rollUp || !m_controlLayout)
        return;
    QScrollArea* area = m_controlLayout->m_scrollArea;
    if (!m_controlLayout->isColumn() || !area || !area->widget())
        return;
    // The content has just been shown: place it before asking where it is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    area->ensureWidgetVisible(rollUp->ContentFrame(), 50, 50);
    const int top = rollUp->mapTo(area->widget(), QPoint(0, 0)).y();
    if (top < area->verticalScrollBar()->value())
        area->verticalScrollBar()->setValue(top);
}

void FilterWindow::onReloadStyle()
{
    if (BaseGraphicsApplication* app = application())
        app->initApplicationStyle();
}

void FilterWindow::onClearStyle()
{
    qApp->setStyleSheet(QString());
}

void FilterWindow::onToggleHiDPI()
{
    if (BaseGraphicsApplication* app = application()) {
        app->setHighDpiEnabled(!app->isHighDpiEnabled());
        m_hiDpiAction->setText(app->isHighDpiEnabled() ? QStringLiteral("@2X") : QStringLiteral("@1X"));
    }
}

// ---------------------------------------------------------------- usage consent

void FilterWindow::RequestPermisionForAnalytics()
{
    UsageConsent::RequestPermisionForAnalytics(this);
}

void FilterWindow::SendMachineSpecs()
{
    UsageConsent::SendMachineSpecs();
}

// ---------------------------------------------------------------- the preset library's dialogs

bool FilterWindow::runEditDialog(SettingEditRequest& request)
{
    EditSettingsDlg dialog(this, request.name, request.category, request.categories, request.description);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    // Names that make no file are refused while the dialog is still open.
    dialog.setInputCheck(&SettingsManager::FileNameProblem);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.name = dialog.name();
    request.category = dialog.category();
    request.description = dialog.description();
    return true;
}

bool FilterWindow::confirmReplace(const QString& path, const QString& displayName)
{
    return EditSettingsDlg::confirmReplace(this, path, displayName);
}

bool FilterWindow::askQuestion(const QString& text)
{
    return QMessageBox::question(this, BaseGraphicsApplication::productName(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void FilterWindow::showCritical(const QString& text)
{
    QMessageBox::critical(this, BaseGraphicsApplication::productName(), text);
}

void FilterWindow::showWarning(const QString& text)
{
    QMessageBox::warning(this, BaseGraphicsApplication::productName(), text);
}

void FilterWindow::showInformation(const QString& text)
{
    QMessageBox::information(this, BaseGraphicsApplication::productName(), text);
}

QString FilterWindow::chooseFolder(const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(this, tr("Choose Folder"), startFolder);
}

QString FilterWindow::askText(const QString& title, const QString& label, const QString& proposed)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, proposed, &ok);
    return ok ? text : QString();
}

int FilterWindow::presetPaneSpareWidth() const
{
    return std::max(0, (width() - 1) - rightPaneWidth() - 149);
}

void FilterWindow::stepSetting(int direction)
{
    if (!m_settingsWidget)
        return;
    if (direction > 0)
        m_settingsWidget->selectNextSetting();
    else
        m_settingsWidget->selectPreviousSetting();
}
