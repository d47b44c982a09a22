// MainScene's side of the selection: a new current image swapped into the
// preview and its look handed on, the steps to the next image in either
// state, and selecting all, deselecting and removing the selected images.

#include "ui/browser/MainScene.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/PreviewItem.h"

#include "library/media/DBManager.h"

#include <QMessageBox>

// In the grid only the signals go out. In the preview the old item is replaced outright by one for
// the new image, fitted to the view whatever zoom the old one had.
void MainScene::SelectionChanged()
{
    BrowserImageItem* c = browser->currentImage();
    if (state == Preview && c) {
        previewSource = c;
        if (preview) {
            // Deletion waits for the event loop, because a press on the strip can bring this call
            // while the scene is still handing the same press round to its items.
            preview->cancelRequests();
            preview->hide();
            removeItem(preview);
            // The overlay items go to the next preview now, not when this
            // one is deleted.
            preview->releaseOverlays();
            retiredPreviews.removeAll(nullptr);
            retiredPreviews.append(preview);
            preview->deleteLater();
        }
        preview = makePreview(c->media, c->thumbnailPixmap());
        qreal s;
        QPointF p;
        // Added before it is placed: setPosAndScale reports the visible rectangle through the
        // item's scene and skips that while there is none.
        addItem(preview);
        preview->setZValue(0);
        computeFit(s, p);
        preview->setPosAndScale(p, s);
        browser->scrollToItem(c, true, true);
        fitMode = true;
        emit ZoomWasFit(s);
    }
    if (c) {
        emit currentImageChanged(c->media, c->thumbnailPixmap());
        auto set = std::make_shared<MediaParams>(c->media->GetParams().completedWithDefaults());
        // While the flag is set onNewParameters returns at once, so the look sent from here is not
        // written back to the selected images.
        emittingBrowserParameters = true;
        emit newParametersFromBrowser(set);
        emittingBrowserParameters = false;
    } else {
        emit currentImageChanged(std::make_shared<MediaItem>(MediaItem::ImageKind), QPixmap());
        // Collections do not count: a list of nothing but collections clears initialised just as
        // an empty one does.
        const bool anyImage =
            std::any_of(mediaList->begin(), mediaList->end(), [](const MediaItemPtr& m) { return !m->IsCollection(); });
        if (!anyImage)
            initialised = false;
    }
}

void MainScene::nextImage()
{
    // Neither transition state passes, so a step asked for during the animation is dropped.
    if (state == Grid || state == Preview)
        browser->nextImage();
}

void MainScene::previousImage()
{
    if (state == Grid || state == Preview)
        browser->previousImage();
}

void MainScene::upImage()
{
    if (state == Grid)
        browser->upImage();
    else if (state == Preview)
        browser->previousImage();
}

void MainScene::downImage()
{
    if (state == Grid)
        browser->downImage();
    else if (state == Preview)
        browser->nextImage();
}

void MainScene::selectAll()
{
    browser->selectAll();
}

void MainScene::deselectAll()
{
    browser->deselectAllButMaster();
}

void MainScene::removeSelected()
{
    // question() runs its own event loop, so the command can come in again while the box is open;
    // the flag turns that call away. Both ways out below have to clear it.
    if (browser->selectedThumbnails().isEmpty() || removing)
        return;
    removing = true;
    IBrowserWindow* window = BrowserHost::window();
    QWidget* parent = dynamic_cast<QWidget*>(window);
    // No is the default: a stray Return keeps the photographs.
    if (QMessageBox::question(parent, tr("Remove Selected"), tr("Are you sure you want to remove the selected images?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        removing = false;
        return;
    }
    BrowserImageItem* follower = browser->nextImageAfterSelection();
    // The follower is kept by its media, and its thumbnail is looked up again once the list has
    // been laid out anew.
    MediaItemPtr followerMedia = follower ? follower->media : nullptr;
    browser->removeSelected();
    MediaListPtr list = DBManager::instance()->GetItems(MediaItem::AnyKind, 0);
    browser->recalculateLayout(list);
    selectedFoldersHaveChanged(list);
    browser->selectFirstImage();
    if (browser->selectedThumbnails().isEmpty())
        emit currentImageChanged(std::make_shared<MediaItem>(MediaItem::ImageKind), QPixmap());
    // The follower is shown if it still has a thumbnail, else the last image; with no image left
    // the preview is asked to close.
    if (state == Preview) {
        BrowserImageItem* next = followerMedia ? browser->thumbnailFor(followerMedia) : nullptr;
        if (next)
            browser->makeSelected(next);
        else if (BrowserImageItem* last = browser->lastImageItem())
            browser->makeSelected(last);
        else
            openPreview(nullptr);
    }
    removing = false;
    HideOrShowFilmStripBasedonNumberOfPics();
}
