#pragma once

#include <cstdint>
#include <functional>

struct RenderRequest;

// The choices of the program that every render through the media cache's
// entry takes: its preferences ("Favor Speed Factor", "Disable Grain") and
// its seed policy. render/ reads no preference store; the program installs
// a reader at start-up, before renders run (without one, the defaults).
struct RenderPreferences
{
    int favorSpeed = 50;
    bool grainDisabled = false;
    // Negative: the clock's millisecond, per render.
    int32_t seed = -1;

    // Copies the choices into a request's fields.
    void applyTo(RenderRequest& request) const;
};

void setRenderPreferenceSource(std::function<RenderPreferences()> source);
// The installed reader's answer, or the defaults.
RenderPreferences currentRenderPreferences();
