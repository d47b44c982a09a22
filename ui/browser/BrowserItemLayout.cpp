// BrowserItem's layout: the cell size and columns of the grid or the one
// row of the strip, the pages the flat list is cut into, the cells made
// when a page comes into view, and the lookups from a cell to its place.

#include "ui/browser/BrowserItem.h"

#include "base/qt/FileNameCodec.h"
#include "ui/browser/BrowserItem_p.h"

#include "ui/browser/AutoHideButton.h"
#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/FolderItem.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"

#include <QScrollBar>

namespace {

// Height of a folder label's row. The layout pass and FillPage both advance by it and must agree,
// or cells would land outside the page they were counted for.
constexpr int kFolderRow = 30;

} // namespace

// The old pages are dropped because their edges were measured along the other axis. Until
// recalculateLayout() runs there are no pages to fill; setting the current mode again keeps them.
void BrowserItem::setStripMode(bool strip)
{
    if (strip == stripMode)
        return;
    pages.clear();
    firstVisiblePage = lastVisiblePage = -1;
    stripMode = strip;
}

void BrowserItem::setThumbSize(int size)
{
    // Clamping comes before the comparison, so asking for 500 while at 400 changes nothing and
    // starts no timer.
    size = qBound(kMinThumb, size, kMaxThumb);
    if (size == thumbSize)
        return;
    lastScrollTime.start();
    // A running timer is left alone, so a burst of size changes does not keep pushing its end
    // back; only lastScrollTime restarts with each change.
    if (!thumbUpdateTimer.isActive())
        thumbUpdateTimer.start(kSettleMs);
    thumbSize = size;
}

void BrowserItem::zoomInThumbnails()
{
    // The limits make zooming not quite reversible: 300 doubles to 600 and is held at 400, and
    // halving that gives 200, not 150.
    setThumbSize(int(thumbSize * 2.0));
}

void BrowserItem::zoomOutThumbnails()
{
    setThumbSize(int(thumbSize * 0.5));
}

// Widens the cells so that a whole number of them nearly fills the row. With 1000 pixels and a
// size of 150, six columns leave 100 over; each cell gains 16 and becomes 166, leaving 4. A
// remainder no larger than the column count is accepted, since it cannot give each column a
// further whole pixel.
void BrowserItem::computeCellSize()
{
    double scrollWidth = 0;
    if (MainScene* s = mainScene())
        scrollWidth = s->gridScrollBarWidth();
    const int W = int(sceneRectangle().width() - scrollWidth);
    // At least 1, because the loop divides by it and thumbSize starts at 0.
    cellSize = std::max(1, thumbSize);
    if (W <= 0) {
        // A minimised view lays out nothing useful; keep a valid cell.
        cellSize = qBound(kMinThumb, cellSize, kMaxThumb);
        return;
    }
    // Clamping can leave a large remainder, which takes another round. For 1000 pixels and a size
    // of 350, two columns would stretch to 500 and are held at 400; the next round sees the
    // maximum and switches to three columns of 333. The count limits the rounds if no fit is
    // reached.
    for (int guard = 0; guard < 8; ++guard) {
        int cols = std::max(1, W / cellSize);
        int rest = W - cols * cellSize;
        int c = cellSize;
        // Cells at the maximum cannot grow, so one more column is added and the cells shrink to
        // share the width.
        if (cellSize == kMaxThumb && rest > cols) {
            cols += 1;
            c = W / cols;
            rest = W - cols * c;
        }
        // Happens when the view is narrower than one cell, as the column count is forced to 1. The
        // cell shrinks to the width, but not below kMinThumb.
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

// Ends the previous page just before the new one and appends the new one. pageStart and firstPage
// are the layout loop's own variables, updated here so that the next distance is measured from
// this page. The last page has no successor, so recalculateLayout() sets its end after the loop.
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

// Runs in a fixed order: note the selection's ends and the anchor while cells still have their old
// places, park all the cells, measure the pages, fill the ones needed, then move the item so the
// anchor is back where it was. Without a scene and view it returns before changing anything, so
// the previous list stays in use. A null list counts as an empty one.
void BrowserItem::recalculateLayout(MediaListPtr list)
{
    MainScene* s = mainScene();
    if (!s || !s->view())
        return;
    MainView* v = s->view();
    flatList = list ? list : std::make_shared<MediaList>();
    prepareGeometryChange();
    clampStripHeight();

    BrowserImageItem* first = lowestSelectedItem();
    BrowserImageItem* last = highestSelectedItem();
    QList<int> pagesToFill;
    const QRectF sceneR = sceneRectangle();

    if (!stripMode) {
        anchorItem = nullptr;
        anchorPos = 0;
        // A selected cell that is on screen is the preferred anchor. Otherwise a cell is looked
        // for in a thin band a little above the middle of the view, and after that in the scene's
        // top left corner.
        if (first && first->mapRectToScene(first->boundingRect()).intersects(sceneR)) {
            anchorItem = first;
            anchorPos = v->mapFromScene(first->scenePos()).y();
        } else {
            const QRect vp = v->viewport()->geometry();
            const QPointF P = v->mapToScene(QPoint((vp.right() - vp.left()) / 2, (vp.bottom() - vp.top()) / 2));
            auto search = [&](const QRectF& area) {
                for (QGraphicsItem* it : s->items(area, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
                    // The scene query can also return children of cells and items outside the
                    // browser; only visible direct children qualify.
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
    columns = W > 0 ? std::max(1, int(W / cellSize)) : 1;
    spacing = stripMode ? stripSpacing : 0;

    for (FolderItem* f : foldersById) {
        f->hide();
        f->setPos(-10000, -10000);
    }
    // Cells are parked rather than deleted so that FillPage can reuse them. Those whose media has
    // left the list simply stay hidden.
    for (BrowserImageItem* t : thumbnailsById) {
        t->hide();
        t->setPos(-10000, -10000);
    }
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
                // The row is wrapped before an image is placed, not after, so a full last row adds
                // no empty one below it. With cells of 166 and no folders, rows start at 0, 166
                // and so on up to 996; the row at 1162 is the first more than 1000 down and opens
                // the second page.
                if (col >= columns) {
                    col = 0;
                    pos = int(pos + cellSize + spacing);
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
            // Remembers the pages that hold the selection's ends and the anchor, since these need
            // real cells even when out of view. A page may be noted more than once; FillPage
            // ignores the repeats.
            for (BrowserImageItem* t : {first, last, anchorItem})
                if (t && t->media == e)
                    pagesToFill.append(pages.size() - 1);
        } else if (!stripMode) {
            // A label starts below a partly filled row. With cells of 100, two images at 200 put
            // the label at 300 and the next images at 330.
            if (col != 0)
                pos = int(pos + cellSize + spacing);
            if (pos - pageStart > pageExtent || firstPage)
                openPage(k, 0, pos, 0, pageStart, firstPage);
            pos = int(pos + kFolderRow + spacing);
            // Collections take no room in the strip. One at the start of the list still opens the
            // first page, so that the pages cover the list from index 0.
            col = 0;
        } else if (firstPage) {
            openPage(k, int(col * (stripHeight + spacing)), handleHeight, 0, pageStart, firstPage);
        }
    }

    const int buttonHeight = autoHideButton ? autoHideButton->height() : kButtonHeight;
    if (!stripMode) {
        // The last row counts only if it has an image; after a trailing folder label, pos is
        // already past the label.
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
            // The part of the strip that does not fit in the view. A strip of 5000 in a view of
            // 1000 scrolls from 0 to 4000 with a page step of 1000. The step outgrows the view
            // only on very long strips: a maximum of 100000 gives 2000.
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

    // Has to come before the scroll position is restored: until its page is filled, the anchor is
    // still parked at -10000.
    for (int i : pagesToFill)
        FillPage(i);
    FillInVisiblePages();

    if (anchorItem) {
        if (stripMode) {
            setPos(std::min(0, int(anchorPos - anchorItem->pos().x())), y());
            scrollToItem(anchorItem, false, false);
        } else if (boundingRect().height() > sceneR.height()) {
            // Shifts the whole grid so the anchor returns to its old height in the view. An anchor
            // seen at 200 and now placed at 1660 gives -1460. The upper limit of 0 keeps a gap
            // from opening above the first row.
            setPos(x(), std::min(0, int(anchorPos - anchorItem->pos().y())));
        } else {
            setPos(x(), 0);
        }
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
    // The view in this item's own coordinates, which already accounts for scrolling because
    // scrolling moves the item.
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
            // Pages are in ascending order, so an unfilled page beyond the view ends the search.
            // One filled earlier is passed over instead.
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
            if (firstVisiblePage == -1 || firstVisiblePage > i)
                firstVisiblePage = i;
            if (lastVisiblePage == -1 || lastVisiblePage < i)
                lastVisiblePage = i;
            FillPage(i);
        }
    }
    if (firstVisiblePage != -1 && firstVisiblePage > 1)
        FillPage(firstVisiblePage - 1);
    // The following page is filled ahead, so its cells already exist when scrolling reaches it.
    if (lastVisiblePage != -1 && lastVisiblePage + 1 < pages.size())
        FillPage(lastVisiblePage + 1);
}

// Creates or reuses the cells of one page and gives them their places by repeating the steps of
// the layout pass. An index out of range or a page already filled is ignored, so callers need not
// check.
void BrowserItem::FillPage(int n)
{
    if (n < 0 || n >= pages.size() || !pages[n].needsFill)
        return;
    const PageInfo page = pages[n];
    const int end = n + 1 < pages.size() ? pages[n + 1].firstIndex : flatList->size();
    double y = page.top;
    // Strip positions count from the start of the strip, so a page with ten images before it and a
    // step of 103 begins at 1030, equal to its left edge. A grid page begins with a new row or a
    // label, hence column 0.
    int j = stripMode ? page.firstThumbIndex : 0;
    const int c = stripMode ? stripHeight : cellSize;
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
            // The label is hidden in the strip but still becomes the folder context for the cells
            // after it.
            if (stripMode) {
                label->hide();
                continue;
            }
            label->show();
            if (j != 0)
                y = int(y + c + spacing);
            label->setPos(0, y);
            label->setData(kBrowserDataIndex, k);
            items[k] = label;
            j = 0;
            y = int(y + spacing + kFolderRow);
            continue;
        }
        BrowserImageItem* t = thumbnailsById.value(e->id);
        // A cell is reused only for the same media object under the same folder context. Otherwise
        // a new cell takes over the id in the map.
        if (t && t->media == e && tagPointer(t->data(kBrowserDataFolder)) == folderContext) {
            t->show();
            t->setCellSize(QSize(c, c));
        } else {
            t = new BrowserImageItem(e, this);
            t->setCellSize(QSize(c, c));
            t->setData(kBrowserDataFolder, pointerTag(folderContext));
            t->setToolTip(FileNameCodec::shownName(e->displayName));
            thumbnailsById.insert(e->id, t);
            liveThumbnails.insert(t);
        }
        // Written on each fill, because a reused cell may have another index in the new list.
        t->setData(kBrowserDataIndex, k);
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

// Returns -1 for null. An item that never received an index gives 0, as an empty QVariant converts
// to 0, and a parked cell still reports its index from an earlier layout.
int BrowserItem::indexOf(const QGraphicsItem* item) const
{
    return item ? item->data(kBrowserDataIndex).toInt() : -1;
}

// Null is a normal result: the index may be out of range, its page may not be filled yet, or the
// entry may be a folder label.
BrowserImageItem* BrowserItem::thumbnailAt(int index) const
{
    if (index < 0 || index >= items.size())
        return nullptr;
    return dynamic_cast<BrowserImageItem*>(items[index]);
}

// Finds a cell without creating one. The cell returned may be a parked one that is hidden, since
// the map keeps those.
BrowserImageItem* BrowserItem::thumbnailFor(const MediaItemPtr& media) const
{
    BrowserImageItem* t = media ? thumbnailsById.value(media->id) : nullptr;
    return t && t->media == media ? t : nullptr;
}
