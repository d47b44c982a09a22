// BrowserItem's selection: the selected thumbnails and their master, the
// current image they make, the clicks that select, and the edits and the
// removal that apply to every selected image.

#include "ui/browser/BrowserItem.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/MainScene.h"

#include "library/cache/RequestServer.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"

#include <QGraphicsSceneMouseEvent>

// Keeps the selection list, the master pointer and the cells' selected and isMaster flags in step,
// and announces changes through selectionChanged and currentImageChanged. A lone thumbnail is the
// current image without needing a master; adding a second makes the first one master, and
// removeFromSelection hands the role on or clears it. Ranges, select-all and modified clicks build
// on clearSelection, addToSelection and removeFromSelection. Parameter edits render nothing
// themselves: they put the cells into pendingThumbnails, which rerenderThumbnails works through
// later.
void BrowserItem::applyParamsToSelection(MediaParamsPtr p)
{
    IBrowserWindow* window = BrowserHost::window();
    for (BrowserImageItem* t : selection) {
        MediaParams copied;
        // Each thumbnail gets a MediaParams object of its own. The window decides what is copied
        // when there is one, otherwise the whole of p is; a null p leaves default parameters.
        if (window && p)
            window->copyParameters(*p, copied);
        else if (p)
            copied = *p;
        t->media->SetParams(std::make_shared<MediaParams>(copied));
        invalidateThumbnail(t);
    }
}

// Null has two meanings here: nothing is selected, or several thumbnails are selected without a
// master.
BrowserImageItem* BrowserItem::currentImage() const
{
    if (selection.isEmpty())
        return nullptr;
    if (master)
        return master;
    return selection.size() == 1 ? selection.first() : nullptr;
}

// Compares by indexOf because selection holds the thumbnails in the order they were added, not in
// display order. Null when nothing is selected.
BrowserImageItem* BrowserItem::lowestSelectedItem() const
{
    BrowserImageItem* best = nullptr;
    for (BrowserImageItem* t : selection)
        if (!best || indexOf(t) < indexOf(best))
            best = t;
    return best;
}

BrowserImageItem* BrowserItem::highestSelectedItem() const
{
    BrowserImageItem* best = nullptr;
    for (BrowserImageItem* t : selection)
        if (!best || indexOf(t) > indexOf(best))
            best = t;
    return best;
}

BrowserImageItem* BrowserItem::nextImageAfterSelection() const
{
    BrowserImageItem* h = highestSelectedItem();
    if (!h)
        return nullptr;
    for (int k = indexOf(h) + 1; k < items.size(); ++k)
        if (BrowserImageItem* t = thumbnailAt(k))
            return t;
    return nullptr;
}

BrowserImageItem* BrowserItem::lastImageItem() const
{
    for (int k = items.size() - 1; k >= 0; --k)
        if (BrowserImageItem* t = thumbnailAt(k))
            return t;
    return nullptr;
}

// The media come in the order of selecting, so a range picked backwards is not sorted by position.
MediaListPtr BrowserItem::selectedMediaList() const
{
    auto list = std::make_shared<MediaList>();
    for (BrowserImageItem* t : selection)
        list->append(t->media);
    return list;
}

// Sets the cell's flag but leaves the master member to the caller. The signal carries master
// rather than item, so master must be assigned before a call with on set. Unmarking emits nothing.
void BrowserItem::markMaster(BrowserImageItem* item, bool on)
{
    if (!item)
        return;
    item->isMaster = on;
    item->update();
    if (on && std::dynamic_pointer_cast<ImageMediaItem>(item->media))
        emit currentImageChanged(master);
}

// Deselects all but the thumbnails in except, which keep their order. The master goes too unless
// it is in except. Callers that select something straight afterwards pass false, so that no
// passing null is announced as the current image.
void BrowserItem::clearSelection(bool emitSignal, QList<BrowserImageItem*> except)
{
    BrowserImageItem* old = currentImage();
    QList<BrowserImageItem*> kept;
    for (BrowserImageItem* t : selection) {
        if (except.contains(t)) {
            kept.append(t);
        } else {
            t->selected = false;
            t->update();
        }
    }
    const bool changed = kept.size() != selection.size();
    selection = kept;
    if (master && !except.contains(master)) {
        markMaster(master, false);
        master = nullptr;
    }
    if (changed)
        emit selectionChanged();
    if (emitSignal) {
        BrowserImageItem* now = currentImage();
        // Stays silent only if the same image is still current; a null is sent even when there was
        // no current image before.
        if (!(now == old && now))
            emit currentImageChanged(now);
    }
}

void BrowserItem::addToSelection(BrowserImageItem* item)
{
    if (!item || selection.contains(item))
        return;
    // A second thumbnail turns the first into the master. That one was already the current image,
    // so signals are blocked to avoid announcing it again.
    if (selection.size() == 1) {
        master = selection.first();
        blockSignals(true);
        markMaster(master, true);
        blockSignals(false);
    }
    item->selected = true;
    item->update();
    selection.append(item);
    if (selection.size() == 1)
        emit currentImageChanged(currentImage());
    emit selectionChanged();
}

// With A as master and B selected, removing A leaves B alone without a master and announces B;
// removing B clears A's mark but announces nothing, as A stays current. With A, B and C, removing
// A makes B the master, and markMaster does the announcing.
void BrowserItem::removeFromSelection(BrowserImageItem* item)
{
    BrowserImageItem* oldMaster = master;
    item->selected = false;
    item->update();
    if (selection.removeAll(item) > 0)
        emit selectionChanged();
    bool signalled = false;
    if (item == master) {
        markMaster(item, false);
        // While removeSelected runs, the role is not handed on, since the next thumbnails are
        // about to go as well.
        if (selection.size() >= 2 && !removingSelection) {
            master = selection.first();
            markMaster(master, true);
            signalled = true;
        } else {
            master = nullptr;
        }
    }
    if (selection.size() < 2) {
        if (!removingSelection && master) {
            markMaster(master, false);
            master = nullptr;
        }
        if (selection.isEmpty()) {
            emit currentImageChanged(nullptr);
            return;
        }
    }
    if (!removingSelection && !signalled && currentImage() != oldMaster)
        emit currentImageChanged(currentImage());
}

void BrowserItem::makeSelected(BrowserImageItem* item)
{
    // The current image is announced once, after the new thumbnail is in place. The item must not
    // be null.
    clearSelection(false);
    item->selected = true;
    item->update();
    selection.append(item);
    emit currentImageChanged(currentImage());
    emit selectionChanged();
}

void BrowserItem::selectFirstImage()
{
    if (items.isEmpty()) {
        emit currentImageChanged(currentImage());
        return;
    }
    // The first cell can still be null until its page is filled.
    if (!items[0])
        FillPage(0);
    if (BrowserImageItem* t = thumbnailAt(0))
        makeSelected(t);
}

void BrowserItem::selectRange(BrowserImageItem* anchor, BrowserImageItem* target)
{
    // Makes the next scrollToItem call return at once and reset the flag, so selecting a range
    // does not move the view.
    suppressNextScroll = true;
    const int low = std::min(indexOf(anchor), indexOf(target));
    const int high = std::max(indexOf(anchor), indexOf(target));
    // The two ends stay selected if they already were, so they do not flicker through a deselect.
    // For an anchor at 5 and a target at 2, the loop then adds 2, 3 and 4 around the kept 5.
    QList<BrowserImageItem*> kept;
    if (anchor->selected)
        kept.append(anchor);
    if (target->selected)
        kept.append(target);
    clearSelection(false, kept);
    for (int k = low; k <= high; ++k) {
        BrowserImageItem* t = thumbnailAt(k);
        if (t && !kept.contains(t))
            addToSelection(t);
    }
    if (master != anchor) {
        const bool hadMaster = master != nullptr;
        if (master)
            markMaster(master, false);
        master = anchor;
        // Replacing another master announces the anchor; setting one where there was none is done
        // silently.
        if (!hadMaster)
            blockSignals(true);
        markMaster(anchor, true);
        if (!hadMaster)
            blockSignals(false);
    }
}

void BrowserItem::deselectRange(BrowserImageItem* from, BrowserImageItem* to)
{
    const int low = std::min(indexOf(from), indexOf(to));
    const int high = std::max(indexOf(from), indexOf(to));
    for (int k = low; k <= high; ++k)
        if (BrowserImageItem* t = thumbnailAt(k))
            if (t->selected)
                removeFromSelection(t);
    if (selection.size() >= 2 && !master) {
        master = highestSelectedItem();
        markMaster(master, true);
    }
}

void BrowserItem::selectAll()
{
    // Fills the pages first, because only cells that hold a thumbnail can be selected.
    for (int i = 0; i < pages.size(); ++i)
        FillPage(i);
    for (int k = 0; k < items.size(); ++k)
        if (BrowserImageItem* t = thumbnailAt(k))
            addToSelection(t);
}

void BrowserItem::deselectAllButMaster()
{
    if (selection.size() < 2)
        return;
    // Loops over a copy because removeFromSelection changes selection.
    const QList<BrowserImageItem*> copy = selection;
    for (BrowserImageItem* t : copy)
        if (t != master || !master)
            removeFromSelection(t);
}

void BrowserItem::removeSelected()
{
    // Keeps removeFromSelection from passing the master role along and announcing each passing
    // current image; a null is announced once the selection is empty.
    removingSelection = true;
    const QList<BrowserImageItem*> copy = selection;
    for (BrowserImageItem* t : copy) {
        removeFromSelection(t);
        server->requestServer()->CancelRequest(this, pointerTag(t));
        // Holds the media beyond the deletion of its cell, for the RemoveItem call below.
        MediaItemPtr media = t->media;
        if (thumbnailsById.contains(media->id)) {
            // The cell has to leave the parent, the lookup tables and the scene before it is
            // deleted. deliver checks liveThumbnails, so a late picture for this cell is dropped.
            t->setParentItem(nullptr);
            thumbnailsById.remove(media->id);
            pendingThumbnails.remove(t);
            liveThumbnails.remove(t);
            const int k = indexOf(t);
            // The slot is set to null rather than taken out, so the indexes of the other cells
            // hold during the loop.
            if (k >= 0 && k < items.size() && items[k] == t)
                items[k] = nullptr;
            if (scene())
                scene()->removeItem(t);
            delete t;
        }
        if (anchorItem == t)
            anchorItem = nullptr;
        DBManager::instance()->RemoveItem(media);
    }
    selection.clear();
    master = nullptr;
    removingSelection = false;
    if (MainScene* s = mainScene())
        s->layoutScene();
}

// Passes the same p to each image, unlike applyParamsToSelection, which makes a copy for each.
void BrowserItem::setParamsToSelectedItems(MediaParamsPtr p)
{
    for (BrowserImageItem* t : selection) {
        t->media->SetParams(p);
        server->requestServer()->CancelRequest(this, pointerTag(t));
        pendingThumbnails.insert(t);
    }
}

void BrowserItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    MainScene* s = mainScene();
    const int state = s ? s->currentState() : -1;
    if (state == MainScene::Grid || state == MainScene::Preview) {
        BrowserImageItem* hit = nullptr;
        for (QGraphicsItem* child : childItems()) {
            auto* t = dynamic_cast<BrowserImageItem*>(child);
            if (t && t->isVisible() && t->boundingRect().contains(t->mapFromScene(event->scenePos()))) {
                hit = t;
                break;
            }
        }
        if (hit && event->button() == Qt::LeftButton) {
            const Qt::KeyboardModifiers mods = event->modifiers();
            if (mods == Qt::NoModifier) {
                // A plain click on one of several selected thumbnails only moves the master there
                // and keeps the selection; any other plain click selects that thumbnail alone.
                if (hit->selected && master) {
                    markMaster(master, false);
                    master = hit;
                    markMaster(hit, true);
                } else {
                    clearSelection(false);
                    hit->selected = true;
                    hit->update();
                    if (!selection.contains(hit))
                        selection.append(hit);
                    emit currentImageChanged(currentImage());
                }
            } else if (mods == Qt::ControlModifier) {
                // The modifiers are compared for equality, so Ctrl and Shift held together change
                // nothing.
                if (hit->selected)
                    removeFromSelection(hit);
                else
                    addToSelection(hit);
            } else if (mods == Qt::ShiftModifier) {
                BrowserImageItem* anchor = master ? master : (selection.isEmpty() ? nullptr : selection.first());
                // With nothing selected there is no anchor, and a Shift click does nothing.
                if (anchor)
                    selectRange(anchor, hit);
            }
        }
    }
    QGraphicsObject::mousePressEvent(event);
}
