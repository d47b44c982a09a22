// MainScene's construction and what it shows: the view, tool bar and scroll
// bar it is wired to, the flat list built from the selected folders, the
// first preview a run opens with, and the strip hidden for a single image.

#include "ui/browser/MainScene.h"
#include "ui/browser/MainScene_p.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "ipc/host/IHostAdapter.h"
#include "library/exchange/Importer.h"
#include "library/cache/RequestServer.h"
#include "library/media/DBManager.h"

#include <QScrollBar>
#include <QSettings>

int transitionDuration = 200;

namespace {

constexpr int kDefaultThumbSize = 200;

// Restores the global transition duration when the scope ends, so the
// first preview is fitted at once.
class InstantTransitions
{
public:
    InstantTransitions()
        : saved(transitionDuration)
    {
        transitionDuration = 0;
    }
    ~InstantTransitions() { transitionDuration = saved; }

private:
    int saved;
};

} // namespace

MainScene::MainScene(IBrowserRenderServer* renderServer)
    : server(renderServer)
    , folderSelection(std::make_shared<MediaList>())
    , mediaList(std::make_shared<MediaList>())
{
    connect(&timeLine, &QTimeLine::valueChanged, this, &MainScene::animationStep);
    timeLine.setEasingCurve(QEasingCurve::Linear);

    browser = new BrowserItem(server);
    addItem(browser);
    server->requestServer()->AddClient(browser);
    connect(browser, &BrowserItem::currentImageChanged, this, &MainScene::SelectionChanged);
    connect(browser, &BrowserItem::selectionChanged, this, &MainScene::selectionChanged);
    browser->setThumbSize(kDefaultThumbSize);

    // The bar has no parent until setView() gives it one. Up to then the scene's destructor
    // deletes it; afterwards the view does.
    scrollBar = new QScrollBar(Qt::Vertical);
    connect(scrollBar, &QScrollBar::valueChanged, this, &MainScene::verticalScrollChanged);
    scrollBar->hide();

    // Without an index the scene looks through its items one by one, which spares the upkeep of an
    // index while the strip and the preview move.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    redrawTimer.setTimerType(Qt::PreciseTimer);
    connect(&redrawTimer, &QTimer::timeout, this, &MainScene::triggerRedraw);

    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    // With nothing stored the background is a grey of 34. A stored value that neither is a brush
    // nor converts to one leaves the default QBrush, which paints nothing.
    const QVariant stored = settings.value(backgroundKey, QBrush(QColor(34, 34, 34), Qt::SolidPattern));
    QBrush brush;
    if (stored.userType() == QMetaType::QBrush)
        brush = stored.value<QBrush>();
    else if (stored.canConvert<QBrush>())
        brush = stored.value<QBrush>();
    // The base setter is called by name because MainScene's own setter would write the value just
    // read back to the settings.
    QGraphicsScene::setBackgroundBrush(brush);

    // Runs from the event loop and not from here, so the creator of the scene can still call
    // setView() and setToolBar() first. The same slot runs again whenever the importer adds files.
    QTimer::singleShot(0, this, &MainScene::InitializeScene);
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        connect(&app->importer(), &Importer::FilesAdded, this, &MainScene::InitializeScene);
}

MainScene::~MainScene()
{
    // A retired preview that the event loop has already deleted leaves a null pointer here, and
    // deleting null does nothing.
    for (const QPointer<PreviewItem>& retired : retiredPreviews)
        delete retired.data();
    if (preview) {
        removeItem(preview);
        delete preview;
        preview = nullptr;
    }
    if (!scrollBar->parent())
        delete scrollBar;
}

// The height the bar would like, which layoutScene() then gives it; toolBarHeight() reads the
// height it has at the moment. Both are 0 without a bar.
int MainScene::toolBarHintHeight() const
{
    return toolBar ? toolBar->sizeHint().height() : 0;
}

int MainScene::toolBarHeight() const
{
    return toolBar ? toolBar->height() : 0;
}

int MainScene::gridScrollBarWidth() const
{
    return scrollBar && scrollBar->isVisible() ? scrollBar->width() : 0;
}

void MainScene::setView(MainView* v)
{
    theView = v;
    scrollBar->setParent(v);
    scrollBar->hide();
    browser->setWidgetParent(v);
}

void MainScene::setToolBar(QWidget* t)
{
    toolBar = t;
    // setView() does not adopt a tool bar set earlier, so the view has to be set before the bar
    // for the bar to become its child.
    if (toolBar && theView)
        toolBar->setParent(theView);
}

void MainScene::setSplitMode(int mode)
{
    splitMode = mode;
    if (state == Preview && preview)
        preview->setSplitMode(mode);
}

// Hides the overlay items while the original is shown and gives each its earlier visibility back
// afterwards. Does nothing outside the Preview state or when the preview already shows what is
// asked for.
void MainScene::showOriginal(bool on)
{
    if (state != Preview || !preview || on == preview->isShowingOriginal())
        return;
    preview->setShowOriginal(on);
    for (QGraphicsItem* item : overlayItems) {
        if (on) {
            // An entry that is still there is kept: the item may be hidden already, and saving
            // that would lose the visibility to return to.
            if (!overlayVisibility.contains(item))
                overlayVisibility.insert(item, item->isVisible());
            item->hide();
        } else {
            // An item that joined the overlays while the original was shown has no saved
            // visibility and is hidden.
            if (!overlayVisibility.contains(item))
                overlayVisibility.insert(item, false);
            item->setVisible(overlayVisibility.value(item));
        }
    }
    preview->setCursor(preview->viewCursorShape());
    if (!on)
        overlayVisibility.clear();
}

MediaListPtr MainScene::selectedItems() const
{
    return browser->selectedMediaList();
}

// Appends the plain items of a level first, then each collection followed directly by its own
// contents. For a list of folder A (holding y), x and folder B, the result is x, A, y, B.
void MainScene::flattenMediaList(MediaListPtr list, MediaListPtr out)
{
    const MediaList copy = *list;
    for (const MediaItemPtr& item : copy)
        if (!item->IsCollection())
            out->append(item);
    for (const MediaItemPtr& item : copy) {
        if (!item->IsCollection())
            continue;
        out->append(item);
        flattenMediaList(item->GetChildren(MediaItem::AnyKind, false), out);
    }
}

// A null selection counts as an empty one. The flat list is cleared and filled in place, so
// holders of flatMediaList() see the new contents; newSelection must therefore be a different
// list, as it is read after the clearing. During a transition the lists change but nothing is laid
// out.
void MainScene::selectedFoldersHaveChanged(MediaListPtr newSelection)
{
    folderSelection = newSelection ? newSelection : std::make_shared<MediaList>();
    mediaList->clear();
    if (!folderSelection->isEmpty())
        flattenMediaList(folderSelection, mediaList);
    if (state == Preview) {
        layoutScene();
    } else if (state == Grid) {
        browser->setPos(browser->x(), 0);
        scrollBar->setValue(0);
        layoutScene();
    }
}

// The preview starts hidden and without a picture; InitializeScene() then sets the state and the
// stacking order and fits it.
void MainScene::setUpInitialPreview(MediaItemPtr media)
{
    preview = makePreview(media, QPixmap());
    addItem(preview);
    preview->hide();
    preview->holdGeometry();
}

// Opens the first preview and takes over the library's items, at start and after each import. A
// plugin session runs without the strip and records an undo step before its preview is made. With
// a host, the first image is selected on each call; standalone, only the first time there is
// something to select.
void MainScene::InitializeScene()
{
    MediaListPtr all = DBManager::instance()->GetItems(MediaItem::AnyKind, 0);
    const int kind = BrowserHost::hostKind();
    if (kind != IHostAdapter::Standalone) {
        if (kind == IHostAdapter::PluginSession) {
            filmStripShown = false;
            browser->setStripMode(false);
            browser->hide();
        }
        if (!all->isEmpty() && !preview) {
            if (kind == IHostAdapter::PluginSession) {
                if (IBrowserWindow* window = BrowserHost::window())
                    window->AddStepToUndoStack();
                setUpInitialPreview(all->first());
                preview->setZValue(0);
                browser->setZValue(1);
                state = Preview;
                // Comes before the fit because a visible strip takes its height off the room
                // PreviewRect() reports.
                HideOrShowFilmStripBasedonNumberOfPics();
                {
                    // The braces end the instant transitions before currentImageChanged is
                    // emitted, so its receivers meet the normal duration again.
                    InstantTransitions instant;
                    zoomToFit();
                    preview->updatePreview();
                }
                emit currentImageChanged(all->first(), QPixmap());
            } else {
                setUpInitialPreview(all->first());
                state = Preview;
                preview->setZValue(0);
                browser->setZValue(1);
                browser->setStripMode(true);
                HideOrShowFilmStripBasedonNumberOfPics();
                InstantTransitions instant;
                zoomToFit();
            }
        }
        selectedFoldersHaveChanged(all);
        browser->selectFirstImage();
        initialised = true;
    } else {
        // An empty library leaves initialised false, so the first import that brings items opens
        // the preview.
        if (!all->isEmpty() && !initialised) {
            setUpInitialPreview(all->first());
            state = Preview;
            preview->setZValue(0);
            browser->setZValue(1);
            browser->setStripMode(true);
            HideOrShowFilmStripBasedonNumberOfPics();
            InstantTransitions instant;
            zoomToFit();
        }
        selectedFoldersHaveChanged(all);
        if (!initialised && !all->isEmpty()) {
            browser->selectFirstImage();
            initialised = true;
        }
    }
    // Repeated for calls that open no preview: a later import can take the library from one item
    // to several.
    HideOrShowFilmStripBasedonNumberOfPics();
    emit currentStateChanged();
}

// One item hides the strip, several show it except in plugin mode, and an empty library changes
// nothing. The count is taken from the whole library, not from the selected folders.
void MainScene::HideOrShowFilmStripBasedonNumberOfPics()
{
    const int count = DBManager::instance()->GetItems(MediaItem::AnyKind, 0)->size();
    if (count == 1) {
        filmStripShown = false;
        if (state == Preview) {
            browser->hide();
            browser->setStripMode(true);
        }
        layoutScene();
    } else if (count > 1 && !pluginMode()) {
        // Has to be read before filmStripShown changes. When a second image brings the strip back,
        // a fitted preview must shrink to the smaller room, while a zoom chosen by the user stays.
        const bool refit = !filmStripShown && fitMode;
        filmStripShown = true;
        if (state == Preview)
            browser->setStripMode(true);
        browser->show();
        browser->setOpacity(1.0);
        layoutScene();
        if (refit)
            zoomToFit();
    }
}
