// MainScene's route for parameter changes: edits written to the selected
// images, the redraw that gathers a burst of them, the rendered pictures
// reported back, and copy and paste of a look.

#include "ui/browser/MainScene.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/PreviewItem.h"

#include "library/media/ImageMediaItem.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

#include <QAction>

void MainScene::OnUIParameterChanged(int key, QVariant value)
{
    bool changed = false;
    for (BrowserImageItem* t : browser->selectedThumbnails()) {
        if (!std::dynamic_pointer_cast<ImageMediaItem>(t->media))
            continue;
        t->media->SetParam(key, value);
        const MediaParams params = t->media->GetParams();
        const bool modified = params.contains(kKeyModified)
                                  ? params.value(kKeyModified).toBool()
                                  : ParameterRegistry::instance().defaultValue(kKeyModified).toBool();
        if (!modified)
            t->media->SetParam(kKeyModified, true);
        browser->invalidateThumbnail(t);
        changed = true;
    }
    if (changed || preview)
        triggerRedraw();
}

void MainScene::onNewParameters(MediaParamsPtr p)
{
    if (emittingBrowserParameters)
        return;
    browser->setParamsToSelectedItems(p);
    triggerRedraw();
}

void MainScene::showParameters(const QList<QPair<MediaItemPtr, MediaParams>>& sets)
{
    for (const auto& [media, params] : sets) {
        media->SetParams(std::make_shared<MediaParams>(params));
        if (BrowserImageItem* thumbnail = browser->thumbnailFor(media))
            browser->invalidateThumbnail(thumbnail);
    }
    triggerRedraw();
}

void MainScene::triggerRedraw()
{
    if (!redrawClock.isValid() || !redrawTimer.isActive()) {
        redrawClock.start();
        if (!redrawTimer.isActive())
            redrawTimer.start(10);
    } else if (redrawClock.nsecsElapsed() > 10 * 1000 * 1000) {
        // Measured in nanoseconds: whole milliseconds would read the first
        // 10 ms tick as "not yet" and cost every burst a second tick.
        redrawTimer.stop();
        redrawClock.invalidate();
        if (preview) {
            preview->updatePreview();
            thumbnailsFollowPreview = true;
        } else {
            browser->rerenderThumbnails();
        }
    }
}

void MainScene::renderedImageArrived(QGraphicsItem* source)
{
    if (state == Preview && source == preview) {
        emit NewRenderedImageOfSelectedItem();
        if (thumbnailsFollowPreview)
            browser->rerenderThumbnails();
    } else if (state == Grid && source == browser) {
        emit NewRenderedImageOfSelectedItem();
    }
}

void MainScene::copySetting()
{
    BrowserImageItem* item = browser->currentImage();
    if (!item)
        return;
    // A hovered look is only shown: the copy takes the applied one.
    if (IBrowserWindow* window = BrowserHost::window())
        window->endHoverPreview();
    copiedSetting = item->media->GetParams();
    if (IBrowserWindow* window = BrowserHost::window())
        if (QAction* paste = window->pastePresetAction())
            paste->setEnabled(true);
}

void MainScene::pasteSetting()
{
    IBrowserWindow* window = BrowserHost::window();
    // Ended first, or leaving the preset browser would give the images back
    // the look from before the paste.
    if (window)
        window->endHoverPreview();
    const QList<BrowserImageItem*> selected = browser->selectedThumbnails();
    BrowserImageItem* shown = browser->currentImage();
    if (!shown && !selected.isEmpty())
        shown = selected.first();
    // The look the paste replaces is kept first, so that one undo gives it
    // back (the history holds the window's sets, not each image's).
    if (window && shown)
        window->AddStepToUndoStack();
    browser->applyParamsToSelection(std::make_shared<MediaParams>(copiedSetting));
    browser->rerenderThumbnails();
    if (preview)
        preview->updatePreview();
    if (!shown)
        return;
    // The window takes the pasted look as its current set, which its controls
    // show and the next edit builds on (otherwise that edit would write the
    // old set back).
    auto set = std::make_shared<MediaParams>(shown->media->GetParams().completedWithDefaults());
    emittingBrowserParameters = true;
    emit newParametersFromBrowser(set);
    emittingBrowserParameters = false;
    if (window)
        window->AddStepToUndoStack();
}

void MainScene::ForceAbortRenderingForSelectedImages()
{
    if (preview)
        preview->cancelRequests();
}
