/*
 * Shows a folder's path as a caption drawn by a child text item, so the folder item itself paints
 * nothing, and paints the strip's drag bar as a row of dots.
 */
#include "ui/browser/FolderItem.h"

#include <QPainter>

FolderItem::FolderItem(MediaItemPtr f, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , label(new QGraphicsTextItem(this))
    , folder(std::move(f))
{
    label->setPlainText(folder ? folder->GetPath() : QString());
    label->setDefaultTextColor(Qt::lightGray);
}

void ResizeHandlerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = boundingRect();
    painter->fillRect(r, Qt::black);
    const int d = int(r.height() - 2);
    painter->setBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // At height 7, d is 5; with a width of 100 the dots start at x 37, 44, 51 and 58.
    for (int x = int(r.width() * 0.5 - 2.5 * d); x <= r.width() * 0.5 + 2.5 * d; x = int(x + 1.5 * d))
        painter->drawEllipse(QRect(x, 1, d, d));
    painter->setRenderHint(QPainter::Antialiasing, false);
}
