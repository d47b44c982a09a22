#pragma once

#include "render/overlay/SingleLayerList.h"
#include "render/pipeline/PipelineState.h"

#include <string>

class LumetraRenderPipeline;
class ProgressRange;
struct RenderContext;

// The overlay layers a product pipeline keeps between blocks: the light
// effect and the texture (composited before the grain) and the border
// (after it). Filled by the setup stage's builder; tasks only read it.
class OverlayLayerState : public PipelineState
{
public:
    static const std::string kKey; // "overlayLayers"

    SingleLayerList effectLayers; // [0] light effect (TLLy), [1] texture (TDLy)
    SingleLayerList borderLayers; // [0] border (TBLy)
    QStringList lastProblems;     // layers the last set-up had to switch off
};

// The setup builder: makes the default layers on first use, reads the three
// layer texts and fetches the textures that are not loaded yet.
void buildOverlayLayers(LumetraRenderPipeline& pipeline, RenderContext& context, ProgressRange& progress);

// Plugs buildOverlayLayers into the setup stage (once per process; later
// calls do nothing).
void registerOverlaySetupBuilder();

// The pipeline's overlay layers, or null before the first set-up.
const OverlayLayerState* overlayLayersOf(const LumetraRenderPipeline& pipeline);
