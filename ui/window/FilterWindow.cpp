// The effect window's construction: the constructor, the start-up steps
// around buildUi, and buildUi with the builders it runs in their order.
// The other FilterWindow*.cpp files hold the rest of the class by concern.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/presets/IPresetBrowserHost.h"
#include "ui/presets/SettingsWidget.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/window/NewThumbnailSizeSlide.h"
#include "ui/window/PaneAutoHide.h"
#include "ui/window/ThumbnailWidget.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "ipc/host/IHostAdapter.h"
#include "library/cache/MediaCacheServices.h"
#include "library/exchange/InterfaceFont.h"
#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace FilterWindowPrivate;

namespace {

// The parent owns the shortcut, so callers only connect it. With the default context it fires
// while the parent's window is active; Qt::ApplicationShortcut widens that to the other windows of
// the application.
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
    // Asks the window on each call instead of keeping a copy, so controls see the set the window
    // holds at that moment.
    MediaParamsPtr currentParameters() const override { return window->currentParameters(); }
    int labelColumnWidth(const QStringList& texts) const override { return FilterWindow::labelColumnWidth(texts); }
    FilterWindow* window;
};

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
    MediaListPtr selectedImages() const override
    {
        // The scene is null until buildCentre has made the main widget, so a browser asking
        // earlier gets a null list, not an empty one.
        MainScene* scene = m_window.mainScene();
        return scene ? scene->selectedItems() : nullptr;
    }
    void showParameters(const ImageSets& sets) override
    {
        if (MainScene* scene = m_window.mainScene())
            scene->showParameters(sets);
    }

private:
    FilterWindow& m_window;
};

} // namespace

// The application object supplies the window flags, and without one the window takes Qt's
// defaults. Only state and application-wide hooks are set up here; the widgets wait for
// prepareToShow, because virtual calls made from a constructor would not reach a derived window's
// overrides.
FilterWindow::FilterWindow(QWidget* parent)
    : QMainWindow(parent, application() ? application()->mainWindowFlags() : Qt::WindowFlags())
{
    m_tooltipsEnabled = WindowSettings().value(QLatin1String(Preferences::kTooltipsEnabled), true).toBool();
    m_currentParams = std::make_shared<MediaParams>();
    setObjectName(QStringLiteral("FilterWindow"));
    setWindowIcon(BaseGraphicsApplication::applicationIcon());
    setAcceptDrops(true);
    // Installed on the application, the filter sees the events of all its objects, not just this
    // window's, and it does so before buildUi has run. Members that eventFilter reads can
    // therefore still be null.
    qApp->installEventFilter(this);
    // The press on a greyed box gives the focus to its control around it:
    // that keeps the mark, any other focus ends it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus leaving the application arrives as a null widget and ends the mark as well.
        if (m_pressedGreyedBox && !(now && now->isAncestorOf(m_pressedGreyedBox)))
            m_pressedGreyedBox = nullptr;
    });
    // Passing this as the receiver drops the call if the window is destroyed before the 200 ms are
    // over.
    QTimer::singleShot(200, this, &FilterWindow::RequestPermisionForAnalytics);
    // Queued connections look argument types up by name, so both types are registered before such
    // a signal can be sent. The static local runs the first registration once per process, however
    // many windows are made.
    static const int registered = qRegisterMetaType<MediaParamsPtr>("MediaParamsPtr");
    Q_UNUSED(registered);
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
    m_controlSeam = std::make_unique<ControlSeam>(this);
    // The control window is one shared pointer for the whole program, so the window constructed
    // last is the one the controls talk to.
    setControlWindow(m_controlSeam.get());
    SettingsManager::instance()->SetWindow(this);
    // An image the media cache could not open for lack of memory: the
    // message comes later on this window's thread, and only once.
    QPointer<FilterWindow> self(this);
    // The destructor leaves this callback installed. The guarded pointer reads null once the
    // window is gone, which turns a late call into nothing.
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
    // A newer window may have put its own seam in place. Clearing only our own keeps that window's
    // controls connected.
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
    // Null before buildCentre, so code that can run during start-up has to check the result.
    return m_mainWidget ? m_mainWidget->scene() : nullptr;
}

QString FilterWindow::currentFilterName()
{
    return GeneralFilter::current ? GeneralFilter::current->filterName() : QStringLiteral("Lumetra");
}

// The order matters: the settings folder exists before buildUi creates the preset browser that
// reads it, and restoreState needs the finished widgets to apply the stored state to. Call it once
// the window is fully constructed, so that buildUi resolves to the derived class.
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

// The stored flag is only read here, not set. As long as it stays false, each start schedules the
// import again.
void FilterWindow::scheduleUserSettingsImport()
{
    // Once, shortly after the window opens.
    if (!WindowSettings().value(QLatin1String(Preferences::kUserSettingsImported), false).toBool())
        QTimer::singleShot(200, this, &FilterWindow::runUserSettingsImport);
}

// ---------------------------------------------------------------- building

void FilterWindow::buildUi()
{
    // The steps depend on each other. The actions and the tool bar come first because connectZoom
    // uses the zoom actions and the thumbnail slider, and buildToolBarHolder places the tool bar.
    createActions();
    m_toolBar = createToolBar();
    addWindowShortcuts();
    // Creates the main widget and with it the scene, which the connect steps and
    // buildToolBarHolder use without a null check.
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
    // Has to follow buildControlPane, which is where the navigator section is made.
    connectNavigator();
    createMenu();
    showMenu(true);
}

void FilterWindow::addWindowShortcuts()
{
    // Escape cancels only in a plugin session; in the other hosts this window gives the key no
    // shortcut.
    if (hostKind() == IHostAdapter::PluginSession)
        connect(shortcut(this, QKeySequence(QStringLiteral("Escape"))), &QShortcut::activated, this,
                &FilterWindow::OnCancel);
    // Qt names the keypad key Enter and the main key Return, so both are needed for either to
    // reach OnEnterKey.
    for (const char* key : {"Enter", "Return"})
        connect(shortcut(this, QKeySequence(QLatin1String(key))), &QShortcut::activated, this,
                &FilterWindow::OnEnterKey);
}

// Returns the row so that buildSidePanes can append the right pane to it. The browser column is
// added here first and therefore stays on the left.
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
    // The stretch of 1 gives the main widget the height that the notices above it do not use.
    browserColumn->addWidget(m_mainWidget, 1);
    return centreRow;
}

// Parameter sets come from three places: the window, the preset library and the image browser.
// Each passes a new set to the other two, and the window also receives its own. A new participant
// needs a connection from every source, or it will show an outdated set.
void FilterWindow::connectParameterFlow()
{
    MainScene* scene = mainScene();
    connect(scene, &MainScene::currentImageChanged, this,
            [this](MediaItemPtr item, QPixmap) { currentImageChanged(item); });
    connect(scene, &MainScene::currentStateChanged, this, &FilterWindow::sceneStateChanged);
    // The Apply button's tip tells one image from a batch.
    connect(scene, &MainScene::selectionChanged, this, &FilterWindow::updateOkCancelButtons);
    // Qt does not merge repeated connections, so a second pass would deliver every set twice. The
    // flag keeps this group to one pass.
    if (!m_sceneConnected && m_mainWidget) {
        SettingsManager* library = SettingsManager::instance();
        // Slots run in the order they were connected: for a set sent by the window, the scene
        // comes first, then the library, then the window's own handler.
        connect(this, &FilterWindow::newParameters, scene, &MainScene::onNewParameters);
        connect(this, &FilterWindow::newParameters, library, &SettingsManager::onNewParameters);
        connect(this, &FilterWindow::newParameters, this, &FilterWindow::onNewParameters);
        connect(library, &SettingsManager::newParametersFromSettingsManager, this, &FilterWindow::onNewParameters);
        connect(library, &SettingsManager::newParametersFromSettingsManager, scene, &MainScene::onNewParameters);
        connect(scene, &MainScene::newParametersFromBrowser, this, &FilterWindow::onNewParameters);
        connect(scene, &MainScene::newParametersFromBrowser, library, &SettingsManager::onNewParameters);
        m_sceneConnected = true;
    }
    // SaveCurrent is overloaded, and the cast picks the form without arguments.
    connect(this, &FilterWindow::SaveCurrentSettings, SettingsManager::instance(),
            static_cast<void (SettingsManager::*)()>(&SettingsManager::SaveCurrent));
}

void FilterWindow::connectZoom()
{
    MainScene* scene = mainScene();
    MainView* view = m_mainWidget->view();
    // On many keyboards plus is the shifted equals key, so this lets Ctrl and that key zoom in
    // without Shift.
    connect(shortcut(this, QKeySequence(Qt::CTRL + Qt::Key_Equal)), &QShortcut::activated, view, &MainView::ZoomIn);
    connect(shortcut(this, QKeySequence::ZoomIn), &QShortcut::activated, view, &MainView::ZoomIn);
    connect(shortcut(this, QKeySequence::ZoomOut), &QShortcut::activated, view, &MainView::ZoomOut);
    // Application-wide, so the fit and actual-pixels keys also work while another window of the
    // program, such as a dialog that is not modal, is active.
    connect(shortcut(this, QKeySequence(tr("CTRL+0")), Qt::ApplicationShortcut), &QShortcut::activated, view,
            &MainView::ZoomFit);
    connect(shortcut(this, QKeySequence(tr("CTRL+ALT+0")), Qt::ApplicationShortcut), &QShortcut::activated, view,
            &MainView::ZoomOneToOne);
    connect(m_zoomFitAction, &QAction::triggered, view, &MainView::ZoomFit);
    connect(m_zoomOneToOneAction, &QAction::triggered, view, &MainView::ZoomOneToOne);
    // The way back: the scene reports zoom changes, so the window's own zoom state follows those
    // it did not start.
    connect(scene, &MainScene::ZoomWasSetToOneToOne, this, &FilterWindow::ZoomOneToOneInView);
    connect(scene, &MainScene::ZoomWasFit, this, &FilterWindow::ZoomFitInView);
    // Must be connected before the signal is sent by hand below, or the scene would miss its
    // starting size.
    connect(m_thumbnailSizeSlider, &NewThumbnailSizeSlide::valueChanged, scene, &MainScene::ThumbSizeChanged);
    // The scene starts with the size the slider shows: its clamped position,
    // not the stored value (which may lie outside 0..100).
    emit m_thumbnailSizeSlider->valueChanged(NewThumbnailSizeSlide::sizeForPosition(m_thumbnailSizeSlider->position()));
}

// Two nested layouts: m_rightPaneLayout is the upper part that buildControlPane fills, and the
// returned outer layout takes the button row beneath it at the end of buildUi.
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
        // Wider than the pane width by three quarters of the margin, with the fraction cut off: a
        // width of 300 and a margin of 10 give 307.5, so 307.
        navigatorSection->setFixedWidth(int(rightPaneWidth() + 0.75 * paneMargin()));
        m_controlLayout->addPinnedWidget(navigatorSection);
    }
    // An empty hook in this class, in which a derived window adds its controls. It needs the
    // control layout to exist, and it must run before the values are copied to the controls below.
    buildControlPanel();

    // Emptying the set before filling in the defaults leaves no earlier value behind, so the
    // controls start from defaults alone.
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
    // Connected ahead of RevertButtonPressed, so the neutral settings are loaded by the time that
    // slot runs. The form without arguments passes true for addUndo.
    connect(m_revertButton, &QPushButton::clicked, this, [this] { LoadNeutralSettings(); });
    connect(m_revertButton, &QPushButton::clicked, this, &FilterWindow::RevertButtonPressed);
    buttonRow->addWidget(m_revertButton);
    m_okButton = new QPushButton(tr("OK"));
    m_okButton->setObjectName(QStringLiteral("mainOKButton"));
    connect(m_okButton, &QPushButton::clicked, this, &FilterWindow::OnOk);
    m_exitButton = new QPushButton(tr("Exit"));
    // Shares its object name with the Revert button, so a style rule for that name applies to both
    // and a lookup by name cannot tell them apart.
    m_exitButton->setObjectName(QStringLiteral("mainCancelButton"));
    connect(m_exitButton, &QPushButton::clicked, this, &FilterWindow::OnCancel);
    for (QPushButton* button : {m_revertButton, m_okButton, m_exitButton}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString()));
    }
    buttonRow->addWidget(m_okButton);
    // Qt acts on a default button only inside dialogs. In this main window Enter arrives through
    // the shortcuts of addWindowShortcuts.
    m_okButton->setDefault(true);
    // Run on its own, the program shows no Exit button. It is still created, and given a parent
    // that deletes it, so exitButton() returns a valid pointer in every host.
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
    // Made before the browser, which receives a plain pointer to it; the window keeps the
    // ownership.
    m_presetHost = std::make_unique<WindowPresetHost>(*this);
    m_settingsWidget = new SettingsWidget(m_presetHost.get(), this);
    connect(m_settingsWidget, &SettingsWidget::AddUndoStep, this, &FilterWindow::AddStepToUndoStack);
    connect(m_settingsWidget, &SettingsWidget::LoadNeutralSetting, this, [this] { LoadNeutralSettings(); });
    // A derived window can adjust the preset browser here, when it exists but has not yet been put
    // into its pane.
    settingsWidgetCreated();
    m_leftPane = new PaneAutoHide(this, PaneAutoHide::Left, m_settingsWidget, QStringLiteral("leftPane"), false);
    m_mainGrid->addWidget(m_leftPane, 0, 0, 1, 1);
    m_mainGrid->addWidget(m_centralPanelWidget, 0, 1, 1, 2);
    m_rightPane = new PaneAutoHide(this, PaneAutoHide::Right, m_rightPaneWidget, QStringLiteral("rightPane"), false);
    // The right pane joins the centre row instead of the grid, to the right of the browser column.
    // The grid itself holds just the left pane and the central panel, which spans columns 1 and 2.
    centreRow->addWidget(m_rightPane);
}

void FilterWindow::buildToolBarHolder()
{
    m_toolBarLayout = new QHBoxLayout;
    // Equal stretches on both sides keep the tool bar centred at any width.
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
    // The grid was filled while it had no widget of its own. Setting it here makes the panes
    // children of the central widget.
    central->setLayout(m_mainGrid);
    m_mainGrid->setColumnStretch(0, 0);
    // Only column 1 stretches, so extra window width goes to the central panel and the left pane
    // keeps the width it asks for.
    m_mainGrid->setColumnStretch(1, 10);
    m_mainGrid->setColumnStretch(2, 0);
    m_mainGrid->setRowStretch(0, 10);
    m_mainGrid->setRowStretch(1, 0);
}

void FilterWindow::connectNavigator()
{
    // Pane forms without a navigator section leave this null, and there is nothing to connect.
    if (!m_navigator)
        return;
    MainScene* scene = mainScene();
    connect(scene, &MainScene::CurrentRectangleChanged, m_navigator, &ThumbnailWidget::setCurrentRectangle);
    connect(scene, &MainScene::NewRenderedImageOfSelectedItem, m_navigator,
            &ThumbnailWidget::NewRenderedImageOfSelectedItem);
    // The link runs both ways: the scene tells the navigator which rectangle is in view, and
    // recentring in the navigator moves the scene's view.
    connect(m_navigator, &ThumbnailWidget::viewRecentered, scene, &MainScene::recenterView);
}
