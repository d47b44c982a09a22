// BrowserItem's thumbnails: which cells ask the render server for a picture
// once scrolling settles, the pictures let go far from the view, and the
// rendered results written back into their cells.

#include "ui/browser/BrowserItem.h"
#include "ui/browser/BrowserItem_p.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"

#include "base/core/VxImageBuffer.h"
#include "imageio/ImageIO2.h"
#include "ipc/host/IHostAdapter.h"
#include "library/cache/RequestServer.h"

void BrowserItem::startThumbUpdateTimer()
{
    lastScrollTime.start();
    if (!thumbUpdateTimer.isActive())
        thumbUpdateTimer.start(kSettleMs);
}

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
    firstVisiblePage = lastVisiblePage = -1;
}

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

void BrowserItem::requestThumbnail(const QList<QGraphicsItem*>& list, bool force)
{
    const double dpr = BrowserHost::devicePixelRatio();
    for (QGraphicsItem* it : list) {
        auto* t = dynamic_cast<BrowserImageItem*>(it);
        if (!t || !liveThumbnails.contains(t) || (!t->needsThumbnail && !force))
            continue;
        if (!t->sizeClamped && t->media) {
            const auto s = t->media->GetImageSize();
            t->thumbWidth = std::min(t->thumbWidth, s.first);
            t->thumbHeight = std::min(t->thumbHeight, s.second);
            t->sizeClamped = true;
        }
        postThumbnailRequest(t, dpr);
    }
}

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
    const bool matches =
        float(item->thumbWidth) * dpr == image->width() || float(item->thumbHeight) * dpr == image->height();
    if (!matches) {
        if (item->fitsImage())
            return;
        const auto s = item->media->GetImageSize();
        if (image->width() != s.first || image->height() != s.second)
            return;
    }
    QPixmap pixmap = QPixmap::fromImage(*image);
    pixmap.setDevicePixelRatio(dpr);
    item->setThumbnail(pixmap);
    item->setToolTip(item->toolTipText());
    if (item == currentImage())
        if (MainScene* sc = mainScene())
            sc->renderedImageArrived(this);
}

void BrowserItem::invalidateThumbnail(BrowserImageItem* item)
{
    server->requestServer()->CancelRequest(this, pointerTag(item));
    pendingThumbnails.insert(item);
}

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
    if (width <= 0 || height <= 0)
        return;
    MediaCacheRequest request(width, height, IntRect(0, 0, width, height), true, MediaCacheRequest::FilmStrip, true);
    server->AddRequest(t->media, request, this, pointerTag(t));
}
