/*
 * Lays a flat list of media out as a one-row strip or as a grid with folder labels, and keeps the
 * selection, thumbnails and docking of that view. recalculateLayout cuts the list into pages,
 * FillPage creates or reuses the cells of a page, and scrolling moves this whole item, which fills
 * further pages. Once scrolling rests, a timer posts requests, and deliver puts the results into
 * cells that still exist. The array items runs parallel to flatList and holds null until a page is
 * filled. Selection methods keep master null or inside selection.
 */
#include "ui/browser/BrowserItem.h"

#include "ui/browser/AutoHideButton.h"
#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/FolderItem.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"

#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "base/core/VxImageBuffer.h"
#include "imageio/ImageIO2.h"
#include "ipc/host/IHostAdapter.h"
#include "library/cache/RequestServer.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "library/media/MediaCollection.h"
#include "params/ParameterValues.h"

#include <QApplication>
#include <QScreen>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QIcon>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSettings>

#include <cmath>

namespace {

constexpr int kIndexKey = kBrowserDataIndex;
constexpr int kFolderKey = kBrowserDataFolder;
constexpr int kSettleMs = 50;
constexpr int kFolderRow = 30;
constexpr int kButtonHeight = 18;

// Opens the group and returns the same object, so a read or write can follow in one expression.
// Call it once per QSettings, because a second beginGroup would nest.
QSettings& filterDialogSettings(QSettings& s)
{
    s.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    return s;
}

bool shiftHeld()
{
    // Asks for the keyboard state directly, since the step methods are called without an event.
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

} // namespace

BrowserItem::BrowserItem(IBrowserRenderServer* renderServer)
    : server(renderServer)
    , flatList(std::make_shared<MediaList>())
{
    qRegisterMetaType<BrowserImageItem*>("BrowserImageItem*");
    connect(&thumbUpdateTimer, &QTimer::timeout, this, &BrowserItem::updateVisibleThumbnails);
    // Without this flag itemChange would hear nothing of scrolling, and pages beyond the first
    // view would stay unfilled.
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges);

    scrollBar = new QScrollBar(Qt::Horizontal);
    scrollBar->setMaximumHeight(16);
    scrollBar->hide();
    connect(scrollBar, &QScrollBar::valueChanged, this, &BrowserItem::filmStripScrollChanged);

    autoHideTimer.setInterval(100);
    connect(&autoHideTimer, &QTimer::timeout, this, &BrowserItem::onTimeOut);

    resizeHandle = new ResizeHandlerItem(this);
    resizeHandle->hide();
    resizeHandle->setCursor(Qt::SizeVerCursor);

    QSettings settings;
    filterDialogSettings(settings);
    QScreen* first = QGuiApplication::screens().value(0);
    const QRect screen = first ? first->geometry() : QRect(0, 0, 1000, 1000);
    // At least 6 percent of the first screen's height, 64 for a screen of 1080. QRect's bottom is
    // one less than top plus height, hence the + 1.
    minStripHeight = std::max(1, int((screen.bottom() - screen.top() + 1) * 0.06));
    stripHeight = settings.value(QStringLiteral("FilmStripHeight"), minStripHeight).toInt();

    rootFolderItem = new FolderItem(std::make_shared<FolderMediaItem>(), this);
    rootFolderItem->hide();

    if (!settings.value(QStringLiteral("FilmStripDocked"), true).toBool()) {
        // 0 is a strip fully shown and 1 one folded down to its button. It is set directly here,
        // as there is no scene yet to animate in.
        docking = 1.0f;
        docked = false;
    }
}

BrowserItem::~BrowserItem()
{
    // The widgets live on the view once parented; without one they are ours.
    if (!scrollBar->parent())
        delete scrollBar;
    if (autoHideButton && !autoHideButton->parent())
        delete autoHideButton;
}

MainScene* BrowserItem::mainScene() const
{
    return qobject_cast<MainScene*>(scene());
}

QRectF BrowserItem::sceneRectangle() const
{
    return scene() ? scene()->sceneRect() : QRectF();
}

// In strip mode the top edge moves down as docking goes from 0 to 1, so a folded strip covers less
// of the scene.
QRectF BrowserItem::boundingRect() const
{
    if (!stripMode)
        return rect;
    const int buttonY = autoHideButton ? autoHideButton->pos().y() : 0;
    const int d = int(buttonY * docking);
    return QRectF(rect.x(), rect.y() + d, rect.width(), rect.height() - d);
}

void BrowserItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QColor background = scene() ? scene()->backgroundBrush().color() : QColor(34, 34, 34);
    painter->fillRect(boundingRect(), background);
}

// ---------------------------------------------------------------- layout

void BrowserItem::setStripMode(bool strip)
{
    if (strip == stripMode)
        return;
    // Pages hold positions of the mode being left. Until the next recalculateLayout there are
    // none, and FillInVisiblePages does nothing.
    pages.clear();
    firstVisiblePage = lastVisiblePage = -1;
    stripMode = strip;
}

void BrowserItem::setThumbSize(int size)
{
    // Clamped before the comparison, so zooming further at a limit changes nothing. The size is
    // only stored here; computeCellSize reads it at the next layout.
    size = qBound(kMinThumb, size, kMaxThumb);
    if (size == thumbSize)
        return;
    lastScrollTime.start();
    if (!thumbUpdateTimer.isActive())
        thumbUpdateTimer.start(kSettleMs);
    thumbSize = size;
}

void BrowserItem::zoomInThumbnails()
{
    setThumbSize(int(thumbSize * 2.0));
}

void BrowserItem::zoomOutThumbnails()
{
    setThumbSize(int(thumbSize * 0.5));
}

void BrowserItem::setDocking(float value)
{
    // boundingRect depends on docking, so the scene must hear of the change first.
    prepareGeometryChange();
    docking = value;
    if (MainScene* s = mainScene())
        s->layoutScene();
}

// The handle, the strip and the scroll bar fold away in proportion to docking, while the button
// stays. With a handle of 7, a strip of 100, a button of 18 and no scroll bar, docking 0 gives
// 125, 0.5 gives 72 and 1 gives 18.
int BrowserItem::visibleStripHeight() const
{
    const int g =
        int(resizeHandle->boundingRect().height()) + stripHeight + (needsScrollBar() ? scrollBar->height() : 0);
    return g + int(-g * docking) + (autoHideButton ? autoHideButton->height() : kButtonHeight);
}

bool BrowserItem::needsScrollBar() const
{
    // Cells in the strip are as wide as the strip is high: 20 images at 100 need 2000. The product
    // is taken as a double, so a long list cannot overflow an int.
    return double(imageCount) * stripHeight > sceneRectangle().width();
}

void BrowserItem::clampStripHeight()
{
    const double h = sceneRectangle().height();
    // A view this low is minimised or not laid out yet; clamping to it would lose the user's
    // height.
    if (h < 100)
        return;
    int height = stripHeight;
    if (height > int(h * 0.5))
        height = int(h * 0.5);
    // At most half the scene's height, but the minimum wins when the two conflict: in a scene 600
    // high a strip of 400 becomes 300.
    stripHeight = std::max(minStripHeight, height);
}

void BrowserItem::loadStripHeight()
{
    QSettings settings;
    filterDialogSettings(settings);
    stripHeight = settings.value(QStringLiteral("FilmStripHeight"), minStripHeight).toInt();
    clampStripHeight();
}

void BrowserItem::setWidgetParent(QWidget* parent)
{
    // From here the widgets belong to the parent, and the destructor leaves them to it. They stay
    // hidden until recalculateLayout has given them a place.
    scrollBar->setParent(parent);
    scrollBar->hide();
    if (autoHideButton) {
        autoHideButton->setParent(parent);
        autoHideButton->hide();
    }
}

// Finds a cell size near thumbSize whose columns fill the width, with at most about a pixel per
// column left over. At a width of 1000 and a size of 150 there are 6 columns and 100 pixels over;
// each cell gains 16, and 4 pixels remain. This holds as long as 166 lies within the size limits.
void BrowserItem::computeCellSize()
{
    double scrollWidth = 0;
    if (MainScene* s = mainScene())
        scrollWidth = s->gridScrollBarWidth();
    const int W = int(sceneRectangle().width() - scrollWidth);
    cellSize = std::max(1, thumbSize);
    if (W <= 0) {
        // A minimised view lays out nothing useful; keep a valid cell.
        cellSize = qBound(kMinThumb, cellSize, kMaxThumb);
        return;
    }
    // A size held at a limit may leave a rest that never shrinks enough, so the rounds are
    // counted.
    for (int guard = 0; guard < 8; ++guard) {
        int cols = std::max(1, W / cellSize);
        int rest = W - cols * cellSize;
        int c = cellSize;
        // Cells at the maximum cannot grow, so a further column is added and all are narrowed. If
        // the maximum were 300, a width of 1000 would go from 3 columns with 100 over to 4 columns
        // of 250.
        if (cellSize == kMaxThumb && rest > cols) {
            cols += 1;
            c = W / cols;
            rest = W - cols * c;
        }
        // The view is narrower than one cell, which then takes the whole width, though not less
        // than the minimum.
        if (rest < 0) {
            c = W;
            rest = 0;
        }
        if (rest > cols)
            c += rest / cols;
        cellSize = qBound(kMinThumb, c, kMaxThumb);
        rest = W - cols * cellSize;
        if (!(rest > cols))
            break;
    }
}

// Ends the previous page just before this one and starts a new page at list entry index.
// firstThumb counts images without folders; FillPage needs it in strip mode to find a cell's x.
// The last page gets its end from recalculateLayout, once the full size is known.
void BrowserItem::openPage(int index, int left, int top, int firstThumb, int& pageStart, bool& firstPage)
{
    PageInfo page;
    page.firstIndex = index;
    page.left = left;
    page.top = top;
    page.firstThumbIndex = firstThumb;
    if (!pages.isEmpty()) {
        if (stripMode) {
            pages.last().right = left - 1;
            pages.last().bottom = top;
        } else {
            pages.last().bottom = top - 1;
        }
    }
    pages.append(page);
    pageStart = stripMode ? left : top;
    firstPage = false;
}

// Rebuilds the whole layout for a list, null meaning an empty one. It remembers a cell to hold in
// place, parks all existing cells, cuts the list into pages, fills those in view and those holding
// the selection's ends, then moves this item so that the remembered cell stays where it was.
void BrowserItem::recalculateLayout(MediaListPtr list)
{
    MainScene* s = mainScene();
    if (!s || !s->view())
        return;
    MainView* v = s->view();
    flatList = list ? list : std::make_shared<MediaList>();
    prepareGeometryChange();
    clampStripHeight();

    // The ends of the selection as placed by the previous layout. Their pages are filled below
    // even when out of view, so that both have a valid position and index.
    BrowserImageItem* first = lowestSelectedItem();
    BrowserImageItem* last = highestSelectedItem();
    QList<int> pagesToFill;
    const QRectF sceneR = sceneRectangle();

    if (!stripMode) {
        // The grid picks its anchor anew at each layout. The strip keeps the one that a press on
        // the resize handle has set.
        anchorItem = nullptr;
        anchorPos = 0;
        if (first && first->mapRectToScene(first->boundingRect()).intersects(sceneR)) {
            anchorItem = first;
            anchorPos = v->mapFromScene(first->scenePos()).y();
        } else {
            const QRect vp = v->viewport()->geometry();
            // With no selected cell in view, the anchor is sought in a thin band 30 pixels above
            // the middle of the view, then at the scene's top left corner.
            const QPointF P = v->mapToScene(QPoint((vp.right() - vp.left()) / 2, (vp.bottom() - vp.top()) / 2));
            auto search = [&](const QRectF& area) {
                for (QGraphicsItem* it : s->items(area, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
                    // The scene also returns the picture items inside the cells and other items;
                    // only direct, visible children count.
                    if (it->parentItem() != this || !it->isVisible())
                        continue;
                    if (auto* t = dynamic_cast<BrowserImageItem*>(it)) {
                        anchorItem = t;
                        anchorPos = v->mapFromScene(t->scenePos()).y();
                        return;
                    }
                }
            };
            search(QRectF(0, P.y() - 30, sceneR.width(), 6));
            if (!anchorItem)
                search(QRectF(0, 0, 10, 10));
        }
    }

    imageCount = 0;
    int pos = 0;
    int col = 0;
    double W = sceneR.width();
    if (!stripMode)
        W -= s->gridScrollBarWidth();
    computeCellSize();
    // At least one column, because a view without width would otherwise never place an image.
    columns = W > 0 ? std::max(1, int(W / cellSize)) : 1;
    spacing = stripMode ? stripSpacing : 0;

    for (FolderItem* f : foldersById) {
        f->hide();
        f->setPos(-10000, -10000);
    }
    // Cells are kept for reuse but hidden far outside, where searches by area do not find them.
    // FillPage brings back those it needs.
    for (BrowserImageItem* t : thumbnailsById) {
        t->hide();
        t->setPos(-10000, -10000);
    }
    // One slot per list entry, filled page by page.
    items = QVector<QGraphicsItem*>(flatList->size(), nullptr);
    pages.clear();
    int pageStart = 0;
    bool firstPage = true;
    firstVisiblePage = lastVisiblePage = -1;
    const int handleHeight = int(resizeHandle->boundingRect().height());

    for (int k = 0; k < flatList->size(); ++k) {
        const MediaItemPtr& e = flatList->at(k);
        if (!e->IsCollection()) {
            if (!stripMode) {
                if (col >= columns) {
                    col = 0;
                    pos = int(pos + cellSize + spacing);
                    // Grid pages begin at the start of a row, which lets FillPage count columns
                    // from 0. With cells of 200, no spacing and an extent of 1000, rows at 0 to
                    // 1000 share a page and the row at 1200 opens the next.
                    if (pos - pageStart > pageExtent || firstPage)
                        openPage(k, 0, pos, imageCount, pageStart, firstPage);
                } else if (firstPage) {
                    openPage(k, 0, pos, imageCount, pageStart, firstPage);
                }
            } else {
                const int x = int(col * (stripHeight + spacing));
                if (x - pageStart > pageExtent || firstPage)
                    openPage(k, x, handleHeight, imageCount, pageStart, firstPage);
            }
            imageCount += 1;
            col += 1;
            // The same page may be noted more than once; FillPage returns at once for a page
            // already filled.
            for (BrowserImageItem* t : {first, last, anchorItem})
                if (t && t->media == e)
                    pagesToFill.append(pages.size() - 1);
        } else if (!stripMode) {
            // A folder ends the row before it, full or not, and its label takes a row of its own.
            // FillPage repeats these steps to place the cells, so both must change together.
            if (col != 0)
                pos = int(pos + cellSize + spacing);
            if (pos - pageStart > pageExtent || firstPage)
                openPage(k, 0, pos, 0, pageStart, firstPage);
            pos = int(pos + kFolderRow + spacing);
            // Folders take no room in the strip, but a list that begins with one still needs its
            // first page to start at entry 0.
            col = 0;
        } else if (firstPage) {
            openPage(k, int(col * (stripHeight + spacing)), handleHeight, 0, pageStart, firstPage);
        }
    }

    const int buttonHeight = autoHideButton ? autoHideButton->height() : kButtonHeight;
    if (!stripMode) {
        // A last row that is not full still counts with its whole height.
        rect = QRectF(0, 0, W, pos + (col != 0 ? cellSize : 0) + stripSpacing);
        if (!pages.isEmpty())
            pages.last().bottom = int(rect.height() - 1);
        scrollBar->hide();
        if (autoHideButton)
            autoHideButton->hide();
        resizeHandle->hide();
    } else {
        rect =
            QRectF(0, 0, std::max(sceneR.width(), double(col * (stripHeight + spacing))), stripHeight + buttonHeight);
        if (!pages.isEmpty())
            pages.last().right = int(rect.width() - 1);
        if (autoHideButton) {
            autoHideButton->setGeometry(0, int(sceneR.height() - buttonHeight), int(W), buttonHeight);
            autoHideButton->show();
            autoHideButton->raise();
        }
        resizeHandle->setRect(QRectF(0, 0, W, 7));
        resizeHandle->show();
        if (needsScrollBar()) {
            const int sh = scrollBar->sizeHint().height();
            rect.setHeight(rect.height() + sh);
            scrollBar->setGeometry(0, int(sceneR.height() - buttonHeight - sh), int(W), sh);
            // The bar's value is how far the strip is moved to the left, so the greatest is the
            // strip's width less the view's.
            const int maximum = std::max(0, int(boundingRect().width() - W));
            scrollBar->setRange(0, maximum);
            // A zero-wide view has no page to step by.
            scrollBar->setPageStep(W > 0 ? std::max(int(W), int(maximum * 20.0 / W)) : 1);
            scrollBar->show();
            scrollBar->raise();
        } else {
            scrollBar->hide();
        }
    }

    // Before the anchor is used below: its new position exists only once its page is filled.
    for (int i : pagesToFill)
        FillPage(i);
    FillInVisiblePages();

    if (anchorItem) {
        if (stripMode) {
            // Puts the anchor back at its old place in the view: if it stood at 300 and now lies
            // at 1200, this item moves to -900. The upper bound of 0 keeps a gap from opening
            // before the first cell.
            setPos(std::min(0, int(anchorPos - anchorItem->pos().x())), y());
            scrollToItem(anchorItem, false, false);
        } else if (boundingRect().height() > sceneR.height()) {
            setPos(x(), std::min(0, int(anchorPos - anchorItem->pos().y())));
        } else {
            setPos(x(), 0);
        }
        // During a drag of the handle the same cell is held through all the layouts that follow.
        if (!resizing)
            anchorItem = nullptr;
    }
    if (!flatList->isEmpty())
        startThumbUpdateTimer();
}

// ---------------------------------------------------------------- pages

void BrowserItem::FillInVisiblePages()
{
    if (!scene())
        return;
    // The view's area in this item's own coordinates, in which pages are stored.
    const QRectF v = mapRectFromScene(sceneRectangle());
    for (int i = 0; i < pages.size(); ++i) {
        const PageInfo& p = pages[i];
        // A visible page filled earlier (it holds the selection or the
        // anchor) still counts for the range, so its neighbours fill too.
        bool touches;
        double start;
        if (stripMode) {
            touches =
                (p.left >= v.x() && p.left <= v.x() + v.width()) || (p.right >= v.x() && p.right <= v.x() + v.width());
            start = p.left;
            // Pages lie in order, so the first unfilled one beyond the view ends the search. A
            // filled one there, which may hold the selection, is passed over.
            if (start > v.x() + v.width() && p.needsFill)
                break;
        } else {
            touches = (p.top >= v.y() && p.top <= v.y() + v.height()) ||
                      (p.top + pageExtent >= v.y() && p.top + pageExtent <= v.y() + v.height());
            start = p.top;
            if (start > v.y() + v.height() && p.needsFill)
                break;
        }
        if (touches) {
            // The range grows over several calls until updateAlmostVisibleThumbnails or a new
            // layout resets it, so it covers all pages seen during one scroll.
            if (firstVisiblePage == -1 || firstVisiblePage > i)
                firstVisiblePage = i;
            if (lastVisiblePage == -1 || lastVisiblePage < i)
                lastVisiblePage = i;
            FillPage(i);
        }
    }
    // Neighbouring pages are filled too, so that a short scroll meets cells that already exist.
    if (firstVisiblePage != -1 && firstVisiblePage > 1)
        FillPage(firstVisiblePage - 1);
    if (lastVisiblePage != -1 && lastVisiblePage + 1 < pages.size())
        FillPage(lastVisiblePage + 1);
}

// Creates or revives the cells and labels of page n and enters them in items. It repeats the
// placement of recalculateLayout from the page's stored start. A page number out of range or a
// page already filled is ignored, so callers need not check.
void BrowserItem::FillPage(int n)
{
    if (n < 0 || n >= pages.size() || !pages[n].needsFill)
        return;
    const PageInfo page = pages[n];
    const int end = n + 1 < pages.size() ? pages[n + 1].firstIndex : flatList->size();
    double y = page.top;
    // In the strip the count goes on from the images before this page: the cell numbered 40 stands
    // at 40 times strip height plus spacing. In the grid a page starts at column 0.
    int j = stripMode ? page.firstThumbIndex : 0;
    const int c = stripMode ? stripHeight : cellSize;
    // Images that come before any folder on the page are tagged with this hidden item.
    FolderItem* folderContext = rootFolderItem;
    for (int k = page.firstIndex; k < end && k < flatList->size(); ++k) {
        const MediaItemPtr& e = flatList->at(k);
        if (e->IsCollection()) {
            FolderItem* label = foldersById.value(e->id);
            if (!label) {
                label = new FolderItem(e, this);
                foldersById.insert(e->id, label);
            }
            folderContext = label;
            if (stripMode) {
                label->hide();
                continue;
            }
            label->show();
            if (j != 0)
                y = int(y + c + spacing);
            label->setPos(0, y);
            label->setData(kIndexKey, k);
            // Labels share the array with the cells; thumbnailAt returns null for them, and the
            // loops over images step past.
            items[k] = label;
            j = 0;
            y = int(y + spacing + kFolderRow);
            continue;
        }
        BrowserImageItem* t = thumbnailsById.value(e->id);
        // A cell is reused only for the same media object under the same folder item. It then
        // keeps its picture and its selected state.
        if (t && t->media == e && tagPointer(t->data(kFolderKey)) == folderContext) {
            t->show();
            t->setCellSize(QSize(c, c));
        } else {
            t = new BrowserImageItem(e, this);
            t->setCellSize(QSize(c, c));
            t->setData(kFolderKey, pointerTag(folderContext));
            t->setToolTip(e->displayName);
            thumbnailsById.insert(e->id, t);
            // Membership here is what proves to deliver that a tag still names an existing cell.
            liveThumbnails.insert(t);
        }
        t->setData(kIndexKey, k);
        items[k] = t;
        if (stripMode) {
            t->setPos(j * (stripHeight + spacing), page.top);
            j += 1;
        } else {
            t->setPos(j * (cellSize + spacing), y);
            j += 1;
            if (j >= columns) {
                j = 0;
                y = int(y + cellSize + spacing);
            }
        }
    }
    pages[n].needsFill = false;
}

// ---------------------------------------------------------------- thumbnails

void BrowserItem::startThumbUpdateTimer()
{
    // Each scroll restarts the clock but not the timer, which goes on ticking until 50 ms have
    // passed without movement.
    lastScrollTime.start();
    if (!thumbUpdateTimer.isActive())
        thumbUpdateTimer.start(kSettleMs);
}

// Runs at each tick. Requests still open are cancelled first, even while scrolling goes on; their
// cells keep needsThumbnail, so they are asked for again if still wanted. Once the view has
// rested, the timer stops, far pictures are dropped, and requests go out for the visible cells
// before those of the neighbouring pages. In a plugin session nothing is requested.
void BrowserItem::updateVisibleThumbnails()
{
    MainScene* s = mainScene();
    if (!s || !s->view())
        return;
    if (BrowserHost::hostKind() == IHostAdapter::PluginSession)
        return;
    server->requestServer()->CancelRequests(this);
    if (lastScrollTime.isValid() && lastScrollTime.elapsed() < kSettleMs)
        return;
    thumbUpdateTimer.stop();
    MainView* v = s->view();
    const QRectF visible = v->mapToScene(QRect(0, 0, v->viewport()->width(), v->viewport()->height())).boundingRect();
    const QList<QGraphicsItem*> inView = s->items(visible, Qt::IntersectsItemShape, Qt::AscendingOrder);
    releaseFarThumbnails();
    requestThumbnail(inView, false);
    updateAlmostVisibleThumbnails();
}

void BrowserItem::updateAlmostVisibleThumbnails()
{
    if (lastScrollTime.isValid() && lastScrollTime.elapsed() < kSettleMs)
        return;
    MainScene* s = mainScene();
    QList<QGraphicsItem*> list;
    auto addPage = [&](const PageInfo& p) {
        QRectF r = stripMode ? QRectF(p.left, 0, p.right - p.left, visibleStripHeight())
                             : QRectF(0, p.top, sceneRectangle().width(), p.bottom - p.top);
        list += s->items(mapRectToScene(r), Qt::IntersectsItemShape, Qt::AscendingOrder);
    };
    if (s) {
        if (firstVisiblePage != -1 && firstVisiblePage > 0)
            addPage(pages[firstVisiblePage - 1]);
        if (lastVisiblePage != -1 && lastVisiblePage + 1 < pages.size())
            addPage(pages[lastVisiblePage + 1]);
    }
    requestThumbnail(list, false);
    // The pages seen so far are dealt with; the next scroll collects its own range.
    firstVisiblePage = lastVisiblePage = -1;
}

// Finds the pages that overlap the view, widened by kKeptPages at each end. The bounds may fall
// below 0 or beyond the last page, so use them for comparison and not as indexes. False means that
// no page overlaps the view or there is no scene.
bool BrowserItem::keptPageRange(int& low, int& high) const
{
    low = high = -1;
    if (pages.isEmpty() || !scene())
        return false;
    const QRectF v = mapRectFromScene(sceneRectangle());
    const double viewStart = stripMode ? v.left() : v.top();
    const double viewEnd = stripMode ? v.right() : v.bottom();
    for (int i = 0; i < pages.size(); ++i) {
        const double start = stripMode ? pages[i].left : pages[i].top;
        // The last page has no successor and counts as endless.
        const double end = i + 1 < pages.size() ? (stripMode ? pages[i + 1].left : pages[i + 1].top) : 1e12;
        if (end > viewStart && start < viewEnd) {
            if (low == -1)
                low = i;
            high = i;
        }
    }
    if (low == -1)
        return false;
    low -= kKeptPages;
    high += kKeptPages;
    return true;
}

// Decides whether a cell may hold a picture. The current image may at any distance, a hidden cell
// may not, and when no page range is known the answer is yes.
bool BrowserItem::isNearView(BrowserImageItem* t) const
{
    if (t == currentImage())
        return true;
    if (!t->isVisible())
        return false;
    int low, high;
    if (!keptPageRange(low, high))
        return true;
    const int index = indexOf(t);
    int page = 0;
    // Finds the last page that starts at or before the cell: with pages starting at 0, 40 and 90,
    // index 50 is on page 1.
    while (page + 1 < pages.size() && pages[page + 1].firstIndex <= index)
        ++page;
    return page >= low && page <= high;
}

void BrowserItem::releaseFarThumbnails()
{
    // Pictures of cells more than kKeptPages pages away from the view go
    // back to the shared placeholder and are asked for again when they come
    // near; the cells themselves stay.
    int low, high;
    if (!keptPageRange(low, high))
        return;
    BrowserImageItem* current = currentImage();
    for (int i = 0; i < pages.size(); ++i) {
        if (i >= low && i <= high)
            continue;
        const int end = i + 1 < pages.size() ? pages[i + 1].firstIndex : items.size();
        for (int k = pages[i].firstIndex; k < end; ++k) {
            // An entry of an unfilled page is null and the cast passes it through, so such pages
            // need no test of their own.
            auto* t = dynamic_cast<BrowserImageItem*>(items[k]);
            if (t && t->hasRenderedThumbnail() && t != current) {
                server->requestServer()->CancelRequest(this, pointerTag(t));
                t->releaseThumbnail();
            }
        }
    }
    // Cells parked by the last layout (on no page now) hold nothing either.
    for (BrowserImageItem* t : liveThumbnails)
        if (!t->isVisible() && t->hasRenderedThumbnail() && t != current)
            t->releaseThumbnail();
}

int BrowserItem::renderedThumbnailCount() const
{
    int n = 0;
    for (BrowserImageItem* t : liveThumbnails)
        n += t->hasRenderedThumbnail() ? 1 : 0;
    return n;
}

// Posts a request for each existing cell in the list that still needs a picture, or for all of
// them with force. Other items that a search of the scene returned are skipped.
void BrowserItem::requestThumbnail(const QList<QGraphicsItem*>& list, bool force)
{
    const double dpr = BrowserHost::devicePixelRatio();
    for (QGraphicsItem* it : list) {
        auto* t = dynamic_cast<BrowserImageItem*>(it);
        if (!t || !liveThumbnails.contains(t) || (!t->needsThumbnail && !force))
            continue;
        // The image's size limits the cell once, at its first request; after that setCellSize
        // applies the limit itself.
        if (!t->sizeClamped && t->media) {
            const auto s = t->media->GetImageSize();
            t->thumbWidth = std::min(t->thumbWidth, s.first);
            t->thumbHeight = std::min(t->thumbHeight, s.second);
            t->sizeClamped = true;
        }
        postThumbnailRequest(t, dpr);
    }
}

// Receives a rendered picture; the tag is the address of the cell that asked. The address is
// looked up in liveThumbnails before it is used, since the cell may have been deleted meanwhile.
// Results for far cells, empty results and pictures of an outdated size are dropped.
void BrowserItem::deliver(QVariant result, QVariant tag)
{
    auto* item = static_cast<BrowserImageItem*>(tagPointer(tag));
    // A cell removed since its request is gone: its address may even name a
    // new cell, so only live cells whose request matches are written.
    if (!item || !liveThumbnails.contains(item))
        return;
    // The view moved on while it rendered: keep nothing far away.
    if (!isNearView(item))
        return;
    std::shared_ptr<VxImageBuffer> buffer = resultBuffer(result);
    if (!buffer)
        return;
    std::shared_ptr<QImage> image = imageBufferToQImage(buffer);
    if (!image || image->isNull())
        return;
    const double dpr = BrowserHost::devicePixelRatio();
    // One equal side is enough, because a picture keeps its proportions: an area of 188 by 188
    // takes a picture of 188 by 125. After a resize neither side matches and the late result is
    // refused.
    const bool matches =
        float(item->thumbWidth) * dpr == image->width() || float(item->thumbHeight) * dpr == image->height();
    if (!matches) {
        // An image too small for its cell was requested at its own size, so exactly that size is
        // accepted as well.
        if (item->fitsImage())
            return;
        const auto s = item->media->GetImageSize();
        if (image->width() != s.first || image->height() != s.second)
            return;
    }
    QPixmap pixmap = QPixmap::fromImage(*image);
    pixmap.setDevicePixelRatio(dpr);
    item->setThumbnail(pixmap);
    const auto s = item->media->GetImageSize();
    item->setToolTip(QStringLiteral("%1\n%2x%3").arg(item->media->displayName).arg(s.first).arg(s.second));
    if (item == currentImage())
        if (MainScene* sc = mainScene())
            sc->renderedImageArrived(this);
}

// Cancels the running request and notes the cell. A new request goes out only with
// rerenderThumbnails, so several changes can be gathered first.
void BrowserItem::invalidateThumbnail(BrowserImageItem* item)
{
    server->requestServer()->CancelRequest(this, pointerTag(item));
    pendingThumbnails.insert(item);
}

// Each selected image gets a parameter object of its own, so a later edit of one does not reach
// the others. A null p gives default parameters.
void BrowserItem::applyParamsToSelection(MediaParamsPtr p)
{
    IBrowserWindow* window = BrowserHost::window();
    for (BrowserImageItem* t : selection) {
        MediaParams copied;
        if (window && p)
            window->copyParameters(*p, copied);
        else if (p)
            copied = *p;
        t->media->SetParams(std::make_shared<MediaParams>(copied));
        invalidateThumbnail(t);
    }
}

// The old pictures stay on show; the next thumbnail update asks for new ones.
void BrowserItem::markAllThumbnailsStale()
{
    for (BrowserImageItem* t : liveThumbnails)
        t->needsThumbnail = true;
}

void BrowserItem::rerenderThumbnails()
{
    if (BrowserHost::hostKind() == IHostAdapter::PluginSession)
        return;
    const double dpr = BrowserHost::devicePixelRatio();
    // A copy, so the loop does not depend on the set staying unchanged.
    const QSet<BrowserImageItem*> copy = pendingThumbnails;
    for (BrowserImageItem* t : copy) {
        if (!liveThumbnails.contains(t))
            continue;
        // A far cell (a paste onto thousands of selected images) is asked
        // for when it comes near, so its picture never piles up meanwhile.
        if (!isNearView(t)) {
            if (t->hasRenderedThumbnail())
                t->releaseThumbnail();
            t->needsThumbnail = true;
            continue;
        }
        postThumbnailRequest(t, dpr);
    }
    pendingThumbnails.clear();
}

// ---------------------------------------------------------------- selection

int BrowserItem::indexOf(const QGraphicsItem* item) const
{
    // FillPage stores the index when it places a cell, so it is valid for cells on filled pages.
    // Null gives -1.
    return item ? item->data(kIndexKey).toInt() : -1;
}

BrowserImageItem* BrowserItem::thumbnailAt(int index) const
{
    if (index < 0 || index >= items.size())
        return nullptr;
    return dynamic_cast<BrowserImageItem*>(items[index]);
}

BrowserImageItem* BrowserItem::thumbnailFor(const MediaItemPtr& media) const
{
    BrowserImageItem* t = media ? thumbnailsById.value(media->id) : nullptr;
    // Both the id and the object must match; a cell left from another object with the same id is
    // not returned.
    return t && t->media == media ? t : nullptr;
}

// The image the rest of the program works on: the master if there is one, else the single selected
// cell. Several selected cells without a master give null.
BrowserImageItem* BrowserItem::currentImage() const
{
    if (selection.isEmpty())
        return nullptr;
    if (master)
        return master;
    return selection.size() == 1 ? selection.first() : nullptr;
}

BrowserImageItem* BrowserItem::lowestSelectedItem() const
{
    BrowserImageItem* best = nullptr;
    for (BrowserImageItem* t : selection)
        if (!best || indexOf(t) < indexOf(best))
            best = t;
    return best;
}

BrowserImageItem* BrowserItem::highestSelectedItem() const
{
    BrowserImageItem* best = nullptr;
    for (BrowserImageItem* t : selection)
        if (!best || indexOf(t) > indexOf(best))
            best = t;
    return best;
}

BrowserImageItem* BrowserItem::nextImageAfterSelection() const
{
    BrowserImageItem* h = highestSelectedItem();
    if (!h)
        return nullptr;
    for (int k = indexOf(h) + 1; k < items.size(); ++k)
        if (BrowserImageItem* t = thumbnailAt(k))
            return t;
    return nullptr;
}

BrowserImageItem* BrowserItem::lastImageItem() const
{
    for (int k = items.size() - 1; k >= 0; --k)
        if (BrowserImageItem* t = thumbnailAt(k))
            return t;
    return nullptr;
}

MediaListPtr BrowserItem::selectedMediaList() const
{
    auto list = std::make_shared<MediaList>();
    for (BrowserImageItem* t : selection)
        list->append(t->media);
    return list;
}

// Turning a master on announces the member master and not the argument, so set master before the
// call. The signal goes out only for image items; turning a master off is silent.
void BrowserItem::markMaster(BrowserImageItem* item, bool on)
{
    if (!item)
        return;
    item->isMaster = on;
    item->update();
    if (on && std::dynamic_pointer_cast<ImageMediaItem>(item->media))
        emit currentImageChanged(master);
}

// Deselects all cells except those listed, and drops the master unless it is among them. Callers
// that select something right afterwards pass false, so listeners hear of one change instead of
// two.
void BrowserItem::clearSelection(bool emitSignal, QList<BrowserImageItem*> except)
{
    BrowserImageItem* old = currentImage();
    QList<BrowserImageItem*> kept;
    for (BrowserImageItem* t : selection) {
        if (except.contains(t)) {
            kept.append(t);
        } else {
            t->selected = false;
            t->update();
        }
    }
    selection = kept;
    if (master && !except.contains(master)) {
        markMaster(master, false);
        master = nullptr;
    }
    if (emitSignal) {
        BrowserImageItem* now = currentImage();
        // An unchanged current image is not announced again, but an empty selection is, even if it
        // was empty before.
        if (!(now == old && now))
            emit currentImageChanged(now);
    }
}

void BrowserItem::addToSelection(BrowserImageItem* item)
{
    if (!item || selection.contains(item))
        return;
    if (selection.size() == 1) {
        // A second cell turns the first into the master. It was the current image already, so the
        // signal that markMaster would send is held back.
        master = selection.first();
        blockSignals(true);
        markMaster(master, true);
        blockSignals(false);
    }
    item->selected = true;
    item->update();
    selection.append(item);
    if (selection.size() == 1)
        emit currentImageChanged(currentImage());
}

// With A as master of A, B and C, removing A hands the role to B, and markMaster announces it.
// With only A and B, removing A leaves B without a master, and the last line announces B. Removing
// B instead leaves A current, and nothing is sent.
void BrowserItem::removeFromSelection(BrowserImageItem* item)
{
    BrowserImageItem* oldMaster = master;
    item->selected = false;
    item->update();
    selection.removeAll(item);
    // Remembers that markMaster has already sent the change, so it is not sent twice.
    bool signalled = false;
    if (item == master) {
        markMaster(item, false);
        if (selection.size() >= 2 && !removingSelection) {
            master = selection.first();
            markMaster(master, true);
            signalled = true;
        } else {
            master = nullptr;
        }
    }
    if (selection.size() < 2) {
        if (!removingSelection && master) {
            markMaster(master, false);
            master = nullptr;
        }
        if (selection.isEmpty()) {
            emit currentImageChanged(nullptr);
            return;
        }
    }
    if (!removingSelection && !signalled && currentImage() != oldMaster)
        emit currentImageChanged(currentImage());
}

void BrowserItem::makeSelected(BrowserImageItem* item)
{
    clearSelection(false);
    item->selected = true;
    item->update();
    selection.append(item);
    emit currentImageChanged(currentImage());
}

void BrowserItem::selectFirstImage()
{
    if (items.isEmpty()) {
        emit currentImageChanged(currentImage());
        return;
    }
    // Page 0 may still be unfilled if the view stands further on.
    if (!items[0])
        FillPage(0);
    if (BrowserImageItem* t = thumbnailAt(0))
        makeSelected(t);
}

// Makes the cells between anchor and target the selection, with anchor as master. The two ends are
// left untouched if already selected, so they do not drop out in between.
void BrowserItem::selectRange(BrowserImageItem* anchor, BrowserImageItem* target)
{
    // The selection changes under the pointer, so the next scrollToItem is skipped and the view
    // stays still.
    suppressNextScroll = true;
    const int low = std::min(indexOf(anchor), indexOf(target));
    const int high = std::max(indexOf(anchor), indexOf(target));
    QList<BrowserImageItem*> kept;
    if (anchor->selected)
        kept.append(anchor);
    if (target->selected)
        kept.append(target);
    clearSelection(false, kept);
    for (int k = low; k <= high; ++k) {
        BrowserImageItem* t = thumbnailAt(k);
        if (t && !kept.contains(t))
            addToSelection(t);
    }
    // addToSelection may have made another cell the master. The change is announced only when it
    // replaces one; without a previous master the signals are blocked.
    if (master != anchor) {
        const bool hadMaster = master != nullptr;
        if (master)
            markMaster(master, false);
        master = anchor;
        if (!hadMaster)
            blockSignals(true);
        markMaster(anchor, true);
        if (!hadMaster)
            blockSignals(false);
    }
}

void BrowserItem::deselectRange(BrowserImageItem* from, BrowserImageItem* to)
{
    const int low = std::min(indexOf(from), indexOf(to));
    const int high = std::max(indexOf(from), indexOf(to));
    for (int k = low; k <= high; ++k)
        if (BrowserImageItem* t = thumbnailAt(k))
            if (t->selected)
                removeFromSelection(t);
    if (selection.size() >= 2 && !master) {
        master = highestSelectedItem();
        markMaster(master, true);
    }
}

void BrowserItem::selectAll()
{
    // Images on unfilled pages have no cell yet and could not be selected, so every page is filled
    // first.
    for (int i = 0; i < pages.size(); ++i)
        FillPage(i);
    for (int k = 0; k < items.size(); ++k)
        if (BrowserImageItem* t = thumbnailAt(k))
            addToSelection(t);
}

void BrowserItem::deselectAllButMaster()
{
    if (selection.size() < 2)
        return;
    const QList<BrowserImageItem*> copy = selection;
    for (BrowserImageItem* t : copy)
        if (t != master || !master)
            removeFromSelection(t);
}

// Removes the selected images from the browser and from the database. While removingSelection is
// set, no cell inherits the master role, so listeners hear once, with null, when the last one is
// gone.
void BrowserItem::removeSelected()
{
    removingSelection = true;
    const QList<BrowserImageItem*> copy = selection;
    for (BrowserImageItem* t : copy) {
        removeFromSelection(t);
        // The tag is the cell's address, so the request must be cancelled before the cell is
        // deleted.
        server->requestServer()->CancelRequest(this, pointerTag(t));
        // Holds the media object beyond the cell's deletion, for RemoveItem below.
        MediaItemPtr media = t->media;
        if (thumbnailsById.contains(media->id)) {
            t->setParentItem(nullptr);
            thumbnailsById.remove(media->id);
            pendingThumbnails.remove(t);
            liveThumbnails.remove(t);
            const int k = indexOf(t);
            if (k >= 0 && k < items.size() && items[k] == t)
                items[k] = nullptr;
            if (scene())
                scene()->removeItem(t);
            delete t;
        }
        if (anchorItem == t)
            anchorItem = nullptr;
        DBManager::instance()->RemoveItem(media);
    }
    selection.clear();
    master = nullptr;
    removingSelection = false;
    if (MainScene* s = mainScene())
        s->layoutScene();
}

void BrowserItem::setParamsToSelectedItems(MediaParamsPtr p)
{
    for (BrowserImageItem* t : selection) {
        // All selected images are handed the same object, where applyParamsToSelection makes a
        // copy for each.
        t->media->SetParams(p);
        server->requestServer()->CancelRequest(this, pointerTag(t));
        pendingThumbnails.insert(t);
    }
}

// ---------------------------------------------------------------- navigation

void BrowserItem::navigateTo(BrowserImageItem* target)
{
    if (!target)
        return;
    if (shiftHeld()) {
        BrowserImageItem* anchor = master ? master : (selection.isEmpty() ? nullptr : selection.first());
        if (anchor) {
            selectRange(anchor, target);
            return;
        }
    }
    clearSelection(false);
    target->selected = true;
    target->update();
    selection.append(target);
    emit currentImageChanged(currentImage());
    scrollToItem(target, true, true);
}

// The thumbnail one step from the selection's end in the direction of the
// step (+1 forward, -1 back), in the same column or simply the next one; with
// nothing selected, the last thumbnail going forward and the first going back.
BrowserImageItem* BrowserItem::neighbourOfSelection(int step, bool inColumn) const
{
    if (selection.isEmpty())
        return step > 0 ? lastImageItem() : firstImageItem();
    // Starts from the selection's end in the direction of the step, so a step leads out of the
    // selection.
    BrowserImageItem* from = selectionEnd(step);
    for (int k = indexOf(from) + step; k >= 0 && k < items.size(); k += step) {
        BrowserImageItem* t = thumbnailAt(k);
        if (t && (!inColumn || sameColumn(t, from)))
            return t;
    }
    return nullptr;
}

// An exact comparison works because FillPage computes x in the same way for each row. In the strip
// each cell has an x of its own, so a step along the column finds nothing there.
bool BrowserItem::sameColumn(BrowserImageItem* a, BrowserImageItem* b) const
{
    return a->pos().x() == b->pos().x();
}

BrowserImageItem* BrowserItem::selectionEnd(int step) const
{
    return step > 0 ? highestSelectedItem() : lowestSelectedItem();
}

BrowserImageItem* BrowserItem::firstImageItem() const
{
    for (int k = 0; k < items.size(); ++k)
        if (BrowserImageItem* t = thumbnailAt(k))
            return t;
    return nullptr;
}

// With 3 to 5 selected and 3 as master, shift and a step back remove 5. Shift and a step forward
// find the master at the far end, fall through and extend the range to 6.
void BrowserItem::stepAlongRow(int step)
{
    if (resizing)
        return;
    const bool shift = shiftHeld();
    // Shift towards the master shrinks the range from its far end.
    if (shift && master && selectionEnd(-step) != master) {
        removeFromSelection(selectionEnd(-step));
        return;
    }
    // Without shift in a multiple selection the master moves on to the
    // nearest selected thumbnail, wrapping round to the far end.
    if (master && !shift) {
        // With 2, 5 and 9 selected and 5 as master, a step forward leads to 9 and the following
        // one back to 2. The selection itself stays as it is.
        const int from = indexOf(master);
        BrowserImageItem* next = nullptr;
        for (BrowserImageItem* t : selection) {
            const int distance = (indexOf(t) - from) * step;
            if (distance > 0 && (!next || distance < (indexOf(next) - from) * step))
                next = t;
        }
        if (!next)
            next = selectionEnd(-step);
        markMaster(master, false);
        master = next;
        markMaster(next, true);
        return;
    }
    navigateTo(neighbourOfSelection(step, false));
}

void BrowserItem::stepAlongColumn(int step)
{
    if (resizing)
        return;
    // Shift towards the master gives back the far end's thumbnails up to the
    // master or the next one in the far end's column.
    if (shiftHeld() && master) {
        // In a grid of four columns with 1 to 9 selected and 1 as master, a step up starts at 9
        // and passes 8, 7 and 6. It stops at 5, which shares the column of 9; cells 6 to 9 are
        // given back and 1 to 5 stay.
        BrowserImageItem* farEnd = selectionEnd(-step);
        if (farEnd && farEnd != master) {
            BrowserImageItem* last = farEnd;
            for (int k = indexOf(farEnd) + step; k >= 0 && k < items.size(); k += step) {
                BrowserImageItem* t = thumbnailAt(k);
                if (!t)
                    continue;
                if (t == master || sameColumn(t, farEnd))
                    break;
                last = t;
            }
            deselectRange(farEnd, last);
            return;
        }
    }
    navigateTo(neighbourOfSelection(step, true));
}

void BrowserItem::nextImage()
{
    stepAlongRow(+1);
}

void BrowserItem::previousImage()
{
    stepAlongRow(-1);
}

void BrowserItem::upImage()
{
    stepAlongColumn(-1);
}

void BrowserItem::downImage()
{
    stepAlongColumn(+1);
}

// Asks for the cell's picture at the cell's size in device pixels, or at
// the image's own size when the image is smaller than the cell.
void BrowserItem::postThumbnailRequest(BrowserImageItem* t, double dpr)
{
    int width = int(t->thumbWidth * dpr);
    int height = int(t->thumbHeight * dpr);
    if (t->media && !t->fitsImage()) {
        const auto s = t->media->GetImageSize();
        width = s.first;
        height = s.second;
    }
    // Nothing can be rendered at a size of 0, so no request is posted.
    if (width <= 0 || height <= 0)
        return;
    MediaCacheRequest request(width, height, IntRect(0, 0, width, height), true, MediaCacheRequest::FilmStrip, true);
    server->AddRequest(t->media, request, this, pointerTag(t));
}

// Scrolls by moving this item under a fixed view. In the strip, whole demands that the full width
// of the cell be visible; without it, a cell that shows in part is left where it is. The grid
// tests the full height in both cases.
void BrowserItem::scrollToItem(BrowserImageItem* item, bool animate, bool whole)
{
    if (!item)
        return;
    if (suppressNextScroll) {
        // The wish to stand still holds for one call.
        suppressNextScroll = false;
        return;
    }
    MainScene* s = mainScene();
    if (!s || !s->view())
        return;
    MainView* v = s->view();
    QPointF newPos = pos();
    const QRect itemRect = v->mapFromScene(mapRectToScene(item->boundingRect().translated(item->pos()))).boundingRect();
    const QRect viewport(0, 0, v->viewport()->width(), v->viewport()->height());
    const double sc = scale();
    if (stripMode) {
        const bool move = whole ? !(viewport.contains(itemRect.topLeft()) && viewport.contains(itemRect.topRight()))
                                : !viewport.intersects(itemRect);
        if (move)
            newPos.setX(newPos.x() + ((viewport.width() - 1) / 2 - itemRect.left()) * sc);
    } else {
        if (!(viewport.contains(itemRect.topLeft()) && viewport.contains(itemRect.bottomLeft())))
            newPos.setY(newPos.y() + ((viewport.height() - 1) / 2 - itemRect.top()) * sc);
    }
    // No gap before the first or after the last thumbnail.
    const QPointF delta = newPos - pos();
    // Where the first and last corner would stand after the move. If the start came to 300, those
    // 300 are taken back; if the end fell short of the view's edge, the item is moved on to meet
    // it.
    const QPoint start = v->mapFromScene(mapToScene(QPointF(0, 0)) + delta);
    const QPoint endCorner = v->mapFromScene(mapToScene(boundingRect().bottomRight()) + delta);
    if (stripMode) {
        if (start.x() > 0)
            newPos.setX(newPos.x() - start.x() * sc);
        else if (start.x() < 0 && viewport.width() > endCorner.x())
            newPos.setX(newPos.x() + (viewport.width() - endCorner.x()) * sc);
    } else {
        if (start.y() > 0)
            newPos.setY(newPos.y() - start.y() * sc);
        else if (start.y() < 0 && viewport.height() > endCorner.y())
            newPos.setY(newPos.y() + (viewport.height() - endCorner.y()) * sc);
    }
    if (newPos == pos())
        return;
    if (animate) {
        auto* animation = new QPropertyAnimation(this, "pos", this);
        animation->setStartValue(pos());
        animation->setEndValue(newPos);
        // Pictures are requested once the movement has ended; pages are filled on the way by
        // itemChange.
        connect(animation, &QPropertyAnimation::finished, this, &BrowserItem::startThumbUpdateTimer);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setPos(newPos);
        startThumbUpdateTimer();
    }
}

void BrowserItem::filmStripScrollChanged(int val)
{
    // The move reaches itemChange, which sets the bar to the same value with its signals blocked,
    // so the two do not call each other in turn.
    setPos(-val, y());
    startThumbUpdateTimer();
}

QVariant BrowserItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // All scrolling, be it by bar, animation or layout, arrives here as a change of position and
    // fills the pages that come into view.
    if (change == ItemScenePositionHasChanged) {
        FillInVisiblePages();
        if (stripMode) {
            const QSignalBlocker blocker(scrollBar);
            scrollBar->setValue(int(-x()));
            // The handle is a child and would scroll along; at x = -400 it is put at 400 and so
            // stays at the view's left edge.
            resizeHandle->setPos(-x(), 0);
        } else if (MainScene* s = mainScene()) {
            s->verticalScrollChangedFromBrowser(int(y()));
        }
    } else if (change == ItemSceneHasChanged && scene() && !autoHideButton) {
        autoHideButton = new AutoHideButton();
        updateDockIcon();
        autoHideButton->setMinimumHeight(kButtonHeight);
        autoHideButton->setMaximumHeight(kButtonHeight);
        autoHideButton->setStyleSheet(QStringLiteral("QToolButton{background-color:rgba(0, 0, 0, 255)}"));
        autoHideButton->setAutoRaise(true);
        autoHideButton->setAttribute(Qt::WA_MouseTracking);
        autoHideButton->hide();
        connect(autoHideButton, &QToolButton::pressed, this, &BrowserItem::toggleDock);
        connect(autoHideButton, &AutoHideButton::mouseEvent, this, &BrowserItem::showStrip);
        connect(autoHideButton, &AutoHideButton::crossed, this, &BrowserItem::mouseCrossed);
        resizeHandle->installSceneEventFilter(this);
    }
    return QGraphicsObject::itemChange(change, value);
}

// ---------------------------------------------------------------- docking

void BrowserItem::updateDockIcon()
{
    if (!autoHideButton)
        return;
    // The product's arrows, brighter under the pointer: down folds a docked
    // strip away, up brings an undocked one back.
    QIcon icon;
    icon.addPixmap(QPixmap(docked ? QStringLiteral(":/icons/D-Arrow-Side-Passive")
                                  : QStringLiteral(":/icons/U-Arrow-Side-Passive")),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(
        QPixmap(docked ? QStringLiteral(":/icons/D-Arrow-Side-Hover") : QStringLiteral(":/icons/U-Arrow-Side-Hover")),
        QIcon::Active, QIcon::Off);
    autoHideButton->setIcon(icon);
}

void BrowserItem::startDockAnimation(float to, int duration)
{
    auto* animation = new QPropertyAnimation(this, "docking", this);
    // Starts from the present value, so a change of direction halfway does not make the strip
    // jump.
    animation->setStartValue(docking);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BrowserItem::toggleDock()
{
    anchorItem = nullptr;
    prepareGeometryChange();
    docked = !docked;
    startDockAnimation(docked ? 0.0f : 1.0f, 150);
    update();
    if (!docked)
        crossed = false;
    updateDockIcon();
    QSettings settings;
    filterDialogSettings(settings).setValue(QStringLiteral("FilmStripDocked"), docked);
}

void BrowserItem::showStrip()
{
    // Only a fully folded strip slides up. Later moves just renew lastActivity, which keeps
    // onTimeOut from folding it.
    if (crossed && !docked && docking == 1.0f) {
        startDockAnimation(0.0f, 50);
        autoHideTimer.start();
    }
    lastActivity.start();
}

void BrowserItem::hideStrip()
{
    if (docked)
        return;
    startDockAnimation(1.0f, 50);
    if (MainScene* s = mainScene())
        s->layoutScene();
}

// Runs every 100 ms while a strip is shown for the moment, and folds it once the pointer has been
// away for more than a second. The pointer's position is asked for at each tick, so no leave event
// is needed. If the strip has been docked meanwhile, only the timer stops.
void BrowserItem::onTimeOut()
{
    if (!stripMode) {
        autoHideTimer.stop();
        return;
    }
    MainScene* s = mainScene();
    if (!s || !s->view())
        return;
    const QPoint viewPoint = s->view()->mapFromGlobal(QCursor::pos());
    if (boundingRect().contains(mapFromScene(QPointF(viewPoint))) && sceneRectangle().contains(QPointF(viewPoint)))
        lastActivity.start();
    if (lastActivity.isValid() && lastActivity.elapsed() <= 1000)
        return;
    if (!docked) {
        startDockAnimation(1.0f, 50);
        s->layoutScene();
    }
    autoHideTimer.stop();
}

QRectF BrowserItem::resizeHandleSceneRect() const
{
    if (!resizeHandle->isVisible())
        return QRectF();
    return resizeHandle->mapRectToScene(resizeHandle->boundingRect());
}

// Handles dragging of the resize handle: press remembers the start, move lays the scene out at the
// new height, release stores it. Returning true keeps the event from the handle itself; other
// events pass on to it.
bool BrowserItem::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (watched != resizeHandle)
        return false;
    auto* mouse = dynamic_cast<QGraphicsSceneMouseEvent*>(event);
    if (!mouse)
        return false;
    const QRectF sceneR = sceneRectangle();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        resizing = true;
        resizeStartHeight = stripHeight;
        resizePressPos = mouse->scenePos();
        anchorItem = nullptr;
        anchorPos = 0;
        // Only a strip wider than the view can shift as its cells change width. The cell under the
        // pointer is then held at its place through each layout.
        if (double(imageCount) * stripHeight > sceneR.width() && scene()) {
            for (QGraphicsItem* it : scene()->items(QRectF(resizePressPos.x(), resizePressPos.y(), 6, stripHeight),
                                                    Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
                auto* t = dynamic_cast<BrowserImageItem*>(it);
                if (t && t->parentItem() == this) {
                    anchorItem = t;
                    anchorPos = t->scenePos().x();
                    break;
                }
            }
        }
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        if (!resizing)
            return false;
        // Dragging up makes the strip higher: from 100, a move from y 500 to 460 gives 140.
        int h = int(resizeStartHeight + resizePressPos.y() - mouse->scenePos().y());
        // The same limits as in clampStripHeight, applied before the comparison, so a drag beyond
        // them causes no further layouts.
        if (sceneR.height() >= 100) {
            h = std::min(h, int(0.5 * sceneR.height()));
            h = std::max(h, minStripHeight);
        }
        if (h != stripHeight) {
            stripHeight = h;
            if (MainScene* s = mainScene())
                s->layoutScene();
        }
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
        if (mouse->button() == Qt::LeftButton) {
            QSettings settings;
            // Written on release, so the moves in between do not touch the settings.
            filterDialogSettings(settings).setValue(QStringLiteral("FilmStripHeight"), stripHeight);
            countUiUsage(QStringLiteral("FilmStripResized"));
            resizing = false;
            anchorItem = nullptr;
        }
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- mouse

void BrowserItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    MainScene* s = mainScene();
    const int state = s ? s->currentState() : -1;
    if (state == MainScene::Grid || state == MainScene::Preview) {
        BrowserImageItem* hit = nullptr;
        // Cells are looked for among the children by the pointer's position in the scene. Clicks
        // change the selection only in the grid and preview states.
        for (QGraphicsItem* child : childItems()) {
            auto* t = dynamic_cast<BrowserImageItem*>(child);
            if (t && t->isVisible() && t->boundingRect().contains(t->mapFromScene(event->scenePos()))) {
                hit = t;
                break;
            }
        }
        if (hit && event->button() == Qt::LeftButton) {
            const Qt::KeyboardModifiers mods = event->modifiers();
            if (mods == Qt::NoModifier) {
                // A plain click on a cell of a multiple selection keeps the selection and only
                // passes the master role to it.
                if (hit->selected && master) {
                    markMaster(master, false);
                    master = hit;
                    markMaster(hit, true);
                } else {
                    clearSelection(false);
                    hit->selected = true;
                    hit->update();
                    if (!selection.contains(hit))
                        selection.append(hit);
                    emit currentImageChanged(currentImage());
                }
            } else if (mods == Qt::ControlModifier) {
                if (hit->selected)
                    removeFromSelection(hit);
                else
                    addToSelection(hit);
            } else if (mods == Qt::ShiftModifier) {
                // Shift needs a cell to start from; with nothing selected the click has no effect
                // on the selection.
                BrowserImageItem* anchor = master ? master : (selection.isEmpty() ? nullptr : selection.first());
                if (anchor)
                    selectRange(anchor, hit);
            }
        }
    }
    QGraphicsObject::mousePressEvent(event);
}

void BrowserItem::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    if (stripMode && scrollBar->isVisible()) {
        // Small movements are added up: three of 20 reach 60 and move the strip by one cell, as
        // does a single one of 120. What exceeds 60 is dropped.
        wheelDelta += event->delta();
        if (std::abs(wheelDelta) >= 60) {
            scrollBar->setValue(scrollBar->value() + (wheelDelta > 0 ? -stripHeight : stripHeight));
            wheelDelta = 0;
        }
    }
    event->accept();
}
