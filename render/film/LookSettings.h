#pragma once

#include "render/effects/FilmGrain.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/effects/Infrared.h"
#include "render/effects/Vignette.h"
#include "render/film/BlackAndWhiteConversion.h"
#include "render/film/CenterPoint.h"
#include "render/passes/BasicAdjustments.h"
#include "render/passes/ColorFilterAndSaturation.h"
#include "render/passes/DyeModel.h"
#include "render/passes/SplitToning.h"

#include <cstddef>
#include <cstdint>

class MediaParams;
struct RenderContext;

// How the texture, light-effect and border layers are laid over the look.
struct OverlaySettings
{
    bool enabled = false; // TXen
    float opacity = 1.0f; // TLop x 0.01
    float protect = 0.0f; // TLpr x 0.01
    CenterPoint centre;   // TLcp
};

// Everything the main tasks read of a look, made once when a render is set
// up: every pass's settings (clamped and converted), the parsed colours,
// the exposure tables and, once the statistics stage has run, the whole
// image's statistics. Tasks get it as a const reference and never touch the
// parameter set.
struct LookSettings
{
    // What the render asks beyond the parameter set.
    struct Inputs
    {
        // The pipeline's seed, added to RndS by the grain.
        int32_t seed = 0;
        // Grain off whatever the look says ("Disable Grain").
        bool grainDisabled = false;
        // The lens-blur stages fill the work image instead of the block input.
        bool lensBlurActive = false;
        // The pipeline's display mode: kPreviewDisplayModeFinal renders the look.
        int32_t displayMode = 0;
        // The request's strip budget; 0 renders every tile whole.
        size_t stripBytes = 0;
    };

    static LookSettings fromParams(const MediaParams& params, const RenderContext& context, const Inputs& inputs);

    int32_t filterMode = 0;
    bool colourFilm = true;
    // Final render (kPreviewDisplayModeFinal): the passes run; a preview of
    // the blur regions shows the image as it comes in.
    bool finalRender = true;
    // Input pixels the spatial passes read around a tile.
    int margin = 0;
    // Every pass reads only the pixel it writes (see mainTaskIsPointwise).
    bool pointwise = true;
    // Bytes of work image a strip of pointwise passes may hold; 0 renders
    // every tile whole.
    size_t stripBytes = 0;

    BasicAdjustmentSettings basic;
    BasicAdjustmentInputs basicInputs;
    // Whether a pass the look turns on reads the whole image's statistics
    // (shadows and highlights, contrast, exposure); without one the
    // statistics stage measures nothing.
    bool readsStatistics = false;
    VignetteSettings vignette;
    DyeModelSettings dyes;
    bool toneCurve = false; // TCen
    ColorFilterSettings colourFilter;
    SplitToningSettings toning;
    BlackAndWhiteWeights blackAndWhite;
    InfraredSettings infrared;
    FocusSettings focus;
    GrainSettings grain;
    bool grainOn = true;
    // The look's strength (OvIn), 0..1: below 1 the work image is blended
    // back towards a copy of itself taken before the passes.
    float intensity = 1.0f;
    OverlaySettings overlays;
};

// Whether every pass the look runs reads only the pixel it writes (and its
// position in the image: vignette, grain and the texture layers), never its
// neighbours as clarity, focus and sharpening, halation and the colour
// infrared do. A pointwise look renders a tile a few rows at a time, so each
// strip's float image stays in the core's cache from the first pass to the
// write-out instead of every pass streaming the whole tile through memory.
bool mainTaskIsPointwise(const LookSettings& look);
