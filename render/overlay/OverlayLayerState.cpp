/*
 * Fills the pipeline's overlay layers from the parameters at set-up and hands them out read-only
 * afterwards. The state outlives a set-up, so the layers are created once and their settings read
 * again each time.
 */
#include "render/overlay/OverlayLayerState.h"

#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "render/overlay/SingleLayer.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/SetupRenderStage.h"

#include <mutex>

const std::string OverlayLayerState::kKey = "overlayLayers";

void buildOverlayLayers(LumetraRenderPipeline& pipeline, RenderContext& context, ProgressRange&)
{
    OverlayLayerState& state = pipeline.state<OverlayLayerState>(OverlayLayerState::kKey);
    // Layers kept from an earlier set-up are reused, so a texture whose name has not changed can
    // stay loaded.
    if (state.effectLayers.isEmpty()) {
        state.effectLayers.appendLayer();
        state.effectLayers.appendLayer();
    }
    if (state.borderLayers.isEmpty())
        state.borderLayers.appendLayer();
    const MediaParams& params = *context.params;
    // The texts are read before loadTextures runs, because a changed name is what marks a texture
    // as not loaded.
    state.effectLayers.at(0)->fromString(params.getString(kKeyLightLeakLayer));
    state.effectLayers.at(1)->fromString(params.getString(kKeyTexturesLayer));
    state.borderLayers.at(0)->fromString(params.getString(kKeyBorderLayer));
    state.lastProblems = state.effectLayers.loadTextures(context.orientedWorkRect);
    state.lastProblems += state.borderLayers.loadTextures(context.orientedWorkRect);
}

void registerOverlaySetupBuilder()
{
    // The static initialiser below and outside callers both come here; call_once keeps the builder
    // from being registered twice.
    static std::once_flag once;
    std::call_once(once, [] { registerSetupBuilder(buildOverlayLayers); });
}

namespace {

// Any program that reads the overlay state links this file, and with it the
// builder that fills the state.
const bool g_registered = (registerOverlaySetupBuilder(), true);

} // namespace

const OverlayLayerState* overlayLayersOf(const LumetraRenderPipeline& pipeline)
{
    return pipeline.findState<OverlayLayerState>(OverlayLayerState::kKey);
}
