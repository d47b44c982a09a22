/*
 * Supplies the pass tests with float images, pictures to fill them, comparisons and a ready render
 * context. A typical tile test fills a picture by absolute coordinates, runs a pass through
 * renderTiled once whole and once in tiles, and compares the two with maxDifference or
 * bitIdentical. The image helpers read samples as float, apart from copyOf and bitIdentical, which
 * work on raw bytes.
 */
#pragma once

#include "base/core/PixelFormat.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "params/MediaParams.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/RenderContext.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace passtest {

// The product's parameters with their registered defaults, once per process.
inline void registerParameters()
{
    // A static in an inline function is one object for the whole program, so test files that
    // include this header share the flag.
    static bool done = false;
    if (!done) {
        LumetraFilter::registerProductTable();
        done = true;
    }
}

inline PixelFormat rgbFormat(bool alpha = false, int workingSpace = PixelFormat::SpaceSRGB, float gamma = 2.2f)
{
    return PixelFormat(PixelFormat::ModelRGB, 3, alpha, gamma, 0, workingSpace, 1, 1);
}

// Four bytes per sample selects float storage, which fill, px and the comparisons below rely on.
inline std::shared_ptr<VxImageBuffer> makeImage(const IntRect& rect, bool alpha = false,
                                                int workingSpace = PixelFormat::SpaceSRGB, float gamma = 2.2f)
{
    return std::make_shared<VxImageBuffer>(rgbFormat(alpha, workingSpace, gamma), rect, 4);
}

// Fills every pixel from f(x, y, rgb); alpha becomes 0.5 where present.
inline void fill(VxImageBuffer& img, const std::function<void(int, int, float*)>& f)
{
    const int ci = img.format.colorIndex(0);
    for (int y = img.rect.top; y < img.rect.bottom; ++y)
        for (int x = img.rect.left; x < img.rect.right; ++x) {
            float* p = img.samplesAt<float>(x, y);
            f(x, y, p + ci);
            if (img.format.hasAlpha)
                p[img.format.alphaIndex()] = 0.5f;
        }
}

inline void fillConstant(VxImageBuffer& img, float r, float g, float b)
{
    fill(img, [&](int, int, float* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    });
}

// A smooth, colourful test picture with an edge, the same at any tile.
inline void fillPicture(VxImageBuffer& img, int width, int height)
{
    fill(img, [&](int x, int y, float* p) {
        const float u = float(x) / float(width);
        const float v = float(y) / float(height);
        p[0] = 0.5f + 0.45f * std::sin(6.0f * u + 1.3f * v);
        p[1] = 0.5f + 0.4f * std::cos(4.0f * v - 2.0f * u);
        p[2] = (x > width / 2) ? 0.85f * v : 0.15f + 0.3f * u;
    });
}

inline float* px(VxImageBuffer& img, int x, int y)
{
    return img.samplesAt<float>(x, y) + img.format.colorIndex(0);
}

inline std::shared_ptr<VxImageBuffer> copyOf(const VxImageBuffer& src)
{
    auto out = std::make_shared<VxImageBuffer>(src.format, src.rect, src.bytesPerSample);
    for (int y = src.rect.top; y < src.rect.bottom; ++y)
        std::memcpy(out->pixelAddress(src.rect.left, y), src.pixelAddress(src.rect.left, y),
                    size_t(src.rect.width()) * size_t(src.pixelBytes));
    return out;
}

// Largest difference of the colour samples over a's rectangle ∩ b's.
inline float maxDifference(const VxImageBuffer& a, const VxImageBuffer& b, const IntRect& rect)
{
    float worst = 0.0f;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int c = 0; c < 3; ++c) {
                const float va = a.samplesAt<float>(x, y)[a.format.colorIndex(c)];
                const float vb = b.samplesAt<float>(x, y)[b.format.colorIndex(c)];
                const float d = std::fabs(va - vb);
                // Written as a negation because a NaN fails every comparison: d > worst would skip
                // it, while this form catches it and reports 1e30.
                if (!(d <= worst))
                    worst = std::isnan(d) ? 1e30f : d;
            }
    return worst;
}

// Covers a's rectangle, which b must contain in the same pixel format. Alpha counts too, equal NaN
// bits match, and 0.0 differs from -0.0.
inline bool bitIdentical(const VxImageBuffer& a, const VxImageBuffer& b)
{
    for (int y = a.rect.top; y < a.rect.bottom; ++y)
        if (std::memcmp(a.pixelAddress(a.rect.left, y), b.pixelAddress(a.rect.left, y),
                        size_t(a.rect.width()) * size_t(a.pixelBytes)) != 0)
            return false;
    return true;
}

inline bool allFinite(const VxImageBuffer& img)
{
    for (int y = img.rect.top; y < img.rect.bottom; ++y)
        for (int x = img.rect.left; x < img.rect.right; ++x)
            for (int c = 0; c < img.format.samplesPerPixel; ++c)
                if (!std::isfinite(img.samplesAt<float>(x, y)[c]))
                    return false;
    return true;
}

class RecordingSink : public ProgressUpdateSink
{
public:
    void update(double v) override { values.push_back(v); }
    std::vector<double> values;
};

class CountingAbortTester : public AbortTester
{
public:
    // With abortAfter = 2 the first two calls return false and the third and later ones true. The
    // default is high enough that a test only counts the calls.
    bool isAborted() override { return ++calls > abortAfter; }
    int calls = 0;
    int abortAfter = 1 << 30;
};

// A context for one render over a working image of the given rectangle.
struct ContextFixture
{
    // Only imageRect and requestRect are scaled; workRect and scaledRegion stay in working pixels.
    // The context keeps pointers to this object's params and abort members, so it must not outlive
    // the fixture.
    explicit ContextFixture(const IntRect& work, double scale = 1.0)
    {
        registerParameters();
        context.imageRect = work.scaled(scale);
        context.requestRect = context.imageRect;
        context.workRect = work;
        context.scaledRegion = work;
        context.scale = scale;
        context.params = &params;
        context.abortTester = &abort;
    }
    // The array type takes a literal of exactly four characters plus its terminator; a key of
    // another length does not compile.
    void set(const char (&key)[5], const QVariant& v) { params.setValue(fourCharCode(key), v); }

    MediaParams params;
    DummyAbortTester abort;
    RenderContext context;
};

// Runs a pass over rect either as one image or split into `tiles` tiles,
// each grown by `margin` and clipped to rect; returns the assembled result.
inline std::shared_ptr<VxImageBuffer> renderTiled(const IntRect& rect, unsigned tiles, int margin,
                                                  const std::function<void(VxImageBuffer&)>& fillFn,
                                                  const std::function<void(VxImageBuffer&)>& pass)
{
    auto out = makeImage(rect);
    for (const IntRect& tile : rect.splitIntoTiles(tiles)) {
        if (tile.isEmpty())
            continue;
        // The margin gives the pass real neighbours at inner tile edges. Along one axis of 0..100,
        // a tile 0..50 with margin 8 is worked as 0..58 and only 0..50 is kept. A margin smaller
        // than the pass's reach shows up as a difference from the single-image result.
        const IntRect grown = tile.inflated(margin).intersected(rect);
        auto work = makeImage(grown);
        // fillFn runs once per tile, so it must give a pixel the same value whichever tile holds
        // it.
        fillFn(*work);
        pass(*work);
        for (int y = tile.top; y < tile.bottom; ++y)
            std::memcpy(out->pixelAddress(tile.left, y), work->pixelAddress(tile.left, y),
                        size_t(tile.width()) * size_t(out->pixelBytes));
    }
    return out;
}

// The filled picture with no pass run over it: a tile test compares its
// result with this too, so a pass that does nothing cannot pass it.
inline std::shared_ptr<VxImageBuffer> untouched(const IntRect& rect, const std::function<void(VxImageBuffer&)>& fillFn)
{
    return renderTiled(rect, 1, 0, fillFn, [](VxImageBuffer&) {});
}

} // namespace passtest
