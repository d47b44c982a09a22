#pragma once

#include "render/pipeline/RenderPreferences.h"

// The render choices of the preference store: "Favor Speed Factor" (root
// group) and the filter window's "Disable Grain", with the clock's seed.
RenderPreferences readRenderPreferences();

// Installs readRenderPreferences as the source of every render through the
// media cache; call once at start-up, before renders run.
void installRenderPreferenceReader();
