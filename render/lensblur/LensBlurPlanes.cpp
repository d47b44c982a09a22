/*
 * Moves pixels between image buffers with interleaved samples and the float planes of the blur.
 * loadLinearPlanes() checks the source and picks the loader for its sample width; the mask reader,
 * the overlap copy and the views work on the same planes in image coordinates, so rectangles
 * rather than array offsets decide which pixels meet.
 */
#include "render/lensblur/LensBlurPlanes.h"

#include "base/core/VxImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

template <typename T>
void loadTyped(const VxImageBuffer& source, float gamma, bool alphaFlag, const PlaneList& planes, float scale)
{
    const IntRect r = planes[0]->rect;
    const PixelFormat& f = source.format;
    const int planeCount = int(planes.size());
    const bool alpha = alphaFlag && f.hasAlpha && planeCount > 0;
    const int alphaIndex = alpha ? f.alphaIndex() : -1;
    // With four planes and alpha in use, planes 0 to 2 take colour and plane 3 takes alpha.
    const int colourPlanes = std::min(f.channels, alpha ? planeCount - 1 : planeCount);
    // Lookup tables: 256 or 32769 entries cover every sample value that
    // matters; larger 16-bit values take the slow path.
    const int tableSize = sizeof(T) == 1 ? 256 : 32769;
    std::vector<float> table(static_cast<size_t>(tableSize));
    // With gamma 2, the 16-bit sample 16384 is 0.5 after scaling and 0.25 in the table.
    for (int i = 0; i < tableSize; ++i)
        table[size_t(i)] = std::pow(float(i) * scale, gamma);
    auto lin = [&](T v) { return int(v) < tableSize ? table[size_t(v)] : std::pow(float(v) * scale, gamma); };

    std::vector<float*> rows(static_cast<size_t>(planeCount));
    const IntRect& sr = source.rect;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int i = 0; i < planeCount; ++i)
            rows[size_t(i)] = planes[size_t(i)]->pixelPtr(r.left, y);
        // The mirrored row is the same for the whole line, so it is found once; columns are
        // mirrored only where x leaves the source.
        const int sy = sr.mirrorPoint(IntPoint(r.left, y)).y;
        for (int x = r.left; x < r.right; ++x) {
            int sx = x;
            if (x < sr.left || x >= sr.right)
                sx = sr.mirrorPoint(IntPoint(x, sy)).x;
            const T* s = source.samplesAt<T>(sx, sy);
            // Stays 1 without alpha, which makes the colour product below a plain copy.
            float a = 1.0f;
            if (alpha) {
                a = lin(s[alphaIndex]);
                rows[size_t(planeCount - 1)][x - r.left] = a;
            }
            for (int c = 0; c < colourPlanes; ++c)
                rows[size_t(c)][x - r.left] = lin(s[f.colorIndex(c)]) * a;
        }
    }
}

} // namespace

void fillPlane(SingleChannelImage<float>& plane, float value)
{
    for (int y = plane.rect.top; y < plane.rect.bottom; ++y) {
        float* p = plane.pixelPtr(plane.rect.left, y);
        std::fill(p, p + plane.width(), value);
    }
}

void loadLinearPlanes(const VxImageBuffer& source, float gamma, bool alphaFlag, const PlaneList& planes)
{
    if (planes.empty() || !planes[0] || planes[0]->rect.isEmpty())
        return;
    if (source.rect.isEmpty() || (source.bytesPerSample != 1 && source.bytesPerSample != 2)) {
        // Nothing defined to read: give the blur black rather than whatever
        // the new planes held.
        for (const auto& p : planes)
            fillPlane(*p, 0.0f);
        return;
    }
    if (source.bytesPerSample == 1)
        loadTyped<unsigned char>(source, gamma, alphaFlag, planes, 1.0f / 255.0f);
    else
        loadTyped<unsigned short>(source, gamma, alphaFlag, planes, 1.0f / 32768.0f);
}

void copyPlaneOverlap(SingleChannelImage<float>& destination, const SingleChannelImage<float>& source)
{
    const IntRect r = destination.rect.intersected(source.rect);
    if (r.isEmpty())
        return;
    // Copied row by row because the strides may differ; memcpy also needs planes that do not
    // overlap in memory.
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(destination.pixelPtr(r.left, y), source.pixelPtr(r.left, y), size_t(r.width()) * sizeof(float));
}

void selectionPlaneFromMask(SingleChannelImage<float>& plane, const VxImageBuffer& mask, float contrast, bool invert)
{
    // The ramp runs from c2 to 1 - c2. Contrast 0.5 gives a = 2 and b = -0.5, so 0.25 maps to 0,
    // 0.5 to 0.5 and 0.75 to 1. At contrast 1 the lower limit of 1e-4 avoids a division by zero
    // and leaves a near-hard step at one half.
    const float c2 = contrast * 0.5f;
    const float a = 1.0f / std::max(1e-4f, 1.0f - c2 - c2);
    const float b = -(c2 * a);
    const int bps = mask.bytesPerSample;
    // An unsupported width leaves the plane as it was.
    if (bps != 1 && bps != 2 && bps != 4)
        return;
    const IntRect& mr = mask.rect;
    for (int y = plane.rect.top; y < plane.rect.bottom; ++y) {
        float* p = plane.pixelPtr(plane.rect.left, y);
        for (int x = plane.rect.left; x < plane.rect.right; ++x) {
            float v = 0.0f;
            if (mr.contains(IntPoint(x, y))) {
                float m;
                if (bps == 1)
                    m = float(*mask.samplesAt<unsigned char>(x, y)) / 255.0f;
                else if (bps == 2)
                    m = float(*mask.samplesAt<unsigned short>(x, y)) * (1.0f / 32768.0f);
                else {
                    m = *mask.samplesAt<float>(x, y);
                    // std::clamp would let a NaN through into the plane.
                    if (!std::isfinite(m))
                        m = 0.0f;
                }
                v = std::clamp(m * a + b, 0.0f, 1.0f);
            }
            // Inversion comes last, so pixels outside the mask become 1 when inverted.
            p[x - plane.rect.left] = invert ? 1.0f - v : v;
        }
    }
}

// The view points into the plane's samples, so the plane must outlive it. Without overlap the
// result is a view with an empty rectangle, not a null pointer.
std::shared_ptr<SingleChannelImage<float>> planeView(const SingleChannelImage<float>& plane, const IntRect& rect)
{
    const IntRect r = rect.intersected(plane.rect);
    if (r.isEmpty())
        return std::make_shared<SingleChannelImage<float>>(plane.samples(), IntRect(), plane.rowBytes);
    return std::make_shared<SingleChannelImage<float>>(plane.pixelPtr(r.left, r.top), r, plane.rowBytes);
}
