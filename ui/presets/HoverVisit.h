#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <memory>

#include "params/MediaParams.h"
#include "ui/presets/IPresetBrowserHost.h"

class SettingsScene;

// Which look the pointer previews, for the window checks (QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcPresetHover)

// A visit of the pointer to the preset browser. Each look whose thumbnail
// the pointer enters is shown on the selected photographs, on each one on
// top of its own parameters, as a click would land it; when the visit ends,
// every photograph it showed a look on gets its own parameters back, unsaved
// mark included, and the window the current photograph's. A look only shown
// is no edit: the visit adds no undo step and marks nothing unsaved.
//
// A photograph's own parameters are kept when the first look reaches it, not
// when the pointer enters the browser: until then they are its own anyway,
// and whatever changed them in between (a look saved with Ctrl+S, a number
// typed while the pointer rested on the browser, another photograph made
// current) is what it returns to. GUI thread only.
class HoverVisit
{
public:
    explicit HoverVisit(SettingsScene& scene);

    // The pointer entered the thumbnail of the setting `key`. Nothing while
    // the preview is switched off or there is no current photograph.
    void show(const QString& key);
    // Gives every photograph shown a look its own parameters back; the next
    // look shown starts a new visit. Returns whether a look was shown.
    bool end();
    // A look is shown that the end of the visit takes back.
    bool previewShown() const { return !m_snapshots.isEmpty(); }

private:
    using Sets = IPresetBrowserHost::ImageSets;

    MediaList photographs() const;
    void keepOwnParameters(const MediaList& photos);
    // Null for a photograph the visit has shown nothing.
    const MediaParams* ownParameters(const MediaItemPtr& photo) const;
    // Photographs other than the current one: through the image browser,
    // not the window.
    void showOn(const Sets& sets) const;

    SettingsScene& m_scene;
    // Each photograph holding a look shown by the visit, with its hover
    // snapshot: the parameters it returns to.
    Sets m_snapshots;
};
