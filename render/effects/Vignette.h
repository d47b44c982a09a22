#pragma once

#include "base/core/IntRect.h"

class AbortTester;
class MediaParams;
class ProgressUpdateSink;
class VxImageBuffer;
struct RenderContext;
template <typename T>
class NoiseField;

// The vignette's parameters, read once per render and converted.
struct VignetteSettings
{
    bool enabled = true;
    float amount = 0.0f;     // Lxva x 0.01; negative lightens
    int size = 20;           // Lxvs
    int feather = 90;        // Lxvf
    float squareness = 0.6f; // Lxrn x 0.01
    float centerX = 0.5f;    // Lxce, fractions of the working image
    float centerY = 0.5f;
    int distortionAmount = 20; // Lxda; 0 or less: smooth outline
    int distortionSize = 40;   // Lxds
    int seed = 1;              // RndS

    static VignetteSettings fromParams(const MediaParams& params);
    // Whether the pass changes anything.
    bool isActive() const;
};

// What the row routines need of the outline, in working pixels.
struct VignetteShape
{
    int centerX = 0;
    int centerY = 0;
    float inverseRadiusX = 0.0f;
    float inverseRadiusY = 0.0f;
    float feather = 0.0f;
    float amount = 0.0f;
    float squareness = 0.0f;
};

// The shape for a working rectangle (exposed for tests and the outline preview).
VignetteShape vignetteShape(const VignetteSettings& settings, const IntRect& workRect);

// The outline's radii along x and y in working pixels, and the transition
// band [lo, hi] of the normalised distance.
void vignetteRadii(const VignetteShape& shape, const IntRect& workRect, float& radiusX, float& radiusY);
void vignetteBand(const VignetteShape& shape, float& lo, float& hi);

// Darkens (positive amount) or lightens (negative) the float work image
// towards the edges of the working image; only colour samples change.
void applyVignette(const VignetteSettings& settings, const RenderContext& context, ProgressUpdateSink& range,
                   VxImageBuffer& image);

void applyVignetteLighten(VxImageBuffer& image, const IntRect& workRect, const NoiseField<float>& field1,
                          const NoiseField<float>& field2, const VignetteShape& shape, bool distort, int channels,
                          ProgressUpdateSink& range, AbortTester& abortTester);
void applyVignetteDarken(VxImageBuffer& image, const IntRect& workRect, const NoiseField<float>& field1,
                         const NoiseField<float>& field2, const VignetteShape& shape, bool distort, int channels,
                         float gamma, float inverseGamma, ProgressUpdateSink& range, AbortTester& abortTester);
