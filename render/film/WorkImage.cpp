/*
 * Moves pixels between integer buffers, linear float planes and float work images, and switches
 * work images between straight and premultiplied alpha. Each transfer first intersects the
 * rectangles involved and touches just that overlap, so pixels outside it keep their values. The
 * template loops take a flat path when pixels lie next to each other and otherwise advance by each
 * image's own pixel step. The alpha functions record the new state in the image's format, which
 * copyFloatPixels later consults to decide whether two layouts match.
 */
#include "render/film/WorkImage.h"

#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"

// The pixel loops here are plain flat loops; let the compiler vectorise them
// at any build type.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize")
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline float clamp01(float v)
{
    // NaN goes to 0 so no integer conversion ever sees it.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

template <class T>
void toWork(const VxImageBuffer& source, VxImageBuffer& work, const IntRect& region, float factor, bool divide)
{
    const int spp = work.format.samplesPerPixel;
    const int sppSource = source.format.samplesPerPixel;
    const int n = std::min(spp, sppSource);
    // The flat loop is valid only if both images have the same samples per pixel and no gaps
    // between pixels; otherwise it would read or write the wrong samples. With differing counts
    // the smaller one is used, and surplus work samples stay unchanged.
    const bool packed = n == spp && source.pixelStep == n && work.pixelStep == n;
    for (int y = region.top; y < region.bottom; ++y) {
        const T* s = source.samplesAt<T>(region.left, y);
        float* d = work.samplesAt<float>(region.left, y);
        if (packed) {
            // Rows of packed pixels run as one flat loop the compiler vectorises.
            const int count = region.width() * n;
            if (divide) {
                for (int i = 0; i < count; ++i)
                    d[i] = float(s[i]) / factor;
            } else {
                for (int i = 0; i < count; ++i)
                    d[i] = float(s[i]) * factor;
            }
            continue;
        }
        for (int x = region.left; x < region.right; ++x) {
            for (int c = 0; c < n; ++c)
                d[c] = divide ? float(s[c]) / factor : float(s[c]) * factor;
            s += source.pixelStep;
            d += work.pixelStep;
        }
    }
}

// Truncation as the levels are defined, after a thousandth of a level of
// slack so that float error in neutral passes does not drop a level (0.999
// still gives 254). NaN goes to 0.
template <class T>
inline T toLevel(float& v, float scale)
{
    // The comparison is false for NaN, which therefore becomes 0.
    float c = v > 0.0f ? v : 0.0f;
    c = c < 1.0f ? c : 1.0f;
    // Writing the clamped value back is what leaves the work image itself within 0..1 after the
    // conversion.
    v = c;
    // A level that drifted to 99.9995 becomes 100.0005 and truncates to 100. Full scale gives
    // 255.001, which still fits a byte as 255.
    return T(c * scale + 0.001f);
}

template <class T>
void fromWork(VxImageBuffer& work, VxImageBuffer& destination, const IntRect& region, float scale)
{
    const int spp = std::min(work.format.samplesPerPixel, destination.format.samplesPerPixel);
    const bool packed = spp == work.format.samplesPerPixel && work.pixelStep == spp && destination.pixelStep == spp;
    for (int y = region.top; y < region.bottom; ++y) {
        float* s = work.samplesAt<float>(region.left, y);
        T* d = destination.samplesAt<T>(region.left, y);
        if (packed) {
            const int count = region.width() * spp;
            for (int i = 0; i < count; ++i)
                d[i] = toLevel<T>(s[i], scale);
            continue;
        }
        for (int x = region.left; x < region.right; ++x) {
            for (int c = 0; c < spp; ++c)
                d[c] = toLevel<T>(s[c], scale);
            s += work.pixelStep;
            d += destination.pixelStep;
        }
    }
}

// Alpha position is deliberately not compared, since copyFloatPixels reorders the samples itself.
// An unspecified colour model matches any other, and the straight or premultiplied state matters
// only when there is alpha.
bool compatible(const PixelFormat& a, const PixelFormat& b)
{
    const bool modelOk = a.colorModel == b.colorModel || a.colorModel == PixelFormat::ModelUnspecified ||
                         b.colorModel == PixelFormat::ModelUnspecified;
    if (!modelOk || a.channels != b.channels || a.hasAlpha != b.hasAlpha)
        return false;
    return !a.hasAlpha || a.straightAlpha == b.straightAlpha;
}

} // namespace

std::shared_ptr<VxImageBuffer> makeWorkImage(const PixelFormat& format, const IntRect& rect)
{
    return std::make_shared<VxImageBuffer>(format, rect, 4);
}

void convertToWorkImage(const VxImageBuffer& source, VxImageBuffer& work)
{
    const IntRect region = work.rect.intersected(source.rect);
    if (region.isEmpty())
        return;
    // Dividing by 255 makes level 255 exactly 1. In 16 bits the unit is 32768, a power of two, so
    // the multiplication is exact: 16384 gives 0.5, and levels above 32768 give values over 1.
    // Other sample sizes leave the work image untouched.
    if (source.bytesPerSample == 1)
        toWork<uint8_t>(source, work, region, 255.0f, true);
    else if (source.bytesPerSample == 2)
        toWork<uint16_t>(source, work, region, 1.0f / 32768.0f, false);
}

void convertFromWorkImage(VxImageBuffer& work, VxImageBuffer& destination)
{
    const IntRect region = destination.rect.intersected(work.rect);
    if (region.isEmpty())
        return;
    if (destination.bytesPerSample == 1)
        fromWork<uint8_t>(work, destination, region, 255.0f);
    else if (destination.bytesPerSample == 2)
        fromWork<uint16_t>(work, destination, region, 32768.0f);
}

void channelImagesToWorkImage(const std::vector<std::shared_ptr<SingleChannelImage<float>>>& planes, bool premultiplied,
                              VxImageBuffer& work)
{
    // Only the first plane is tested here. The others must exist and cover the same region,
    // because they are read at the first plane's coordinates.
    if (planes.empty() || !planes[0])
        return;
    // The planes hold linear light, so the encoding exponent is the reciprocal of the format's
    // gamma. With gamma 2.2, a linear 0.5 becomes about 0.73.
    const float g = 1.0f / work.format.gamma;
    const IntRect region = work.rect.intersected(planes[0]->rect);
    if (region.isEmpty())
        return;
    const bool alpha = work.format.hasAlpha;
    const int colours = std::min<int>(3, int(planes.size()));
    const int ai = work.format.alphaIndex();
    auto plane = [&](int k, int x, int y) { return *planes[size_t(k)]->samplesAt<float>(x, y); };
    for (int y = region.top; y < region.bottom; ++y) {
        float* d = work.samplesAt<float>(region.left, y);
        for (int x = region.left; x < region.right; ++x) {
            // Without alpha in the work format, the premultiplied flag has no effect. With alpha
            // but fewer than four planes, no pixel is written.
            if (!alpha) {
                for (int k = 0; k < colours; ++k)
                    d[k] = std::pow(std::max(0.0f, plane(k, x, y)), g);
            } else if (planes.size() > 3) {
                const float a = plane(3, x, y);
                if (premultiplied) {
                    // Colour is divided by alpha before the gamma step, because the power curve
                    // would otherwise act on the product: 0.2 at alpha 0.5 is encoded as 0.4.
                    // Where alpha is practically zero the factor is 0, giving black instead of a
                    // huge quotient.
                    const float r = a > 1e-7f ? 1.0f / a : 0.0f;
                    for (int k = 0; k < colours; ++k)
                        d[work.format.colorIndex(k)] = std::pow(std::max(0.0f, r * plane(k, x, y)), g);
                    // Alpha goes through the same gamma curve as the colours.
                    d[ai] = std::pow(std::max(0.0f, a), g);
                } else {
                    for (int k = 0; k < colours; ++k)
                        d[work.format.colorIndex(k)] = std::pow(std::max(0.0f, plane(k, x, y)), g);
                    // For planes that are not premultiplied, the fourth plane's value is ignored
                    // and the pixel becomes opaque.
                    d[ai] = 1.0f;
                }
            }
            d += work.pixelStep;
        }
    }
}

void copyFloatPixels(VxImageBuffer& destination, const VxImageBuffer& source, const IntRect& rect)
{
    const IntRect region = rect.intersected(destination.rect).intersected(source.rect);
    if (region.isEmpty())
        return;
    const PixelFormat& df = destination.format;
    const PixelFormat& sf = source.format;
    if (compatible(df, sf)) {
        // Same samples, but alpha sits at opposite ends of the pixel. Going from alpha first to
        // alpha last, samples 1..3 move to 0..2 and sample 0 moves to 3.
        if (df.hasAlpha && sf.hasAlpha && bool(df.alphaLast) != bool(sf.alphaLast)) {
            const int sColour = sf.alphaLast ? 0 : 1;
            const int dColour = df.alphaLast ? 0 : 1;
            for (int y = region.top; y < region.bottom; ++y) {
                const float* s = source.samplesAt<float>(region.left, y);
                float* d = destination.samplesAt<float>(region.left, y);
                for (int x = region.left; x < region.right; ++x) {
                    for (int c = 0; c < df.channels; ++c)
                        d[dColour + c] = s[sColour + c];
                    d[df.alphaIndex()] = s[sf.alphaIndex()];
                    s += source.pixelStep;
                    d += destination.pixelStep;
                }
            }
            return;
        }
        const int spp = df.samplesPerPixel;
        const size_t rowFloats = size_t(spp) * size_t(region.width());
        const bool packed = destination.pixelStep == spp && source.pixelStep == sf.samplesPerPixel;
        for (int y = region.top; y < region.bottom; ++y) {
            float* d = destination.samplesAt<float>(region.left, y);
            const float* s = source.samplesAt<float>(region.left, y);
            if (packed) {
                // memcpy requires that the two rows do not overlap in memory.
                std::memcpy(d, s, rowFloats * sizeof(float));
                continue;
            }
            for (int x = region.left; x < region.right; ++x) {
                std::copy(s, s + spp, d);
                s += source.pixelStep;
                d += destination.pixelStep;
            }
        }
        return;
    }
    // Different layouts: the destination's colour samples from the start of
    // each source pixel; the destination's alpha stays as it was.
    const int n = std::min(df.channels, sf.samplesPerPixel);
    for (int y = region.top; y < region.bottom; ++y) {
        const float* s = source.samplesAt<float>(region.left, y);
        float* d = destination.samplesAt<float>(region.left, y);
        for (int x = region.left; x < region.right; ++x) {
            for (int c = 0; c < n; ++c)
                d[c] = s[c];
            s += source.pixelStep;
            d += destination.pixelStep;
        }
    }
}

// The current alpha state is not checked, so a second call would multiply again; callers must know
// that the image is straight. A colour of 0.8 at alpha 0.5 becomes 0.4.
void premultiplyAlpha(VxImageBuffer& image)
{
    const PixelFormat& f = image.format;
    if (!f.hasAlpha)
        return;
    const int ai = f.alphaIndex();
    for (int y = image.rect.top; y < image.rect.bottom; ++y) {
        float* p = image.samplesAt<float>(image.rect.left, y);
        for (int x = image.rect.left; x < image.rect.right; ++x) {
            const float a = p[ai];
            for (int c = 0; c < f.channels; ++c)
                p[f.colorIndex(c)] *= a;
            p += image.pixelStep;
        }
    }
    image.format.straightAlpha = 0;
}

void unpremultiplyAlpha(VxImageBuffer& image)
{
    const PixelFormat& f = image.format;
    if (!f.hasAlpha)
        return;
    const int ai = f.alphaIndex();
    for (int y = image.rect.top; y < image.rect.bottom; ++y) {
        float* p = image.samplesAt<float>(image.rect.left, y);
        for (int x = image.rect.left; x < image.rect.right; ++x) {
            const float a = p[ai];
            // Fully transparent pixels are skipped to avoid dividing by zero, and their colour
            // samples stay as they are. Elsewhere 0.4 at alpha 0.5 returns to 0.8.
            if (a > 0.0f) {
                for (int c = 0; c < f.channels; ++c)
                    p[f.colorIndex(c)] /= a;
            }
            p += image.pixelStep;
        }
    }
    image.format.straightAlpha = 1;
}

PixelFormat greyWorkFormat(bool hasAlpha)
{
    return PixelFormat(PixelFormat::ModelGray, 1, hasAlpha, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
}
