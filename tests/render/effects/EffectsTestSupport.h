#pragma once

// Small helpers shared by the effect and overlay tests: float work images,
// tiled runs, a parameter set with the looks' neutral values, a recording
// progress sink.

#include "base/core/PixelFormat.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "params/MediaParams.h"
#include "base/core/AbortTester.h"
#include "base/core/RenderException.h"
#include "render/pipeline/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace fxtest {

inline int32_t key(const char (&code)[5])
{
    return fourCharCode(code);
}

// The same for a code known only at run time.
inline int32_t codeOf(const char* code)
{
    return int32_t((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                   (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

// Values every pass here reads, at the registered defaults, so a test does not
// depend on the registry's defaults. The passes read their values within the
// ranges the registry holds, so the product table is registered first, as the
// program does at start.
inline MediaParams neutralParams()
{
    static const bool registered = (LumetraFilter::registerProductTable(), true);
    (void)registered;
    MediaParams p;
    auto set = [&p](const char(&code)[5], const QVariant& v) { p.setValue(fourCharCode(code), v); };
    set("VGen", true);
    set("Lxva", 0);
    set("Lxvs", 20);
    set("Lxvf", 90);
    set("Lxrn", 60);
    set("Lxda", 20);
    set("Lxds", 40);
    set("RndS", 1);
    set("CGau", true);
    set("CGff", fourCharCode("fiF1"));
    set("CGsr", 1.0);
    set("CGsa", 1.5);
    set("BWpu", 0.0);
    set("CGst", 0.0);
    set("CGsh", 25.0);
    set("CGmi", 35.0);
    set("CGhi", 10.0);
    set("CGgo", 50);
    set("CGgc", 20);
    set("FOen", true);
    set("CFbo", 0);
    set("CFbr", 5.0);
    set("CFlb", 0);
    set("CFsa", 0.0);
    set("CFsr", 25.0);
    set("CFst", 0.0);
    set("CFsl", true);
    set("IRen", true);
    set("IRco", 0);
    set("IRho", 0);
    set("IRhg", 20.0);
    const char* strip2[6] = {"CFr2", "CFy2", "CFg2", "CFc2", "CFb2", "CFm2"};
    const int strip2v[6] = {0, 100, 100, 100, 0, 0};
    const char* strip3[6] = {"CFr3", "CFy3", "CFg3", "CFc3", "CFb3", "CFm3"};
    const int strip3v[6] = {0, 0, 0, 100, 100, 100};
    for (int i = 0; i < 6; ++i) {
        p.setValue(codeOf(strip2[i]), strip2v[i]);
        p.setValue(codeOf(strip3[i]), strip3v[i]);
    }
    return p;
}

inline std::shared_ptr<VxImageBuffer> floatImage(const IntRect& rect, int channels, bool alpha = false)
{
    const int model = channels == 1 ? PixelFormat::ModelGray : PixelFormat::ModelRGB;
    PixelFormat f(model, channels, alpha, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    return std::make_shared<VxImageBuffer>(f, rect, 4);
}

inline float& at(VxImageBuffer& img, int x, int y, int s)
{
    return img.samplesAt<float>(x, y)[s];
}
inline float at(const VxImageBuffer& img, int x, int y, int s)
{
    return img.samplesAt<float>(x, y)[s];
}

// Fills every sample from a function of (x, y, sample).
inline void fill(VxImageBuffer& img, const std::function<float(int, int, int)>& fn)
{
    const int n = img.format.samplesPerPixel;
    for (int y = img.rect.top; y < img.rect.bottom; ++y)
        for (int x = img.rect.left; x < img.rect.right; ++x)
            for (int s = 0; s < n; ++s)
                at(img, x, y, s) = fn(x, y, s);
}

// A smooth, varied test picture in 0..1.
inline void fillPicture(VxImageBuffer& img)
{
    fill(img, [](int x, int y, int s) {
        return 0.5f + 0.45f * std::sin(0.013f * float(x) * float(s + 1) + 0.021f * float(y)) *
                          std::cos(0.007f * float(y) - 0.3f * float(s));
    });
}

inline std::shared_ptr<VxImageBuffer> copyOf(const VxImageBuffer& src, const IntRect& rect)
{
    auto out = std::make_shared<VxImageBuffer>(src.format, rect, src.bytesPerSample);
    const size_t bytes = size_t(rect.width()) * size_t(src.pixelBytes);
    for (int y = rect.top; y < rect.bottom; ++y)
        std::memcpy(out->pixelAddress(rect.left, y), src.pixelAddress(rect.left, y), bytes);
    return out;
}

inline void paste(VxImageBuffer& dst, const VxImageBuffer& src)
{
    const size_t bytes = size_t(src.rect.width()) * size_t(src.pixelBytes);
    for (int y = src.rect.top; y < src.rect.bottom; ++y)
        std::memcpy(dst.pixelAddress(src.rect.left, y), src.pixelAddress(src.rect.left, y), bytes);
}

// Byte comparison of two images over the first one's rectangle.
inline bool sameBytes(const VxImageBuffer& a, const VxImageBuffer& b)
{
    if (a.rect != b.rect || a.pixelBytes != b.pixelBytes)
        return false;
    const size_t bytes = size_t(a.rect.width()) * size_t(a.pixelBytes);
    for (int y = a.rect.top; y < a.rect.bottom; ++y)
        if (std::memcmp(a.pixelAddress(a.rect.left, y), b.pixelAddress(a.rect.left, y), bytes) != 0)
            return false;
    return true;
}

// Runs `pass` on the whole image and, separately, on each of `tiles` tiles of
// a copy; succeeds when the two results are byte-identical and the pass
// changed the image (a pass that does nothing joins trivially).
inline ::testing::AssertionResult tilingIsSeamless(const VxImageBuffer& original, unsigned tiles,
                                                   const std::function<void(VxImageBuffer&)>& pass)
{
    auto whole = copyOf(original, original.rect);
    pass(*whole);
    if (sameBytes(*whole, original))
        return ::testing::AssertionFailure() << "the pass left the image unchanged";
    auto tiled = copyOf(original, original.rect);
    for (const IntRect& t : original.rect.splitIntoTiles(tiles)) {
        if (t.isEmpty())
            continue;
        auto piece = copyOf(original, t);
        pass(*piece);
        paste(*tiled, *piece);
    }
    if (!sameBytes(*whole, *tiled))
        return ::testing::AssertionFailure() << "the tiles do not join the whole-image result";
    return ::testing::AssertionSuccess();
}

struct RecordingSink : ProgressUpdateSink
{
    std::vector<double> values;
    void update(double v) override { values.push_back(v); }
};

struct CountingAbort : AbortTester
{
    int calls = 0;
    int abortAfter = -1; // abort from this call on; -1 never
    bool isAborted() override
    {
        ++calls;
        return abortAfter >= 0 && calls > abortAfter;
    }
};

// A render context over a whole working image of size w x h at the given scale.
struct Context
{
    MediaParams params = neutralParams();
    DummyAbortTester never;
    RenderContext ctx;

    Context(int w, int h, double scale = 1.0)
    {
        const IntRect work(0, 0, w, h);
        ctx.workRect = work;
        ctx.orientedWorkRect = work;
        ctx.scaledRegion = work;
        ctx.imageRect = work.scaled(scale);
        ctx.regionRect = ctx.imageRect;
        ctx.requestRect = ctx.imageRect;
        ctx.sourceImageRect = ctx.imageRect;
        ctx.scale = scale;
        ctx.params = &params;
        ctx.abortTester = &never;
    }
    void set(const char (&code)[5], const QVariant& v) { params.setValue(fourCharCode(code), v); }
};

} // namespace fxtest
