/*
 * Reads the parameter set and the render's own inputs into one settings object, then classifies
 * the look. The classification uses fields filled earlier, so it comes near the end. Together with
 * the strip budget it decides whether a tile is rendered in strips or whole with its margin.
 */
#include "render/film/LookSettings.h"

#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "params/ParameterValues.h"
#include "params/SettingKeys.h"
#include "render/pipeline/EffectMargin.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <memory>

LookSettings LookSettings::fromParams(const MediaParams& params, const RenderContext& context, const Inputs& inputs)
{
    LookSettings s;
    s.filterMode = params.intValue(kKeyFilterMode);
    s.colourFilm = s.filterMode == kModeColorFilm;
    s.finalRender = inputs.displayMode == kPreviewDisplayModeFinal;
    s.margin = effectMargin(params, context.requestRect);

    s.basic = BasicAdjustmentSettings::fromParams(params);
    if (s.basic.isActive())
        s.basicInputs.exposure = std::make_shared<const ExposureMap>(s.basic.exposure);
    s.basicInputs.inputReplaced = inputs.lensBlurActive;
    const BasicAdjustmentSettings& b = s.basic;
    // Previews run no passes, so they need no statistics whatever the sliders say.
    s.readsStatistics = s.finalRender && b.isActive() &&
                        (b.shadows != 0.0f || b.highlights != 0.0f || b.contrast != 0.0f || b.exposure != 0.0f);
    s.vignette = VignetteSettings::fromParams(params);
    s.dyes = DyeModelSettings::fromParams(params);
    s.toneCurve = params.boolValue(kKeyToneCurveEnable);
    s.colourFilter = ColorFilterSettings::fromParams(params);
    s.toning = SplitToningSettings::fromParams(params);
    s.blackAndWhite = BlackAndWhiteWeights::fromParams(params);
    s.infrared = InfraredSettings::fromParams(params);
    s.focus = FocusSettings::fromParams(params, context.requestRect);
    s.grain = GrainSettings::fromParams(params, context.scale, context.requestRect, inputs.seed);
    // The render's switch wins over the look's own.
    s.grainOn = !inputs.grainDisabled && params.boolValue(kKeyGrainEnable);
    // A percentage becomes a blend weight: 40 gives 0.4.
    s.intensity = std::clamp(float(valueInRange(params, kKeyOutputIntensity)) * 0.01f, 0.0f, 1.0f);

    s.overlays.enabled = params.boolValue(kKeyTextureEnable);
    s.overlays.opacity = float(params.intValue(kKeyTextureOpacity)) * 0.01f;
    s.overlays.protect = float(params.intValue(kKeyTextureProtectCenter)) * 0.01f;
    // Without the key the centre keeps its default, the middle (0.5, 0.5).
    if (params.contains(kKeyTextureCenter))
        s.overlays.centre = parseCenterPoint(params.getString(kKeyTextureCenter));

    // Must follow the display mode, filter mode, basic, infrared and focus settings, since the
    // test reads them all.
    s.pointwise = mainTaskIsPointwise(s);
    s.stripBytes = inputs.stripBytes;
    return s;
}

bool mainTaskIsPointwise(const LookSettings& look)
{
    // No pass runs in a preview, so no neighbour is read even when clarity or focus is set.
    if (!look.finalRender)
        return true;
    if (look.basic.hasClarity())
        return false;
    if (look.focus.hasWork())
        return false;
    // Infrared settings count only for a colour look, whose infrared pass reads around each pixel.
    return !(look.colourFilm && look.infrared.isActive());
}
