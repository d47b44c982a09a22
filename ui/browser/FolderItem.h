#pragma once

#include "library/media/MediaItem.h"

#include <QGraphicsItem>
#include <QGraphicsTextItem>

// The label of a folder in the grid; in the strip folders take no room.
class FolderItem : public QGraphicsItem
{
public:
    explicit FolderItem(MediaItemPtr folder, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return label->boundingRect(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

    QGraphicsTextItem* label;
    MediaItemPtr folder;
};

// The bar on top of the strip that the user drags to change its height.
class ResizeHandlerItem : public QGraphicsItem
{
public:
    explicit ResizeHandlerItem(QGraphicsItem* parent = nullptr)
        : QGraphicsItem(parent)
    {
    }

    QRectF boundingRect() const override { return rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;
    void setRect(const QRectF& r)
    {
        prepareGeometryChange();
        rect = r;
    }

    QRectF rect{0, 0, 10, 7};
};
