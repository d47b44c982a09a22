/*
 * Reads the settings of the four spatial effects from the parameter set into one state object kept
 * in the pipeline, which later code fetches by its key through spatialEffectSettingsOf. The
 * builder that does so registers itself during static initialisation, before any render asks for
 * it.
 */
#include "render/effects/SpatialEffectSettings.h"

#include "params/MediaParams.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/SetupRenderStage.h"

#include <mutex>

const std::string SpatialEffectSettings::kKey = "spatialEffectSettings";

void buildSpatialEffectSettings(LumetraRenderPipeline& pipeline, RenderContext& context, ProgressRange&)
{
    SpatialEffectSettings& s = pipeline.state<SpatialEffectSettings>(SpatialEffectSettings::kKey);
    const MediaParams& params = *context.params;
    s.vignette = VignetteSettings::fromParams(params);
    // Grain alone also takes the scale and the pipeline's seed.
    s.grain = GrainSettings::fromParams(params, context.scale, context.requestRect, pipeline.seed);
    s.focus = FocusSettings::fromParams(params, context.requestRect);
    s.infrared = InfraredSettings::fromParams(params);
}

void registerSpatialEffectSetupBuilder()
{
    static std::once_flag once;
    // Static initialisation already calls this function, so call_once keeps a further explicit
    // call from registering the builder twice.
    std::call_once(once, [] { registerSetupBuilder(buildSpatialEffectSettings); });
}

namespace {

// Whoever reads the settings links this file and thereby the builder.
const bool g_registered = (registerSpatialEffectSetupBuilder(), true);

} // namespace

const SpatialEffectSettings* spatialEffectSettingsOf(const LumetraRenderPipeline& pipeline)
{
    return pipeline.findState<SpatialEffectSettings>(SpatialEffectSettings::kKey);
}
