/*
 * Shows one image in the scene and asks the render server for the pictures it draws. Moves and
 * zooms pass through a short timer to requestForGeometry, which decides whether the whole image is
 * enough or a detail of the visible part is needed, and updatePreview posts the request. A
 * request's tag names the pixmap it is meant for, and deliver sorts the results by it. An update
 * that meets a running request is noted in redrawPending and replayed on delivery, unless the wait
 * has grown too long. paint lays the detail over the whole picture.
 */
#include "ui/browser/PreviewItem.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/MainScene.h"

#include "base/core/IntRect.h"
#include "base/core/VxImageBuffer.h"
#include "imageio/ImageIO2.h"
#include "library/cache/RequestServer.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Geometry changes settle for 10 ms ticks; renders are re-evaluated at most
// every 50 ms of a continuous stream.
constexpr int kGeometryTick = 10;
constexpr int kGeometrySettle = 50;
// A running render is replaced only once a burst has lasted this long;
// before that the update is replayed when the result arrives.
constexpr int kReplaceAfter = 500;

// Built at the first call and kept. Two squares each way make a tile that repeats without a seam.
const QImage& checkerboard()
{
    static const QImage image = [] {
        QImage board(16, 16, QImage::Format_RGB888);
        QPainter p(&board);
        p.setPen(Qt::NoPen);
        p.fillRect(0, 0, 8, 8, Qt::lightGray);
        p.fillRect(8, 8, 8, 8, Qt::lightGray);
        p.fillRect(8, 0, 8, 8, Qt::white);
        p.fillRect(0, 8, 8, 8, Qt::white);
        return board;
    }();
    return image;
}

QPixmap activityPixmap()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 230, 230), 4, Qt::SolidLine, Qt::RoundCap));
    // Angles count in sixteenths of a degree, so this is three quarters of a circle; the gap makes
    // the turning visible.
    p.drawArc(QRectF(4, 4, 24, 24), 0, 270 * 16);
    return pixmap;
}

// Rounds outwards. A left edge of 10.4 and a width of 20.2 become 10 and ceil(21.2) = 22, reaching
// 32 where the original ends at 30.6; the added 1 makes up for what floor takes off at the near
// edge.
QRectF boundedCeil(const QRectF& r)
{
    return QRectF(std::floor(r.left()), std::floor(r.top()), std::ceil(r.width() + 1), std::ceil(r.height() + 1));
}

} // namespace

PreviewItem::PreviewItem(MediaItemPtr item, int mode, QList<QGraphicsItem*> overlays, QPixmap placeholder,
                         IBrowserRenderServer* renderServer)
    : server(renderServer)
    , mediaItem(std::move(item))
{
    if (mediaItem) {
        const auto s = mediaItem->GetImageSize();
        size = QSize(std::max(0, s.first), std::max(0, s.second));
    }
    RequestClient::ConnectToServer(this, server->requestServer());

    // A cached rendering of the same image stands in until the first render.
    MediaCacheRequest probe(size.width(), size.height(), IntRect(0, 0, size.width(), size.height()), true,
                            MediaCacheRequest::Preview, true);
    probe.scaledBounds = IntRect(0, 0, size.width(), size.height());
    std::shared_ptr<VxImageBuffer> cached = mediaItem ? server->GetBestCachedImage(mediaItem, probe) : nullptr;
    if (cached) {
        std::shared_ptr<QImage> image = imageBufferToQImage(cached);
        if (image && !image->isNull())
            processedWhole = QPixmap::fromImage(*image);
    }
    // The picture passed in is used only when the cache had nothing that could be drawn.
    if (processedWhole.isNull())
        processedWhole = placeholder;

    geometryTimer.setInterval(kGeometryTick);
    connect(&geometryTimer, &QTimer::timeout, this, &PreviewItem::geometryChanged);

    splitMode = mode;
    // Only notes the need: the untouched picture is asked for along with the first whole render,
    // whose request it copies.
    if (splitMode != 0)
        unprocessedNeeded = true;

    overlayItems = overlays;
    // As children the overlays move and scale with the image.
    for (QGraphicsItem* overlay : overlayItems)
        overlay->setParentItem(this);

    checkerBrush.setTextureImage(checkerboard());
    // A first guess from the placeholder. deliver can still turn it on when a render has alpha,
    // but nothing turns it off again.
    hasAlpha = !placeholder.isNull() && placeholder.hasAlphaChannel();

    activityIndicator = new QGraphicsPixmapItem(activityPixmap(), this);
    activityIndicator->hide();
    activityIndicator->setOffset(-activityIndicator->boundingRect().center() / BrowserHost::devicePixelRatio());
    // The indicator keeps its size on screen at any zoom of the image.
    activityIndicator->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    activityIndicator->setTransformationMode(Qt::SmoothTransformation);
    activityTimer.setInterval(66);
    connect(&activityTimer, &QTimer::timeout, this, &PreviewItem::activityAnimationStep);
}

// Overlays still parented here would be deleted as children of this item.
PreviewItem::~PreviewItem()
{
    releaseOverlays();
}

void PreviewItem::releaseOverlays()
{
    // Overlay items belong to whoever registered them, and their owners may
    // be gone already: only the children still alive are looked at, never
    // the remembered pointers.
    for (QGraphicsItem* child : childItems())
        if (child != activityIndicator && overlayItems.contains(child))
            child->setParentItem(nullptr);
    overlayItems.clear();
}

// One unit is one image pixel, so scale() gives scene units per image pixel.
QRectF PreviewItem::boundingRect() const
{
    return QRectF(0, 0, size.width(), size.height());
}

MainScene* PreviewItem::mainScene() const
{
    return qobject_cast<MainScene*>(scene());
}

// The four tags are addresses of this item's own pixmaps, so they differ from one another and from
// those of any other living preview. deliver compares against the same addresses.
QVariant PreviewItem::wholeTag() const
{
    return pointerTag(&processedWhole);
}
QVariant PreviewItem::detailTag() const
{
    return pointerTag(&processedDetail);
}
QVariant PreviewItem::unprocessedWholeTag() const
{
    return pointerTag(&unprocessedWhole);
}
QVariant PreviewItem::unprocessedDetailTag() const
{
    return pointerTag(&unprocessedDetail);
}

QRectF PreviewItem::visibleImageRect() const
{
    if (!scene())
        return QRectF();
    return mapRectFromScene(scene()->sceneRect()).intersected(boundingRect());
}

// Bounded by the scene's PreviewRect, where visibleImageRect takes the whole scene rectangle.
QRectF PreviewItem::previewImageRect() const
{
    MainScene* s = mainScene();
    if (!s)
        return QRectF();
    return mapRectFromScene(QRectF(s->PreviewRect())).intersected(boundingRect());
}

// More than a query: finding a request running, it sets redrawPending so that deliver repeats the
// update. Once the activity clock has passed kReplaceAfter it answers false and the caller
// replaces the request. At 200 ms the update waits; at 600 ms it goes through.
bool PreviewItem::isBusy(const QVariant& tag)
{
    if (!server->requestServer()->IsRequestRunning(this, tag))
        return false;
    if (activityClock.isValid() && activityClock.elapsed() > kReplaceAfter) {
        stopActivity();
        return false;
    }
    redrawPending = true;
    return true;
}

void PreviewItem::stopActivity()
{
    activityIndicator->hide();
    activityClock.invalidate();
    activityTimer.stop();
}

// The indicator comes up only after a long wait. activityDisplay checks that the clock is still
// valid and at least a second old, so a timer left over from an earlier request shows nothing for
// one just started. While the indicator is visible the clock is not restarted.
void PreviewItem::armActivity()
{
    if (activityIndicator->isVisible())
        return;
    activityClock.start();
    activityIndicator->setRotation(0);
    QTimer::singleShot(1500, this, &PreviewItem::activityDisplay);
}

bool PreviewItem::isActivityShown() const
{
    return activityIndicator->isVisible();
}

// An image that does not fit is rendered in two turns: the visible detail first, then, when
// deliver calls back with detailDelivered set, the whole image as its backdrop. An image that fits
// needs only the whole.
void PreviewItem::updatePreview()
{
    updatedOnce = true;
    const int ratio = BrowserHost::integerRatio();
    const double dpr = BrowserHost::devicePixelRatio();
    const double s = scale();

    if (detailNeeded && !detailDelivered) {
        if (isBusy(detailTag()))
            return;
        const QRectF visible =
            scene() ? boundedCeil(mapRectFromScene(scene()->sceneRect())).intersected(boundingRect()) : QRectF();
        // None of the image is in view, so there is no detail to ask for.
        if (int(visible.width()) == 0 || int(visible.height()) == 0)
            return;
        // A whole render still under way gives place to the detail, which is what the user is
        // looking at.
        server->requestServer()->CancelRequest(this, wholeTag());
        server->requestServer()->CancelRequest(this, detailTag());

        detailRequest = MediaCacheRequest();
        detailRequest.width = int(visible.width()) * ratio;
        detailRequest.height = int(visible.height()) * ratio;
        detailRequest.kind = MediaCacheRequest::Preview;
        detailRequest.applySetting = true;
        detailRequest.fit = false;
        // Below one-to-one the target is given in the coordinates of the reduced image. At scale
        // 0.5 and ratio 1, a visible part from (1000, 500) to (2600, 1700) of a 4000 x 3000 image
        // becomes (500, 250) to (1300, 850) within 2000 x 1500. From one-to-one up, image pixels
        // are asked for and paint enlarges them.
        if (s < 1.0 / dpr) {
            IntRect target(int(visible.left() * s), int(visible.top() * s), int(visible.right() * s),
                           int(visible.bottom() * s));
            target.scale(ratio);
            IntRect extent(0, 0, int(size.width() * s), int(size.height() * s));
            extent.scale(ratio);
            detailRequest.targetRect = target;
            detailRequest.scaledBounds = extent;
        } else {
            detailRequest.targetRect =
                IntRect(int(visible.left()), int(visible.top()), int(visible.right()), int(visible.bottom()));
            detailRequest.scaledBounds = IntRect(0, 0, size.width(), size.height());
        }
        server->AddRequest(mediaItem, detailRequest, this, detailTag());
        armActivity();
        // Kept with the request, because the view may have moved by the time the result arrives.
        requestedDetailRect = visible;
        detailDelivered = false;
        return;
    }

    if (isBusy(wholeTag()))
        return;
    server->requestServer()->CancelRequest(this, wholeTag());

    int width = 0;
    int height = 0;
    int kind = MediaCacheRequest::PreviewAlternate;
    bool arm = false;
    // The whole image shows, so it is rendered at its size on screen: 4000 x 3000 at scale 0.25
    // and ratio 1 asks for 1000 x 750, which drawnUnscaled can then put out without resampling.
    if (!detailNeeded && s <= 1.0 / dpr) {
        const QRectF onScreen = mapRectToScene(boundingRect());
        width = int(onScreen.width()) * ratio;
        height = int(onScreen.height()) * ratio;
        width = std::min(width, size.width() * ratio);
        height = std::min(height, size.height() * ratio);
        kind = MediaCacheRequest::Preview;
        arm = true;
    } else {
        const QRectF sceneRect = scene() ? scene()->sceneRect() : QRectF();
        // The backdrop is made as large as would fit the scene, but not enlarged past one-to-one:
        // at ratio 1 an 800 x 600 image in a 1600 x 1200 scene has a factor of 2 and is asked for
        // at 800 x 600.
        const auto fitted =
            IntRect(0, 0, size.width(), size.height()).scaledToFit(int(sceneRect.width()), int(sceneRect.height()));
        if (fitted.second > 1.0 / dpr) {
            width = size.width();
            height = size.height();
        } else {
            width = fitted.first.width() * ratio;
            height = fitted.first.height() * ratio;
        }
    }
    // A very small or empty image can round to 0; the request keeps at least one pixel each way.
    width = std::max(1, width);
    height = std::max(1, height);
    wholeRequest = MediaCacheRequest(width, height, IntRect(0, 0, width, height), true, kind, true);
    server->AddRequest(mediaItem, wholeRequest, this, wholeTag());
    wholeRequested = true;
    // Ends the second turn, so that the next update starts with the detail again.
    detailDelivered = false;
    // Comes after the processed requests are filled in, because it copies them.
    if (unprocessedNeeded)
        requestUnprocessed();
    if (arm)
        armActivity();
}

// Repeats the latest processed requests with the setting left out, so that both pictures cover the
// same area at the same size and match in the split view. Before the first whole request there is
// nothing to copy; updatePreview calls again once there is.
void PreviewItem::requestUnprocessed()
{
    if (!wholeRequested)
        return;
    if (detailNeeded) {
        MediaCacheRequest plain = detailRequest;
        plain.fit = false;
        plain.applySetting = false;
        server->requestServer()->CancelRequest(this, unprocessedDetailTag());
        server->AddRequest(mediaItem, plain, this, unprocessedDetailTag());
        requestedUnprocessedRect = requestedDetailRect;
    }
    MediaCacheRequest plain = wholeRequest;
    plain.applySetting = false;
    server->requestServer()->CancelRequest(this, unprocessedWholeTag());
    server->AddRequest(mediaItem, plain, this, unprocessedWholeTag());
}

QPixmap PreviewItem::toPixmap(const std::shared_ptr<VxImageBuffer>& buffer) const
{
    std::shared_ptr<QImage> image = imageBufferToQImage(buffer);
    if (!image || image->isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(*image);
    // The ratio travels with the pixmap, and drawnUnscaled reads it back when it compares sizes.
    pixmap.setDevicePixelRatio(BrowserHost::devicePixelRatio());
    return pixmap;
}

// A result without a buffer leaves the pictures as they are, but a pending update is still
// replayed.
void PreviewItem::deliver(QVariant result, QVariant tag)
{
    // With an update still to replay, the wait is not over and the indicator stays.
    if (!redrawPending)
        stopActivity();
    std::shared_ptr<VxImageBuffer> buffer = resultBuffer(result);
    if (buffer && !hasAlpha && buffer->format.hasAlpha)
        hasAlpha = true;

    void* target = tagPointer(tag);
    MainScene* s = mainScene();
    if (buffer) {
        if (target == &processedWhole) {
            QPixmap pixmap = toPixmap(buffer);
            if (!pixmap.isNull()) {
                processedWhole = pixmap;
                update();
                // Reported only when this is the picture that counts: no detail is needed over it
                // and no newer update is waiting.
                if (!detailNeeded && !redrawPending && s)
                    s->renderedImageArrived(this);
            }
        } else if (target == &processedDetail) {
            // A detail that arrives after the image has come to fit the view is dropped.
            if (detailNeeded) {
                QPixmap pixmap = toPixmap(buffer);
                if (!pixmap.isNull()) {
                    processedDetail = pixmap;
                    processedDetailRect = requestedDetailRect;
                    // Set before the call below, which would otherwise ask for the same detail
                    // again instead of the backdrop.
                    detailDelivered = true;
                    updatePreview();
                    if (showOriginal)
                        unprocessedDetail = QPixmap();
                    if (!redrawPending && s)
                        s->renderedImageArrived(this);
                    update();
                }
            }
        } else if (target == &unprocessedDetail) {
            if (detailNeeded) {
                QPixmap pixmap = toPixmap(buffer);
                if (!pixmap.isNull()) {
                    unprocessedDetail = pixmap;
                    unprocessedDetailRect = requestedUnprocessedRect;
                    update();
                }
            }
        } else if (target == &unprocessedWhole) {
            QPixmap pixmap = toPixmap(buffer);
            if (!pixmap.isNull()) {
                unprocessedWhole = pixmap;
                update();
            }
        }
    }
    if (redrawPending) {
        // Cleared first, because updatePreview can set it again through isBusy.
        redrawPending = false;
        updatePreview();
    }
}

// A scale outside the limits is refused together with its position, so the preview stays where it
// was.
void PreviewItem::setPosAndScale(QPointF p, qreal s)
{
    if (s > 50.0)
        return;
    // A reduced image keeps at least 10 units each way: 800 x 600 at 0.01 would be 8 x 6 and is
    // refused. At scale 1 or more a smaller image is allowed.
    if (s < 1.0 && (size.width() * s < 10.0 || size.height() * s < 10.0))
        return;
    setPos(p);
    setScale(s);
    if (!geometryHeld)
        geometryChanged();
    MainScene* sc = mainScene();
    if (sc) {
        sc->emitCurrentRectangleChanged(previewImageRect());
        const QRect r = sc->PreviewRect();
        activityIndicator->setPos(mapFromScene(QPointF((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2)));
    }
}

// Both the timer's slot and the call made on each change. The first call starts clock and timer,
// later ones wait until more than 50 ms have passed, and then one request goes out for the
// geometry reached. Changes in between do not restart the clock, so a long drag still gets a
// render now and then.
void PreviewItem::geometryChanged()
{
    if (!geometryClock.isValid() || !geometryTimer.isActive()) {
        geometryClock.start();
        if (!geometryTimer.isActive())
            geometryTimer.start(kGeometryTick);
    } else if (geometryClock.elapsed() > kGeometrySettle) {
        geometryTimer.stop();
        geometryClock.invalidate();
        requestForGeometry(pos(), scale());
    }
}

// Puts the item at the given geometry for the length of the call, because updatePreview reads
// scale and mapping from the item itself, and restores it at the end. A caller can so ask for a
// place the animation has yet to reach.
void PreviewItem::requestForGeometry(QPointF p, qreal s)
{
    const QPointF savedPos = pos();
    const qreal savedScale = scale();
    setPos(p);
    setScale(s);
    bool request = true;
    const QRectF sceneRect = scene() ? scene()->sceneRect() : QRectF();
    const QRectF onScene = mapRectToScene(boundingRect());
    if (sceneRect.contains(onScene)) {
        setCursor(Qt::ArrowCursor);
        detailNeeded = false;
        processedDetail = QPixmap();
        const int w = std::min(int(onScene.width()), size.width()) * BrowserHost::integerRatio();
        const int h = std::min(int(onScene.height()), size.height()) * BrowserHost::integerRatio();
        // The whole picture already has the size wanted. updatedOnce keeps a placeholder or cached
        // picture that happens to match from being taken for a current render.
        if (updatedOnce && processedWhole.width() == w && processedWhole.height() == h)
            request = false;
    } else {
        setCursor(!pressPos.isNull() ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        detailNeeded = true;
        // The detail at hand covers exactly the part now in view.
        if (visibleImageRect() == processedDetailRect)
            request = false;
    }
    if (request) {
        // Requests for the old geometry are dropped first, so that the update need not wait behind
        // them.
        cancelRequests();
        updatePreview();
    }
    setPos(savedPos);
    setScale(savedScale);
}

void PreviewItem::cancelRequests()
{
    server->requestServer()->CancelRequests(this);
}

void PreviewItem::setShowOriginal(bool on)
{
    // The split view needs the untouched picture too, so turning the original off releases its
    // pixmaps only when no split is set.
    unprocessedNeeded = on || splitMode != 0;
    showOriginal = on;
    if (unprocessedNeeded) {
        requestUnprocessed();
    } else {
        unprocessedWhole = QPixmap();
        unprocessedDetail = QPixmap();
    }
    update();
}

void PreviewItem::setSplitMode(int mode)
{
    splitMode = mode;
    if (splitMode != 0) {
        unprocessedNeeded = true;
        requestUnprocessed();
        update();
        return;
    }
    // Leaving the split keeps the untouched picture only if the original is being shown.
    unprocessedNeeded = showOriginal;
    update();
    if (unprocessedNeeded)
        requestUnprocessed();
}

Qt::CursorShape PreviewItem::viewCursorShape() const
{
    if (scene() && !scene()->sceneRect().contains(mapRectToScene(boundingRect())))
        return Qt::OpenHandCursor;
    return Qt::ArrowCursor;
}

void PreviewItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const qreal s = scale();
    if (hasAlpha && scene()) {
        QBrush brush = checkerBrush;
        // Keeps the squares the same size on screen when the image is reduced: at scale 0.25 they
        // grow from 8 to 32 image units, which show as 8 again.
        if (s < 1.0)
            brush.setTransform(QTransform::fromScale(1.0 / s, 1.0 / s));
        painter->fillRect(boundedCeil(mapRectFromScene(scene()->sceneRect())).intersected(boundingRect()), brush);
    }
    // From scale 10 up, pixels are drawn as plain squares instead of being blended.
    const bool smooth = s < 10.0;
    if (smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    const QRectF bounds = boundingRect();
    auto draw = [&](const QRectF& r, const QPixmap& pixmap) {
        if (!pixmap.isNull())
            painter->drawPixmap(r, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    };
    // Until an untouched picture has arrived, the processed one goes on showing.
    if (showOriginal && (!unprocessedWhole.isNull() || !unprocessedDetail.isNull())) {
        draw(bounds, unprocessedWhole);
        if (detailNeeded && !unprocessedDetail.isNull())
            draw(processedDetailRect, unprocessedDetail);
    } else if (!detailNeeded && drawnUnscaled(painter, processedWhole)) {
    } else {
        // Stretched over the full image, the whole picture fills whatever the detail does not
        // cover, for instance a strip uncovered by a drag.
        draw(bounds, processedWhole);
        if (detailNeeded && !processedDetail.isNull())
            draw(processedDetailRect, processedDetail);
    }

    if (splitMode != 0 && !showOriginal) {
        // The halves are taken from the part in view, not from the image, so the dividing line
        // stays in the middle at any zoom. Modes 1 to 4 put the untouched picture at the top,
        // left, bottom and right.
        const QRectF v = previewImageRect();
        const qreal x = v.x(), y = v.y(), w = v.width(), h = v.height();
        QRectF clip;
        QLineF line;
        switch (splitMode) {
        case 1:
            clip = QRectF(x, y, w, h / 2);
            line = QLineF(x, y + h / 2, x + w, y + h / 2);
            break;
        case 2:
            clip = QRectF(x, y, w / 2, h);
            line = QLineF(x + w / 2, y, x + w / 2, y + h);
            break;
        case 3:
            clip = QRectF(x, y + h / 2, w, h - h / 2);
            line = QLineF(x, y + h / 2, x + w, y + h / 2);
            break;
        case 4:
            clip = QRectF(x + w / 2, y, w - w / 2, h);
            line = QLineF(x + w / 2, y, x + w / 2, y + h);
            break;
        // Any other mode leaves the clip empty, and neither half nor line is drawn.
        default: break;
        }
        if (clip.width() > 0 && clip.height() > 0) {
            painter->save();
            painter->setClipRect(clip);
            draw(bounds, unprocessedWhole);
            if (detailNeeded && !unprocessedDetail.isNull())
                draw(unprocessedDetailRect, unprocessedDetail);
            painter->restore();
            const QPen previous = painter->pen();
            QPen pen(Qt::black, 2);
            // A cosmetic pen stays 2 pixels wide whatever the scale.
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawLine(line);
            painter->setPen(previous);
        }
    }
    if (smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

bool PreviewItem::drawnUnscaled(QPainter* painter, const QPixmap& pixmap) const
{
    // A render made for the on-screen size goes to the screen pixel for
    // pixel: resampling it by a fraction of a pixel would only blur it.
    if (pixmap.isNull())
        return false;
    // Compares the image's extent on the device with the pixmap's own pixels and allows one pixel
    // of difference: 1000.4 against 1000 is drawn as it is, while 2000 against 1000 returns false
    // and paint stretches it.
    const QRectF device = painter->worldTransform().mapRect(boundingRect());
    const double dpr = pixmap.devicePixelRatio();
    const QSizeF logical = device.size();
    if (std::abs(logical.width() * dpr - pixmap.width()) > 1.0 ||
        std::abs(logical.height() * dpr - pixmap.height()) > 1.0)
        return false;
    painter->save();
    // With the transform reset, the coordinates are the device's, and the rounding places the
    // pixmap on whole positions.
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(QPointF(std::round(device.left()), std::round(device.top())), pixmap);
    painter->restore();
    return true;
}

void PreviewItem::activityDisplay()
{
    if (!activityClock.isValid() || !scene() || activityClock.elapsed() < 1000 || activityTimer.isActive())
        return;
    MainScene* s = mainScene();
    if (s) {
        const QRect r = s->PreviewRect();
        activityIndicator->setPos(mapFromScene(QPointF((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2)));
    }
    activityIndicator->show();
    activityTimer.start(66);
}

void PreviewItem::activityAnimationStep()
{
    // 15 steps of 24 degrees make a full turn, about one second at 66 ms a step.
    activityIndicator->setRotation(activityIndicator->rotation() + 24);
}

qreal PreviewItem::activityRotation() const
{
    return activityIndicator->rotation();
}

void PreviewItem::setActivityRotation(qreal r)
{
    activityIndicator->setRotation(r);
}

bool PreviewItem::sceneEvent(QEvent* event)
{
    // A press on a film-strip thumbnail can retire this preview (hidden, taken
    // out of the scene, deleted later) before the scene offers the same press
    // to the items below the strip. A hidden item takes every event it is
    // given, so the scene would make the dying preview its mouse grabber and
    // send the release to freed memory: the press goes on, untaken.
    if (!scene() &&
        (event->type() == QEvent::GraphicsSceneMousePress || event->type() == QEvent::GraphicsSceneMouseDoubleClick)) {
        event->ignore();
        return false;
    }
    return QGraphicsObject::sceneEvent(event);
}

void PreviewItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class ignores a press on an item that cannot be moved or selected, so the event is
    // accepted after it; otherwise the moves and the release would not come here.
    QGraphicsObject::mousePressEvent(event);
    if (detailNeeded) {
        pressPos = event->scenePos();
        event->accept();
        if (scene() && !scene()->sceneRect().contains(mapRectToScene(boundingRect())))
            setCursor(Qt::ClosedHandCursor);
    }
}

void PreviewItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The drag distance counts only for starting; once dragging is set, the smallest move is
    // followed. A null pressPos means no drag can begin.
    if (!pressPos.isNull() && detailNeeded &&
        ((pressPos - event->scenePos()).manhattanLength() >= QApplication::startDragDistance() || dragging)) {
        dragging = true;
        moveBy(event->scenePos().x() - pressPos.x(), event->scenePos().y() - pressPos.y());
        // Each move is measured from the one before, so the start point advances with the mouse.
        pressPos = event->scenePos();
        // moveBy does not pass through setPosAndScale, so the change has to be announced here.
        geometryChanged();
        if (MainScene* s = mainScene())
            s->BoundPreviewToView();
        event->accept();
    }
    QGraphicsObject::mouseMoveEvent(event);
}

void PreviewItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A null point marks the press as over.
    pressPos = QPointF(0, 0);
    QGraphicsObject::mouseReleaseEvent(event);
    setCursor(viewCursorShape());
    dragging = false;
}

void PreviewItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Null asks for the way back to the grid rather than for an image.
    if (MainScene* s = mainScene())
        s->openPreview(nullptr);
}
