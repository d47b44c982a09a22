#include "ui/presets/HoverVisit.h"

#include <utility>

#include "library/media/ImageMediaItem.h"
#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"
#include "params/SettingKeys.h"
#include "ui/presets/SettingsScene.h"

Q_LOGGING_CATEGORY(lcPresetHover, "lumetra.presets.hover", QtWarningMsg)

namespace {

// What a photograph returns to, with every registered key its set lacks at
// the registry's default: the window shows a set only through the keys it
// holds, so a key missing here would leave its control showing the look last
// shown. The unsaved mark is the photograph's own and no default.
MediaParams ownParametersOf(const MediaParams& params)
{
    MediaParams own = MediaParams(params).completedWithDefaults();
    own.setValue(kKeyUnsavedChanges, GeneralFilter::holdsUnsavedChanges(params));
    return own;
}

// A look shown on a photograph: the look's values over the photograph's
// own, not marked as a modified setting, and with the photograph's unsaved
// mark, since a look only shown is no edit of it.
MediaParams shownOn(const MediaParams& own, const MediaParams& look)
{
    MediaParams shown = own;
    shown.assignFrom(look.values());
    shown.setValue(kKeyModified, false);
    shown.setValue(kKeyUnsavedChanges, own.value(kKeyUnsavedChanges));
    return shown;
}

} // namespace

HoverVisit::HoverVisit(SettingsScene& scene)
    : m_scene(scene)
{
}

void HoverVisit::show(const QString& key)
{
    const MediaItemPtr current = m_scene.currentImage;
    if (!m_scene.hoverPreviewEnabled() || !current || key.isEmpty())
        return;
    const MediaList photos = photographs();
    keepOwnParameters(photos);
    MediaParams look;
    m_scene.library()->GetSettingParams(key, look);
    const MediaParams onCurrent = shownOn(*ownParameters(current), look);
    Sets others;
    for (const MediaItemPtr& photo : photos)
        if (photo != current)
            others.append({photo, shownOn(*ownParameters(photo), look)});
    // The current photograph's goes out as an applied look does: the window
    // takes it, and the image browser hands it to every selected photograph,
    // each of which then gets its own.
    m_scene.library()->EmitParameters(onCurrent);
    showOn(others);
    qCDebug(lcPresetHover, "hover preview %s", qPrintable(key));
}

bool HoverVisit::end()
{
    if (m_snapshots.isEmpty())
        return false;
    const MediaItemPtr current = m_scene.currentImage;
    // The current photograph's parameters, too, go through the image browser
    // to every selected photograph: one the visit showed nothing holds its
    // own, kept now to be given back after.
    if (current)
        keepOwnParameters(photographs());
    // Emptied before anything goes out: the window's answer may reach back.
    Sets others = std::exchange(m_snapshots, {});
    for (auto it = others.begin(); it != others.end(); ++it)
        if (it->first == current) {
            const MediaParams own = it->second;
            others.erase(it);
            m_scene.library()->EmitParameters(own);
            break;
        }
    showOn(others);
    return true;
}

// The current photograph first, then the rest of the image browser's
// selection.
MediaList HoverVisit::photographs() const
{
    MediaList photos{m_scene.currentImage};
    const MediaListPtr selected = m_scene.host() ? m_scene.host()->selectedImages() : nullptr;
    for (const MediaItemPtr& item : selected ? *selected : MediaList())
        if (std::dynamic_pointer_cast<ImageMediaItem>(item) && !photos.contains(item))
            photos.append(item);
    return photos;
}

void HoverVisit::keepOwnParameters(const MediaList& photos)
{
    for (const MediaItemPtr& photo : photos)
        if (!ownParameters(photo))
            m_snapshots.append({photo, ownParametersOf(photo->GetParams())});
}

const MediaParams* HoverVisit::ownParameters(const MediaItemPtr& photo) const
{
    for (const auto& [kept, own] : m_snapshots)
        if (kept == photo)
            return &own;
    return nullptr;
}

void HoverVisit::showOn(const Sets& sets) const
{
    if (sets.isEmpty())
        return;
    if (IPresetBrowserHost* host = m_scene.host())
        host->showParameters(sets);
    else
        for (const auto& [photo, params] : sets)
            photo->SetParams(std::make_shared<MediaParams>(params));
}
