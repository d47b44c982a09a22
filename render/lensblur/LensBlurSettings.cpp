#include "render/lensblur/LensBlurSettings.h"

#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/lensblur/ApertureShapeFactory.h"
#include "render/lensblur/FftPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Zoom and the amount keep limits of their own; the other values are read
// within their sliders' ranges, twist as it is (any angle only turns the
// stretch, at the same cost). Zoom at or below -25 would make the zoom
// factor zero or negative, a huge zoom a sector count and a kernel that no
// render finishes, and huge amounts radii and margins beyond any image (and
// beyond an int).
constexpr int kMaxAmount = 200;
constexpr int kMinZoom = -20;
constexpr int kMaxZoom = 100;
constexpr float kMaxRadius = 1.0e5f;

int amountOf(const MediaParams& params)
{
    const int64_t product =
        int64_t(valueInRange(params, kKeyOutputIntensity)) * int64_t(valueInRange(params, kKeyBokehAmount));
    return int(std::clamp<int64_t>(product / 100, -1, kMaxAmount));
}

} // namespace

LensBlurSettings readLensBlurSettings(const MediaParams& params)
{
    LensBlurSettings s;
    s.enabled = params.boolValue(kKeyBokehEnable);
    s.amount = amountOf(params);
    s.creamy = int(valueInRange(params, kKeyBokehCreaminess));
    s.zoom = std::clamp(int(valueInRange(params, kKeyBokehZoom)), kMinZoom, kMaxZoom);
    s.twist = int(valueInRange(params, kKeyBokehTwist));
    s.highlightThreshold = int(valueInRange(params, kKeyBokehHighlightThreshold));
    s.highlightBoost = int(valueInRange(params, kKeyBokehHighlightBoost));
    s.shape = params.getString(kKeyApertureShape);
    s.curvature = int(valueInRange(params, kKeyApertureCurvature));
    s.rotation = params.intValue(kKeyApertureRotation);
    s.orbisk = params.boolValue(kKeyBokehOrbiskKernels);
    s.invertSelection = params.boolValue(kKeyBokehSelectionInverted);
    s.grainStrength = int(valueInRange(params, kKeyBokehGrainStrength));
    s.grainSize = int(valueInRange(params, kKeyBokehGrainSize));
    return s;
}

bool lensBlurWanted(const MediaParams& params)
{
    return params.boolValue(kKeyBokehEnable) && amountOf(params) > 0;
}

float LensBlurSettings::zoomFactor() const
{
    return bokehZoomFactor(float(zoom));
}

float LensBlurSettings::radius(float diagonal) const
{
    const float z = zoomFactor();
    const float r = float(std::max(0, amount)) * 0.01f * diagonal * 0.05f * (1.0f / std::sqrt(z));
    return std::isfinite(r) ? std::min(r, kMaxRadius) : 0.0f;
}

int LensBlurSettings::margin(float diagonal) const
{
    const float z = zoomFactor();
    const float r = radius(diagonal);
    const float c = float(std::max(0, creamy)) * 0.01f + 1.0f;
    float sx = 1.0f, sy = 1.0f;
    if (z >= 1.0f)
        sx = 1.0f + (z - 1.0f);
    else
        sy = 1.0f + (1.0f / z - 1.0f);
    const int w = int(std::floor(sx * r * c + 0.5f));
    const int h = int(std::floor(r * sy * c + 0.5f));
    return std::max(w, h);
}

float LensBlurSettings::depthLayerFactor() const
{
    return float(amount) * 0.01f * float(zoom) * 0.01f * std::sqrt(zoomFactor()) + 1.0f;
}

float LensBlurSettings::twistRadians() const
{
    return float(twist) * 0.01f * 1.5707964f;
}

float rectDiagonal(const IntRect& rect)
{
    const float dx = float(rect.left) - float(rect.right);
    const float dy = float(rect.top) - float(rect.bottom);
    return std::sqrt(dx * dx + dy * dy);
}

IntRect lensBlurWorkingRect(float diagonal, int amount, int creamy, int zoom, const IntRect& tile)
{
    LensBlurSettings s;
    s.amount = std::clamp(amount, -1, kMaxAmount);
    s.creamy = std::clamp(creamy, -100, 100);
    s.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    return fftBlockRect(tile, s.margin(diagonal));
}
