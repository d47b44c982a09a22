/*
 * Declares the graphics item that keeps one image as a pixmap of the whole and a pixmap of a
 * detail region, both in a processed and an unprocessed form. Results come back through deliver()
 * with a tag, and four public functions return tags for those four pixmaps. Geometry changes can
 * wait on a timer or be held by a flag, while a separate clock and timer serve the activity
 * indicator.
 */
#pragma once

#include "library/cache/MediaCacheRequest.h"
#include "library/cache/RequestClient.h"
#include "library/media/MediaItem.h"

#include <QBrush>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QPixmap>
#include <QTimer>

class IBrowserRenderServer;
class MainScene;
class QGraphicsPixmapItem;
class VxImageBuffer;

// The single-image preview. Item coordinates are image pixels; the scene
// moves and scales it. Every change of what is on screen ends in
// updatePreview(), which asks the render server for exactly that.
class PreviewItem : public QGraphicsObject, public RequestClient
{
    Q_OBJECT
    Q_PROPERTY(qreal activityRotation READ activityRotation WRITE setActivityRotation)
public:
    PreviewItem(MediaItemPtr item, int splitMode, QList<QGraphicsItem*> overlayItems, QPixmap placeholder,
                IBrowserRenderServer* server);
    ~PreviewItem() override;

    // The scene indexes items by this rectangle, so prepareGeometryChange() has to come before a
    // change to whatever it is computed from, or stale areas stay on screen.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void updatePreview();
    void deliver(QVariant result, QVariant tag) override;
    void setPosAndScale(QPointF pos, qreal scale);
    void requestForGeometry(QPointF pos, qreal scale);
    void setShowOriginal(bool on);
    bool isShowingOriginal() const { return showOriginal; }
    void setSplitMode(int mode);
    // A plain flag, not a counter: after two holds a single releaseGeometry() ends both. Neither
    // call starts a render or a timer itself.
    void holdGeometry() { geometryHeld = true; }
    void releaseGeometry() { geometryHeld = false; }
    void cancelRequests();
    // Gives the overlay items that are still children of this preview no
    // parent, so they survive it, and forgets them.
    void releaseOverlays();
    Qt::CursorShape viewCursorShape() const;

    MediaItemPtr media() const { return mediaItem; }
    QSize imageSize() const { return size; }

    // Read by tests and the benchmark.
    const QPixmap& processedWholePixmap() const { return processedWhole; }
    // Returns the member by reference, so a caller comparing before and after must take a copy,
    // which is cheap because QPixmap shares its data.
    const QPixmap& processedDetailPixmap() const { return processedDetail; }
    bool isDetailNeeded() const { return detailNeeded; }
    bool isRedrawPending() const { return redrawPending; }
    // The clock doubles as the flag: a QElapsedTimer is invalid until it is started, and again
    // after invalidate().
    bool isActivityArmed() const { return activityClock.isValid(); }
    bool isActivityShown() const;
    // Geometry changes wait for the debounce to decide their renders.
    bool isGeometryPending() const { return geometryTimer.isActive(); }
    QVariant wholeTag() const;
    QVariant detailTag() const;
    QVariant unprocessedWholeTag() const;
    QVariant unprocessedDetailTag() const;

    qreal activityRotation() const;
    void setActivityRotation(qreal r);

protected:
    bool sceneEvent(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private slots:
    void geometryChanged();
    void activityDisplay();
    void activityAnimationStep();

private:
    MainScene* mainScene() const;
    QRectF visibleImageRect() const;
    QRectF previewImageRect() const;
    bool isBusy(const QVariant& tag);
    void armActivity();
    void stopActivity();
    void requestUnprocessed();
    // QPixmap belongs to the GUI thread, so this conversion has to run there.
    QPixmap toPixmap(const std::shared_ptr<VxImageBuffer>& buffer) const;
    bool drawnUnscaled(QPainter* painter, const QPixmap& pixmap) const;

    IBrowserRenderServer* server;
    QTimer geometryTimer;
    QElapsedTimer geometryClock;
    MediaItemPtr mediaItem;
    QSize size;
    QPixmap processedWhole;
    QPixmap processedDetail;
    QPixmap unprocessedWhole;
    QPixmap unprocessedDetail;
    QRectF processedDetailRect;
    QRectF requestedDetailRect;
    QRectF unprocessedDetailRect;
    QRectF requestedUnprocessedRect;
    bool detailNeeded = false;
    bool detailDelivered = false;
    bool geometryHeld = false;
    bool unprocessedNeeded = false;
    bool showOriginal = false;
    MediaCacheRequest detailRequest;
    MediaCacheRequest wholeRequest;
    bool wholeRequested = false;
    bool dragging = false;
    QPointF pressPos;
    int splitMode = 0;
    bool redrawPending = false;
    // These pointers do not turn null when an item is deleted. A QGraphicsItem deletes its
    // children in its destructor, so overlays still parented here must be released first if they
    // are to live on.
    QList<QGraphicsItem*> overlayItems;
    QBrush checkerBrush;
    bool hasAlpha = false;
    QGraphicsPixmapItem* activityIndicator = nullptr;
    QElapsedTimer activityClock;
    QTimer activityTimer;
    bool updatedOnce = false;
};
