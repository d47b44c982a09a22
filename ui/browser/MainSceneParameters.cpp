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
    copiedSetting = item->media->GetParams();
    if (IBrowserWindow* window = BrowserHost::window())
        if (QAction* paste = window->pastePresetAction())
            paste->setEnabled(true);
}

void MainScene::pasteSetting()
{
    browser->applyParamsToSelection(std::make_shared<MediaParams>(copiedSetting));
    browser->rerenderThumbnails();
    if (preview)
        preview->updatePreview();
}

void MainScene::ForceAbortRenderingForSelectedImages()
{
    if (preview)
        preview->cancelRequests();
}
