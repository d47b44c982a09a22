// BrowserItem's keyboard navigation: the arrow keys step along the row or
// the column, Shift grows or shrinks the range, and the item scrolls to
// bring the new current thumbnail into view.

#include "ui/browser/BrowserItem.h"

#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"

#include <QGuiApplication>
#include <QPropertyAnimation>

namespace {

bool shiftHeld()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

} // namespace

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
    BrowserImageItem* from = selectionEnd(step);
    for (int k = indexOf(from) + step; k >= 0 && k < items.size(); k += step) {
        BrowserImageItem* t = thumbnailAt(k);
        if (t && (!inColumn || sameColumn(t, from)))
            return t;
    }
    return nullptr;
}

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

void BrowserItem::scrollToItem(BrowserImageItem* item, bool animate, bool whole)
{
    if (!item)
        return;
    if (suppressNextScroll) {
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
        connect(animation, &QPropertyAnimation::finished, this, &BrowserItem::startThumbUpdateTimer);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setPos(newPos);
        startThumbUpdateTimer();
    }
}
