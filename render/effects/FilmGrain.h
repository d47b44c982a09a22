#pragma once

#include "base/core/IntRect.h"

class MediaParams;
class ProgressUpdateSink;
class VxImageBuffer;
struct RenderContext;
namespace separable {
enum class VectorWidth;
}

// The grain's parameters for one render, converted and clamped.
struct GrainSettings
{
    float cellSize = 1.0f;       // working pixels, at least 1
    float strengthFactor = 1.0f; // min(1, unclamped cell)
    float shadow = 0.0f;         // a_s
    float midtone = 0.0f;        // a_m
    float highlight = 0.0f;      // a_h
    float roughness = 0.5f;
    float gain = 0.3f;
    float colorVariation = 0.2f; // CGgc x 0.01
    int seed = 1;                // RndS + the pipeline's seed

    // rect is the request rectangle, scale the full-size-to-working factor.
    static GrainSettings fromParams(const MediaParams& params, double scale, const IntRect& rect, int pipelineSeed);
    bool isActive() const { return shadow != 0.0f || midtone != 0.0f || highlight != 0.0f; }

    // weight(K): shadow, midtone and highlight strength blended by tone.
    float toneWeight(float K) const;
    // The roughness shaping of a noise value; identity at roughness 0.5.
    float shape(float x) const;

    // Shaping constants (derived from roughness).
    bool identityShape = true;
    float shapeI = 0.0f;
    float shapeJ = 0.0f;
    void setRoughness(float r);
};

// The grain's cell size in full-size pixels before push processing: from the
// film format and the relative size (CGau on) or the absolute size.
double grainBaseCellSize(const MediaParams& params, const IntRect& rect);

// Cell size in working pixels; strength receives the factor by which grain
// finer than one pixel is weakened.
float grainCellSize(const MediaParams& params, double scale, const IntRect& rect, float& strength);

// Adds grain to the grey work image (sample 0), in the widest lanes the
// processor runs or in the given width; every width gives the same bytes.
void applyGrainGray(const GrainSettings& settings, const RenderContext& context, ProgressUpdateSink& range,
                    VxImageBuffer& image);
void applyGrainGray(const GrainSettings& settings, separable::VectorWidth width, const RenderContext& context,
                    ProgressUpdateSink& range, VxImageBuffer& image);
// Adds grain to the RGB work image in HSV, with hue and saturation noise; the
// width as for the grey grain.
void applyGrainColor(const GrainSettings& settings, const RenderContext& context, ProgressUpdateSink& range,
                     VxImageBuffer& image);
void applyGrainColor(const GrainSettings& settings, separable::VectorWidth width, const RenderContext& context,
                     ProgressUpdateSink& range, VxImageBuffer& image);
