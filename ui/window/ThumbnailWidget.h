#pragma once

#include "base/core/IntRect.h"
#include "library/cache/RequestClient.h"
#include "library/media/MediaItem.h"
#include "params/MediaParams.h"

#include <QFrame>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>

class IBrowserRenderServer;

// The navigator: a small render of the whole current image with the part
// the preview shows outlined; a click or drag recentres the preview there.
class ThumbnailWidget : public QFrame, public RequestClient
{
    Q_OBJECT
public:
    // server: where renders are asked for (the media cache when null).
    explicit ThumbnailWidget(int width, IBrowserRenderServer* server = nullptr);

    void deliver(QVariant result, QVariant tag) override;
    // Marks the navigator stopped, cancels its renders and says whether
    // one of them still runs.
    bool stopRequests();

    bool hasImage = false;
    QPointF lastCentre{-1, -1};
    bool stopped = false;
    MediaItemPtr currentItem;
    QSize displayedSize;
    QRect imageRect;
    QRect viewRect;
    IntRect imageBounds{0, 0, 0, 0};
    QPixmap thumbnail;
    bool requestPending = false;
    MediaItemPtr lastRequestedItem;
    MediaParams lastRequestedParams;

signals:
    void viewRecentered(double x, double y);

public slots:
    void setCurrentRectangle(QRectF footprint);
    void currentImageChanged(MediaItemPtr item, QPixmap renderedP);
    void NewRenderedImageOfSelectedItem();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pointerAt(QMouseEvent* event);
    IBrowserRenderServer* m_server;
};
