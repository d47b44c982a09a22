/*
 * Turns the vignette parameters into an outline in working pixels and changes the colour samples
 * from the start of its transition band outwards. applyVignette leads the way: vignetteShape gives
 * centre and radii, RowShape adds squareness, band and strength, and vignetteRows weighs each
 * pixel and passes nonzero weights to the lighten or darken formula. Two noise fields shift the
 * coordinates at which the weight is looked up, so the outline wavers while the image content
 * stays in place. vignetteRadii and vignetteBand use the same RowShape, so what they report
 * matches the undistorted outline that is rendered.
 */
#include "render/effects/Vignette.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/effects/NoiseField.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/RenderContext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

// "x y" as two numbers; anything else is the centre.
void parseCentre(const QString& text, float& cx, float& cy)
{
    cx = 0.5f;
    cy = 0.5f;
    // Runs of blanks count as one separator here, so two blanks between the numbers still give two
    // parts.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    const float x = parts.at(0).toFloat();
    const float y = parts.at(1).toFloat();
    // Both numbers are taken or neither: one that is infinite or NaN leaves the whole centre at
    // 0.5, 0.5.
    if (std::isfinite(x) && std::isfinite(y)) {
        cx = x;
        cy = y;
    }
}

// Shared part of the two row routines.
struct RowShape
{
    float kx;
    float ky;
    float e;
    float invE;
    float lo;
    float hi;
    float span;
    float strength;
    bool circleExponent;

    RowShape(const VignetteShape& shape, const IntRect& W)
    {
        const float f = std::max(shape.feather, 1e-7f);
        const float a = shape.amount;
        // Lightening uses the amount linearly, darkening raises it to 2.2: -0.5 gives strength
        // 0.5, but +0.5 gives about 0.218.
        strength = a < 0.0f ? std::fabs(a) : std::pow(a, 2.2f);
        const float L = float(std::max(W.width(), W.height()));
        const float S = float(std::min(W.width(), W.height()));
        const float q = shape.squareness;
        // Negative squareness raises the exponent of the distance from 2 (ellipse) to 8 (nearly a
        // rectangle): -0.5 gives 5. Zero and positive values keep exactly 2, which the equality
        // test below relies on.
        e = 2.0f + 6.0f * std::clamp(-q, 0.0f, 1.0f);
        invE = 1.0f / e;
        circleExponent = (e == 2.0f);
        float p1 = 1.0f;
        float p2 = 1.0f;
        // Positive squareness moves the ellipse towards a circle. At 1 and size 0 a 300 x 200
        // image has half sides 150 and 100; p1 is 2/3 and p2 is 1.25, so kx is 1.25/150 and ky is
        // (2/3)(1.25)/100, both 1/120: a circle of radius 120. The test on L and S also keeps an
        // empty rectangle from dividing by zero.
        if (q >= 0.0f && L > 0.0f && S > 0.0f) {
            p1 = 1.0f + std::fabs(q) * (S / L - 1.0f);
            p2 = 1.0f + q * 0.5f * (L / S - 1.0f);
        }
        // p1 lengthens the radius along the shorter side only; on a square image both axes take
        // it, but there it is 1.
        kx = shape.inverseRadiusX * (W.width() <= W.height() ? p1 : 1.0f) * p2;
        ky = shape.inverseRadiusY * (W.width() >= W.height() ? p1 : 1.0f) * p2;
        const float f1 = f * 0.98f + 0.02f;
        // The band lies evenly around distance 1, so the weight is half its full value on the
        // outline itself whatever the feather. Feather 0.5 gives f1 = 0.51 and a band from 0.49 to
        // 1.51. f1 stays above 0.02, so span is never zero.
        lo = 1.0f - f1;
        hi = 1.0f + f1;
        span = hi - lo;
    }

    // Takes the offset from the centre and returns 0 inside the band's inner edge, strength beyond
    // its outer edge and a smoothstep between them: a quarter of the way through, u = 0.25 gives
    // 0.156 times strength.
    float weight(float dx, float dy) const
    {
        const float ax = std::fabs(dx * kx);
        const float ay = std::fabs(dy * ky);
        // The ellipse (exponent 2) is by far the common outline; spare it
        // three powf calls per pixel.
        const float d =
            circleExponent ? std::sqrt(ax * ax + ay * ay) : std::pow(std::pow(ax, e) + std::pow(ay, e), invE);
        float w;
        if (d < lo)
            w = 0.0f;
        else if (d > hi)
            w = 1.0f;
        else {
            const float u = (d - lo) / span;
            w = u * u * (3.0f - 2.0f * u);
        }
        return std::clamp(w, 0.0f, 1.0f) * strength;
    }
};

template <typename PixelOp>
void vignetteRows(VxImageBuffer& image, const IntRect& W, const NoiseField<float>& field1,
                  const NoiseField<float>& field2, const VignetteShape& shape, bool distort, int channels,
                  ProgressUpdateSink& range, AbortTester& abortTester, PixelOp op)
{
    const RowShape rs(shape, W);
    const IntRect r = image.rect;
    if (r.isEmpty())
        return;
    int colour[8];
    // Held to the size of the colour array; further channels would be left unchanged.
    const int n = std::clamp(channels, 0, 8);
    for (int c = 0; c < n; ++c)
        colour[c] = image.format.colorIndex(c);
    const int step = image.pixelStep;
    // Whole rows of the two fields at once, unless a derived field has its
    // own values.
    const bool rowFields =
        distort && typeid(field1) == typeid(NoiseField<float>) && typeid(field2) == typeid(NoiseField<float>);
    std::vector<float> row1(rowFields ? size_t(r.width()) : 0);
    std::vector<float> row2(rowFields ? size_t(r.width()) : 0);
    for (int y = r.top; y < r.bottom; ++y) {
        // Throwing here leaves the rows above already changed, as the image is worked on in place.
        abortTester.throwIfAborted();
        range.update(double(y - r.top) / double(r.bottom - r.top));
        if (rowFields) {
            field1.valueRow(r.left, y, r.width(), row1.data());
            field2.valueRow(r.left, y, r.width(), row2.data());
        }
        float* p = image.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += step) {
            float px = float(x);
            float py = float(y);
            if (rowFields) {
                // The first field moves x and the second moves y, both read at the pixel's own
                // undisplaced position.
                px += row1[size_t(x - r.left)];
                py += row2[size_t(x - r.left)];
            } else if (distort) {
                px += field1.value(x, y);
                py += field2.value(x, y);
            }
            const float w = rs.weight(px - float(shape.centerX), py - float(shape.centerY));
            // Inside the outline nothing changes; skipping keeps those pixels
            // exact instead of sending them through the gamma round trip.
            if (w == 0.0f)
                continue;
            for (int c = 0; c < n; ++c)
                p[colour[c]] = op(p[colour[c]], w);
        }
    }
}

} // namespace

void vignetteRadii(const VignetteShape& shape, const IntRect& workRect, float& radiusX, float& radiusY)
{
    const RowShape rs(shape, workRect);
    radiusX = 1.0f / rs.kx;
    radiusY = 1.0f / rs.ky;
}

void vignetteBand(const VignetteShape& shape, float& lo, float& hi)
{
    // The band depends on the feather alone, so any non-empty rectangle does here.
    const RowShape rs(shape, IntRect(0, 0, 1, 1));
    lo = rs.lo;
    hi = rs.hi;
}

VignetteSettings VignetteSettings::fromParams(const MediaParams& params)
{
    VignetteSettings s;
    s.enabled = params.boolValue(kKeyVignetteEnable);
    s.amount = float(valueInRange(params, kKeyVignetteAmount)) * 0.01f;
    s.size = int(valueInRange(params, kKeyVignetteSize));
    s.feather = int(valueInRange(params, kKeyVignetteFeather));
    s.squareness = float(valueInRange(params, kKeyVignetteSquareness)) * 0.01f;
    s.centerX = 0.5f;
    s.centerY = 0.5f;
    if (params.contains(kKeyVignetteCenter))
        parseCentre(params.getString(kKeyVignetteCenter), s.centerX, s.centerY);
    s.distortionAmount = int(valueInRange(params, kKeyVignetteDistortionAmount));
    s.distortionSize = int(valueInRange(params, kKeyVignetteDistortionSize));
    s.seed = params.intValue(kKeyRandomSeed);
    return s;
}

bool VignetteSettings::isActive() const
{
    // A zero amount would give weight 0 everywhere, so applyVignette can then leave before
    // building the noise fields.
    return enabled && std::fabs(amount) > 1e-7f;
}

VignetteShape vignetteShape(const VignetteSettings& settings, const IntRect& W)
{
    VignetteShape shape;
    // A document's centre may lie any distance outside the image; held to a
    // coordinate a float still counts exactly (far beyond any image), so the
    // conversion to int cannot overflow.
    constexpr float kFar = 16777216.0f;
    const auto centre = [kFar](int extent, float fraction, int origin) {
        // Adding 0.5 before floor rounds to the nearest pixel, for negative positions too. The
        // origin comes after the clamp, so the result is in the same coordinates as the working
        // rectangle.
        return int(std::clamp(std::floor(float(extent) * fraction + 0.5f), -kFar, kFar)) + origin;
    };
    shape.centerX = centre(W.width(), settings.centerX, W.left);
    shape.centerY = centre(W.height(), settings.centerY, W.top);
    shape.feather = float(settings.feather) * 0.01f * 0.99f + 0.01f;
    // Size grows the outline faster than it shrinks it: 100 scales the radii by 1.8, -100 by 0.5.
    const float k = settings.size > 0 ? 0.008f : 0.005f;
    const float s = float(settings.size) * k + 1.0f;
    const float i = 1.0f / std::max(1e-7f, s);
    const float halfW = std::max(1.0f, float(W.width()) * 0.5f);
    const float halfH = std::max(1.0f, float(W.height()) * 0.5f);
    // With size 20 a 1000 pixel wide image has a half width of 500 and a radius of 580 before
    // squareness. The lower limits of 1 on the half sides keep an empty rectangle from dividing by
    // zero.
    shape.inverseRadiusX = (1.0f / halfW) * i;
    shape.inverseRadiusY = i * (1.0f / halfH);
    shape.amount = settings.amount;
    shape.squareness = settings.squareness;
    return shape;
}

void applyVignette(const VignetteSettings& settings, const RenderContext& context, ProgressUpdateSink& range,
                   VxImageBuffer& image)
{
    if (!settings.isActive()) {
        range.update(1.0);
        return;
    }
    const IntRect W = context.workRect;
    const VignetteShape shape = vignetteShape(settings, W);

    const IntRect I = context.imageRect;
    // The noise cell size follows the full image, not the tile: distortion size 40 gives the
    // factor 0.206, which on 1000 x 500 makes 309.
    const float X =
        std::max(1.0f, (float(settings.distortionSize) * 0.01f * 0.49f + 0.01f) * float(I.width() + I.height()));
    float scale = float(context.scale);
    // Written as a negation so that NaN is caught along with zero and negative scales; A is
    // divided by this value below.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    // Continuing that example, distortion amount 20 gives a displacement of 18.54 at scale 1 and
    // 9.27 at scale 2. The cell sizes are divided by the same scale further down, so displacement
    // and cells stay in proportion.
    const float A = float(settings.distortionAmount) * X * 0.003f / scale;
    const bool distort = settings.distortionAmount > 0;

    const IntRect region = context.regionRect;
    NoiseField<float> field1(region.width(), region.height(), settings.seed, A, X, false);
    // The next seed gives y its own noise; with equal seeds both coordinates would shift by the
    // same amount. Adding in unsigned arithmetic lets the largest int wrap instead of overflowing.
    NoiseField<float> field2(region.width(), region.height(), int(uint32_t(settings.seed) + 1u), A, X, false);
    field1.divideCellSize(scale);
    field2.divideCellSize(scale);

    DummyAbortTester never;
    AbortTester& abortTester = context.abortTester ? *context.abortTester : static_cast<AbortTester&>(never);
    const int channels = image.format.channels;
    if (settings.amount < 0.0f)
        applyVignetteLighten(image, W, field1, field2, shape, distort, channels, range, abortTester);
    else
        applyVignetteDarken(image, W, field1, field2, shape, distort, channels, 2.2f, 1.0f / 2.2f, range, abortTester);
    range.update(1.0);
}

void applyVignetteLighten(VxImageBuffer& image, const IntRect& workRect, const NoiseField<float>& field1,
                          const NoiseField<float>& field2, const VignetteShape& shape, bool distort, int channels,
                          ProgressUpdateSink& range, AbortTester& abortTester)
{
    // Moves the sample towards 1 by the share w: 0.2 at weight 0.5 becomes 0.6. Samples above 1
    // come down towards 1.
    vignetteRows(image, workRect, field1, field2, shape, distort, channels, range, abortTester,
                 [](float v, float w) { return 1.0f + (v - 1.0f) * (1.0f - w); });
}

void applyVignetteDarken(VxImageBuffer& image, const IntRect& workRect, const NoiseField<float>& field1,
                         const NoiseField<float>& field2, const VignetteShape& shape, bool distort, int channels,
                         float gamma, float inverseGamma, ProgressUpdateSink& range, AbortTester& abortTester)
{
    vignetteRows(image, workRect, field1, field2, shape, distort, channels, range, abortTester,
                 [gamma, inverseGamma](float v, float w) {
                     // A negative sample has no real root; it darkens from 0.
                     const float encoded = std::pow(std::max(v, 0.0f), inverseGamma);
                     // Takes w off the gamma-encoded sample, then decodes it: 0.218 encodes to
                     // 0.5, weight 0.25 leaves 0.25, and that decodes to about 0.047. The clamp
                     // stops at black when w exceeds the encoded sample, and cuts samples that
                     // still lie above 1.
                     return std::pow(std::clamp(encoded + (1.0f - w) - 1.0f, 0.0f, 1.0f), gamma);
                 });
}
