#pragma once

#include "params/MediaParams.h"

#include <QList>
#include <QUrl>

class QAction;

// What the image browser needs of the main window it lives in. The filter
// window implements it; the browser finds it through the application's
// mainWindowPtr() and copes with its absence.
class IBrowserWindow
{
public:
    virtual ~IBrowserWindow() = default;

    // Copies the whole set with the window's copy rule (which may add its own
    // pending choices to the copy).
    virtual void copyParameters(const MediaParams& from, MediaParams& to) = 0;
    // The "Paste Preset" action; null where the window has none.
    virtual QAction* pastePresetAction() const = 0;
    // The state the window last saw in the application's state-change events.
    virtual Qt::ApplicationState applicationState() const = 0;
    virtual void AddStepToUndoStack() = 0;
    // Ends a look the window only previews (the preset browser's hover), so
    // that a copy or a paste acts on the look applied to the images.
    virtual void endHoverPreview() { }
    virtual void urlsDropped(QList<QUrl> urls) = 0;
};
