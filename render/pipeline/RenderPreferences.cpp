/*
 * Keeps one process-wide reader function behind a mutex and asks it anew at each call for the
 * current preferences.
 */
#include "render/pipeline/RenderPreferences.h"

#include "render/pipeline/RenderRequest.h"

#include <mutex>

namespace {

std::mutex g_sourceLock;
std::function<RenderPreferences()> g_source;

} // namespace

void RenderPreferences::applyTo(RenderRequest& request) const
{
    request.favorSpeed = favorSpeed;
    request.grainDisabled = grainDisabled;
    request.seed = seed;
}

void setRenderPreferenceSource(std::function<RenderPreferences()> source)
{
    std::lock_guard<std::mutex> guard(g_sourceLock);
    g_source = std::move(source);
}

RenderPreferences currentRenderPreferences()
{
    // The reader runs on a copy, outside the lock; a reader that installed another one would
    // otherwise deadlock.
    std::function<RenderPreferences()> source;
    {
        std::lock_guard<std::mutex> guard(g_sourceLock);
        source = g_source;
    }
    return source ? source() : RenderPreferences();
}
