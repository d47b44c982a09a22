// The effect window's actions, tool bar and menu bar, and the style
// commands behind the developer actions.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/window/NewThumbnailSizeSlide.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "ipc/host/IHostAdapter.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

using namespace FilterWindowPrivate;

// Creates the window's commands as actions, tool bar widgets and menu entries, and connects them
// to slots of the window or of the browser scene. The host kind decides what is built: the File
// menu belongs to a standalone run, and the selection and preset copying entries are left out of a
// plug-in session. Some actions are kept in members because their state changes later, with the
// current image, the browser's state or a call such as setEnablePasteAction(). createMenu() looks
// at the scene and the main widget once, so both have to exist before it runs.
void FilterWindow::createActions()
{
    m_zoomActionGroup = new QActionGroup(this);
    // Checking one of the two zoom actions unchecks the other, so they can show the current zoom
    // mode between them.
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
        // Qt uses the Active pixmap while the pointer is over the button, which gives the hover
        // look without any event handling.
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
    // Without an application object this is false and the label starts as @1X.
    const bool hiDpi = application() && application()->isHighDpiEnabled();
    // The high-DPI toggle names the mode it is in.
    m_hiDpiAction = new QAction(hiDpi ? QStringLiteral("@2X") : QStringLiteral("@1X"), this);
    connect(m_hiDpiAction, &QAction::triggered, this, &FilterWindow::onToggleHiDPI);
}

QToolBar* FilterWindow::createToolBar()
{
    // The tool bar is created without a parent, so it belongs to the caller until it is placed in
    // a window.
    auto* toolBar = new QToolBar(tr("ToolBar"));
    toolBar->setObjectName(QStringLiteral("filterToolBar"));
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_splitModeMenu = new QMenu(this);
    // kSplitMenuOrder sets only the order in the menu. The mode itself indexes kSplitTexts and
    // m_splitModeActions, so a mode listed first but numbered 2 is still found at index 2. A mode
    // added to the order needs an entry in both arrays.
    for (int mode : kSplitMenuOrder) {
        m_splitModeActions[mode] = new QAction(tr(kSplitTexts[mode]), this);
        // All the mode actions share one slot; the number stored here lets it tell which mode was
        // chosen.
        m_splitModeActions[mode]->setData(mode);
        m_splitModeMenu->addAction(m_splitModeActions[mode]);
        connect(m_splitModeActions[mode], &QAction::triggered, this, &FilterWindow::HandleSplitModeChange);
    }
    m_splitModeButton = new QToolButton;
    m_splitModeButton->setObjectName(QStringLiteral("SplitModeButton"));
    m_splitModeButton->setIconSize(QSize(24, 24));
    m_splitModeButton->setMinimumWidth(40);
    m_splitModeButton->setMenu(m_splitModeMenu);
    // A plain click opens the menu at once, so the button needs no click handler.
    m_splitModeButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(m_splitModeButton);
    auto spacer = [](int width) {
        auto* w = new QWidget;
        w->setMinimumWidth(width);
        return w;
    };
    toolBar->addWidget(spacer(8));
    // Created before addToolBarItems() runs but placed last, after the stretching widget.
    m_thumbnailSizeSlider = new NewThumbnailSizeSlide;
    auto* original = new QToolButton(this);
    original->setText(tr("Before"));
    original->setToolTip(tr("Press to show original image (Space or \\)"));
    original->setObjectName(QStringLiteral("OriginalButton"));
    // Pressed and released are used rather than clicked because the original shows only while the
    // button is held. eventFilter() calls the same two functions for Space and backslash.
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
    // Whatever this adds lands between the buttons above and the stretch below, so it stays on the
    // left side.
    addToolBarItems(toolBar);
    auto* stretch = new QWidget;
    // This empty widget takes the spare width and so pushes the size slider to the far end.
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolBar->addWidget(stretch);
    // The returned action is kept because a widget in a QToolBar has to be shown and hidden
    // through its action; calling setVisible() on the slider itself does not work there.
    // sceneStateChanged() relies on this.
    m_thumbnailSizeSliderAction = toolBar->addWidget(m_thumbnailSizeSlider);
    if (hostKind() == IHostAdapter::PluginSession)
        m_thumbnailSizeSliderAction->setVisible(false);
    return toolBar;
}

void FilterWindow::createMenu()
{
    m_menuBar = menuBar();
    const int kind = hostKind();
    MainScene* scene = mainScene();
    if (kind == IHostAdapter::Standalone) {
        m_fileMenu = m_menuBar->addMenu(tr("&File"));
        m_fileMenu->addAction(tr("&Open..."), this, &FilterWindow::showFileOpen, QKeySequence(tr("Ctrl+O")));
        // The menu names the shortcut in our own words: the key name from
        // Qt's Japanese catalogue is misspelt.
        m_removeAction = m_fileMenu->addAction(tr("&Remove") + QLatin1Char('\t') + tr("Backspace", "key name"), this,
                                               &FilterWindow::removeSelected);
        // Either key triggers the action. The text after the tab in the label is what the menu
        // shows in its shortcut column.
        m_removeAction->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(QKeySequence::Delete)});
        // Delete and Backspace remove photographs only from the image
        // browser; elsewhere they belong to the control with the focus (a
        // curve point, a region, typed text). The menu item works anywhere.
        if (m_mainWidget) {
            // This context makes the keys work only while the focus is in a widget that holds the
            // action, or in a child of it. The addAction() call below is therefore needed too:
            // without it the browser's focus would not count.
            m_removeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_mainWidget->addAction(m_removeAction);
        }
        // Nothing is current yet; currentImageChanged() enables it once an image with a nonzero id
        // is current.
        m_removeAction->setEnabled(false);
        m_fileMenu->addSeparator();
        // Exit runs OnCancel(), so leaving by the menu takes the same path as cancelling.
        m_fileMenu->addAction(tr("E&xit"), this, &FilterWindow::OnCancel, QKeySequence(tr("Ctrl+Q")));
    }
    m_editMenu = m_menuBar->addMenu(tr("&Edit"));
    // The key sequences pass through tr(), so a translation can change them; the second argument
    // tells the translator which command is meant.
    m_editMenu->addAction(tr("Undo"), this, &FilterWindow::Undo, QKeySequence(tr("Ctrl+Z", "Undo")));
    m_editMenu->addAction(tr("Redo"), this, &FilterWindow::Redo, QKeySequence(tr("Ctrl+Y", "Redo")));
    m_editMenu->addSeparator();
    // The lambda takes no argument, so the checked flag of the triggered signal never reaches
    // LoadNeutralSettings().
    m_editMenu->addAction(
        tr("Reset to Default"), this, [this] { LoadNeutralSettings(); }, QKeySequence(tr("F5")));
    m_editMenu->addAction(tr("Save Current Preset..."), this, &FilterWindow::Save,
                          QKeySequence(tr("Ctrl+S", "Save Current Preset")));
    // When this block is skipped, the copy and paste members get no action, which is why the
    // functions that enable them test for null first.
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
        // Paste waits for setEnablePasteAction(), whereas Copy follows the current image.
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

// ---------------------------------------------------------------- style

void FilterWindow::onReloadStyle()
{
    if (BaseGraphicsApplication* app = application())
        app->initApplicationStyle();
}

void FilterWindow::onClearStyle()
{
    // This clears only the application's own sheet. Sheets set on single widgets, such as those
    // from buildControlLayout(), stay in force.
    qApp->setStyleSheet(QString());
}

void FilterWindow::onToggleHiDPI()
{
    if (BaseGraphicsApplication* app = application()) {
        app->setHighDpiEnabled(!app->isHighDpiEnabled());
        // The label is read back from the application rather than assumed, so it shows the mode
        // really in effect after the call.
        m_hiDpiAction->setText(app->isHighDpiEnabled() ? QStringLiteral("@2X") : QStringLiteral("@1X"));
    }
}
