#pragma once

#include "render/effects/FilmGrain.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/effects/Infrared.h"
#include "render/effects/Vignette.h"
#include "render/pipeline/PipelineState.h"

#include <string>

class LumetraRenderPipeline;
class ProgressRange;
struct RenderContext;

// The spatial passes' settings, read from the parameter set once per render
// by the setup stage (they depend only on the parameters, the request
// rectangle, the scale and the pipeline's seed), so tiles never touch the
// parameter set. Main tasks call the passes' settings overloads with these.
class SpatialEffectSettings : public PipelineState
{
public:
    static const std::string kKey; // "spatialEffectSettings"

    VignetteSettings vignette;
    GrainSettings grain;
    FocusSettings focus;
    InfraredSettings infrared;
};

// Setup builder: fills the pipeline's SpatialEffectSettings for the render.
void buildSpatialEffectSettings(LumetraRenderPipeline& pipeline, RenderContext& context, ProgressRange& progress);
void registerSpatialEffectSetupBuilder();

// The settings the setup stage made, or null before it ran.
const SpatialEffectSettings* spatialEffectSettingsOf(const LumetraRenderPipeline& pipeline);
