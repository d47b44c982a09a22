#pragma once

#include "library/media/MediaItem.h"

#include <QGraphicsItem>
#include <QGraphicsPixmapItem>
#include <QMetaType>

// One cell of the film strip or grid: a frame that shows the selection and
// the thumbnail picture inside a 6-pixel margin.
class BrowserImageItem : public QGraphicsItem
{
public:
    explicit BrowserImageItem(MediaItemPtr media, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return cellRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setCellSize(QSize size);
    void setThumbnail(QPixmap pixmap);
    bool fitsImage() const;
    // Drops a rendered picture, keeping the shared placeholder, so that far
    // away cells hold no pixels of their own.
    void releaseThumbnail();
    bool hasRenderedThumbnail() const { return rendered; }
    QPointF positionOnImage(QPointF scenePos) const;
    QPixmap thumbnailPixmap() const { return pixmapItem->pixmap(); }
    // The file name over the image's size, or over why the file cannot be
    // read: a broken file's cell shows a stand-in picture whose size would
    // tell nothing.
    QString toolTipText() const;

    MediaItemPtr media;
    QRectF cellRect;
    int thumbWidth = -1;
    int thumbHeight = -1;
    QGraphicsPixmapItem* pixmapItem;
    bool needsThumbnail = true;
    bool selected = false;
    bool isMaster = false;
    bool sizeClamped = false;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QSize imageSize() const;
    bool rendered = false;
};

Q_DECLARE_METATYPE(BrowserImageItem*)
