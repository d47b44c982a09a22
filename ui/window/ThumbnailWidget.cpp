/*
 * Shows a small render of the current image and outlines the part given by setCurrentRectangle. A
 * new image first fixes the geometry (imageBounds, displayedSize, imageRect), on which drawing,
 * the outline and pointer mapping all depend, and then a render is asked for from the server. One
 * render is wanted at a time: a call that comes while one runs only sets requestPending, and
 * deliver asks again. Presses and drags take the opposite way, from widget point to image pixel,
 * and leave as viewRecentered.
 */
#include "ui/window/ThumbnailWidget.h"

#include "app/shell/UsageCounters.h"
#include "imageio/ImageIO2.h"
#include "library/cache/MediaCacheRequest.h"
#include "library/cache/RequestServer.h"
#include "library/media/ImageMediaItem.h"
#include "ui/browser/BrowserHost.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ThumbnailWidget::ThumbnailWidget(int width, IBrowserRenderServer* server)
    : m_server(server ? server : IBrowserRenderServer::mediaCache())
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Height is three quarters of the width, rounded to the nearest pixel: 250 gives 187.5 and so
    // 188. Equal minimum and maximum sizes then fix the widget's size.
    const int height = int(float(width) * 3 * 0.25f + 0.5f);
    setMinimumSize(width, height);
    setMaximumSize(width, height);
    RequestClient::ConnectToServer(this, m_server->requestServer());
}

void ThumbnailWidget::currentImageChanged(MediaItemPtr item, QPixmap renderedP)
{
    // Items that are not images count as no image. A repeated image returns early, but a repeated
    // null runs on and clears again.
    MediaItemPtr kept = std::dynamic_pointer_cast<ImageMediaItem>(item) ? item : MediaItemPtr();
    if (kept && kept == currentItem)
        return;
    currentItem = kept;
    thumbnail = QPixmap();
    // Renders still queued for the previous item are of no use to the new one.
    m_server->requestServer()->CancelRequests(this);
    if (currentItem) {
        const std::pair<int, int> size = currentItem->GetImageSize();
        imageBounds = IntRect(0, 0, std::max(0, size.first), std::max(0, size.second));
        const QRect contents = contentsRect();
        const int W = contents.width(), H = contents.height();
        if (imageBounds.width() > 0 && imageBounds.height() > 0) {
            // Above a scale of 1 / ratio the image keeps its own pixel size instead of the fitted
            // one; at a ratio of 1 this means small images are not enlarged.
            const auto [fitted, scale] = imageBounds.scaledToFit(W - 1, H - 1);
            if (scale > 1.0 / BrowserHost::devicePixelRatio())
                displayedSize = QSize(imageBounds.width(), imageBounds.height());
            else
                displayedSize = QSize(fitted.width(), fitted.height());
        } else {
            // Nothing to draw: an empty rectangle in the middle.
            displayedSize = QSize(0, 0);
        }
        // Centres the image in the contents: W = 200 and a displayed width of 100 give left = 99 /
        // 2 = 49. QRect's corner points are inclusive, hence right = 49 + 100 - 1 = 148. A
        // displayed width of 0 puts right one before left, a rectangle of width 0, which pointerAt
        // rejects.
        const int left = (W - displayedSize.width() - 1) / 2;
        const int top = (H - displayedSize.height() - 1) / 2;
        imageRect =
            QRect(QPoint(left, top), QPoint(left + displayedSize.width() - 1, top + displayedSize.height() - 1));
        // Outlines the whole image until a footprint arrives. It must follow the assignments of
        // imageBounds and imageRect, which the mapping reads.
        setCurrentRectangle(QRectF(0, 0, imageBounds.width(), imageBounds.height()));
        hasImage = true;
        // The pixmap handed in fills the gap until the navigator's own render is delivered.
        thumbnail = renderedP;
    } else {
        hasImage = false;
    }
    NewRenderedImageOfSelectedItem();
    update();
}

void ThumbnailWidget::NewRenderedImageOfSelectedItem()
{
    if (stopped)
        return;
    RequestServer* server = m_server->requestServer();
    // However many calls come during a running render, they leave one flag, so deliver makes a
    // single follow-up request with the item's parameters as they are by then.
    if (server->IsRequestRunning(this, QVariant())) {
        requestPending = true;
        return;
    }
    if (!currentItem) {
        thumbnail = QPixmap();
        return;
    }
    if (imageBounds.width() <= 0 || imageBounds.height() <= 0)
        return;
    // The same item with unchanged parameter values would render the same picture again.
    if (currentItem == lastRequestedItem && currentItem->GetParams().values() == lastRequestedParams.values())
        return;
    // Renders are sized in device pixels: 200 x 150 displayed at a ratio of 2 asks for 400 x 300.
    // If either side would exceed the image, both take the image's size, which keeps the
    // proportions.
    const double ratio = BrowserHost::devicePixelRatio();
    int width = int(float(displayedSize.width() * ratio));
    int height = int(float(displayedSize.height() * ratio));
    if (width > imageBounds.width() || height > imageBounds.height()) {
        width = imageBounds.width();
        height = imageBounds.height();
    }
    MediaCacheRequest request(width, height, IntRect(0, 0, width, height), true, MediaCacheRequest::Navigator, true);
    m_server->AddRequest(currentItem, request, this, QVariant());
    lastRequestedParams = currentItem->GetParams();
    lastRequestedItem = currentItem;
}

void ThumbnailWidget::deliver(QVariant result, QVariant)
{
    const std::shared_ptr<VxImageBuffer> buffer = resultBuffer(result);
    // A failed or empty result leaves the earlier thumbnail in place.
    if (buffer) {
        const std::shared_ptr<QImage> image = imageBufferToQImage(buffer);
        if (image && !image->isNull())
            thumbnail = QPixmap::fromImage(*image);
    }
    if (requestPending)
        NewRenderedImageOfSelectedItem();
    requestPending = false;
    update();
}

// Takes a footprint in image pixels and stores it relative to imageRect's corner. With 4000 pixels
// shown on 200, x = 1000 and width = 2000 give left = 50 and right = 50 + 100 - 1 = 149.
void ThumbnailWidget::setCurrentRectangle(QRectF footprint)
{
    // Without an image there is no scale to map the rectangle with.
    if (imageBounds.width() <= 0 || imageBounds.height() <= 0)
        return;
    // Multiplied before dividing, so the whole image maps onto the whole
    // thumbnail exactly.
    const double w = imageRect.width(), h = imageRect.height();
    const double iw = imageBounds.width(), ih = imageBounds.height();
    const int left = int(std::trunc(footprint.x() * w / iw));
    const int top = int(std::trunc(footprint.y() * h / ih));
    const int right = left + int(std::trunc(footprint.width() * w / iw)) - 1;
    const int bottom = top + int(std::trunc(footprint.height() * h / ih)) - 1;
    const QRect r(QPoint(left, top), QPoint(right, bottom));
    if (r != viewRect) {
        viewRect = r;
        update();
    }
}

void ThumbnailWidget::paintEvent(QPaintEvent* event)
{
    if (!thumbnail.isNull()) {
        // This painter must end with the block, since QFrame::paintEvent opens its own on the same
        // widget.
        QPainter painter(this);
        painter.drawPixmap(QRect(imageRect.left(), imageRect.top(), imageRect.width(), imageRect.height()), thumbnail,
                           thumbnail.rect());
        // A half-transparent black line one pixel inside the white one keeps the outline visible
        // on bright pictures.
        painter.setPen(QPen(QColor(0, 0, 0, 128), 1));
        painter.drawRect(
            QRect(QPoint(imageRect.left() + viewRect.left() + 1, imageRect.top() + viewRect.top() + 1),
                  QPoint(imageRect.left() + viewRect.right() - 1, imageRect.top() + viewRect.bottom() - 1)));
        painter.setPen(QPen(QColor(255, 255, 255, 255), 1));
        painter.drawRect(QRect(QPoint(imageRect.left() + viewRect.left(), imageRect.top() + viewRect.top()),
                               QPoint(imageRect.left() + viewRect.right(), imageRect.top() + viewRect.bottom())));
    }
    QFrame::paintEvent(event);
}

// Maps the pointer to image pixels, clamped to the image so a drag past the edge sticks there:
// with imageRect starting at 20, 200 wide, for 4000 pixels, x = 120 gives 2000 and x = 10 gives 0.
// It tests buttons() because move events carry no button(). An unchanged point emits nothing;
// lastCentre starts at -1, outside the clamped range, so the first press does emit.
void ThumbnailWidget::pointerAt(QMouseEvent* event)
{
    // No image, or one without size, maps no point (and divides by nothing).
    if (!(event->buttons() & Qt::LeftButton) || !hasImage || imageRect.width() <= 0 || imageRect.height() <= 0 ||
        imageBounds.width() <= 0 || imageBounds.height() <= 0) {
        event->accept();
        return;
    }
    const QPoint p = event->pos();
    const double w = imageBounds.width(), h = imageBounds.height();
    const double x = std::clamp((p.x() - imageRect.left()) * w / imageRect.width(), 0.0, w);
    const double y = std::clamp((p.y() - imageRect.top()) * h / imageRect.height(), 0.0, h);
    if (QPointF(x, y) != lastCentre) {
        emit viewRecentered(x, y);
        countUiUsage(QStringLiteral("NavigatorUsed"));
    }
    lastCentre = QPointF(x, y);
}

void ThumbnailWidget::mousePressEvent(QMouseEvent* event)
{
    pointerAt(event);
}

void ThumbnailWidget::mouseMoveEvent(QMouseEvent* event)
{
    pointerAt(event);
}

bool ThumbnailWidget::stopRequests()
{
    // Set before cancelling, so NewRenderedImageOfSelectedItem starts nothing more. A true result
    // means a render is still running for this widget.
    stopped = true;
    RequestServer* server = m_server->requestServer();
    server->CancelRequests(this);
    // What was last asked for never arrived: ask again once running again.
    lastRequestedItem.reset();
    return server->IsRequestRunning(this, QVariant());
}
