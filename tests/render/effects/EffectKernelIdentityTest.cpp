/*
 * Compares the blur, unsharp mask, focus pass and grain kernels with their scalar references byte
 * for byte, not within a tolerance. Each test fills an image with seeded random samples, runs the
 * reference on one copy and the kernel on another, and demands identical results. Shapes, channel
 * formats and settings are combined in nested loops, and failure messages name the case. Several
 * kernels are also run at explicitly chosen vector widths or on views into wider images. Since
 * many calls work in place, the copies have to be taken before the first of them runs.
 */
#include "EffectKernelReference.h"
#include "EffectsTestSupport.h"

#include "render/effects/FilmGrain.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/effects/SeparableBlur.h"
#include "render/film/WorkImage.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

// The blur, sharpening and grain kernels against the plain scalar code they
// replaced (EffectKernelReference.h): every case must give the same bytes, on
// sizes whose edges, remainders and tiny extents each take their own path.

using namespace fxtest;

namespace {

// Random samples, some outside 0..1 and some exactly 0 or 1, so the clamps,
// the luminance ratio's black test and the threshold's three ranges all run.
void fillRandom(VxImageBuffer& img, unsigned seed)
{
    // Seeding the generator from the argument repeats the same samples on each run, so a failing
    // case can be reproduced.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> value(-0.1f, 1.15f);
    // Of the sixteen values, 0 forces an exact 0 and 1 an exact 1, so about one colour sample in
    // sixteen becomes each.
    std::uniform_int_distribution<int> special(0, 15);
    const bool alpha = img.format.hasAlpha;
    // Without alpha the index is -1, which no sample index equals, so the alpha branch below is
    // never taken.
    const int alphaIndex = alpha ? img.format.alphaIndex() : -1;
    fill(img, [&](int, int, int s) {
        const int k = special(gen);
        float v = value(gen);
        if (k == 0)
            v = 0.0f;
        else if (k == 1)
            v = 1.0f;
        // Alpha must stay within 0..1, unlike colour. A k of 0, 1 or 2 makes it exactly 0,
        // overriding the 1 set above for k = 1; fully opaque samples come from the clamp, since
        // random values reach 1.15.
        if (s == alphaIndex)
            v = k < 3 ? 0.0f : std::clamp(v, 0.0f, 1.0f);
        return v;
    });
}

// Holds a width and a height, whereas IntRect takes right and bottom edges; the tests add the two
// when they build a rectangle. {3, -2, 1, 40} becomes IntRect(3, -2, 4, 38).
struct Shape
{
    int left, top, width, height;
};

// Tiny extents, single rows and columns, the recursive path's lower limit,
// odd remainders of any lane or column group, a negative origin.
const Shape kShapes[] = {{0, 0, 1, 1}, {0, 0, 2, 3},   {3, -2, 1, 40},    {-5, 7, 40, 1}, {0, 0, 4, 4},
                         {0, 0, 5, 9}, {1, 1, 37, 23}, {-7, 11, 130, 71}, {0, 0, 67, 133}};

// Names the case in a failure message, as the loops run through many combinations inside one test.
std::string describe(const Shape& s, int channels, bool alpha)
{
    std::ostringstream o;
    o << s.width << "x" << s.height << " at (" << s.left << "," << s.top << "), " << channels << " channels"
      << (alpha ? " + alpha" : "");
    return o.str();
}

// The colour channel count leaves alpha out: {3, true} means four samples per pixel.
struct Format
{
    int channels;
    bool alpha;
};
const Format kFormats[] = {{1, false}, {3, false}, {3, true}};

// An image inside a wider parent, so its rows are further apart than its
// width: kernels must walk by the row step, not by the width.
struct ViewedImage
{
    // The view is built on the parent's pixels, so both are kept together. Members are destroyed
    // in reverse order, so the view goes before its parent.
    std::shared_ptr<VxImageBuffer> parent;
    std::unique_ptr<VxImageBuffer> view;
};

ViewedImage viewedImage(const IntRect& r, int channels, bool alpha, unsigned seed)
{
    ViewedImage v;
    // The margins are 3 pixels left, 1 above, 5 right and 2 below, so each parent row is 8 pixels
    // longer than the view's. A view one pixel wide sits in rows of nine.
    v.parent = floatImage(IntRect(r.left - 3, r.top - 1, r.right + 5, r.bottom + 2), channels, alpha);
    // The margins get random samples too, so a kernel that read past the view's edge would most
    // likely give different bytes.
    fillRandom(*v.parent, seed);
    v.view = std::make_unique<VxImageBuffer>(*v.parent, r);
    return v;
}

} // namespace

TEST(EffectKernelIdentity, GaussianBlurEqualsTheScalarBlur)
{
    // Nine shapes, three formats and ten sigmas make 270 cases, each with its own random image.
    const double sigmas[] = {0.01, 0.35, 0.45, 0.5, 1.0, 2.49, 2.5, 3.125, 15.1, 40.0};
    unsigned seed = 1;
    for (const Shape& s : kShapes) {
        for (const Format& f : kFormats) {
            for (double sigma : sigmas) {
                const IntRect r(s.left, s.top, s.left + s.width, s.top + s.height);
                auto original = floatImage(r, f.channels, f.alpha);
                fillRandom(*original, ++seed);
                // The reference blurs in place. Working on a copy leaves the original intact as
                // the starting point for each vector width.
                auto expected = copyOf(*original, r);
                kernelref::gaussianBlur(*expected, sigma);
                for (separable::VectorWidth width :
                     {separable::VectorWidth::Sse2, separable::VectorWidth::Avx2, separable::VectorWidth::Avx512}) {
                    auto img = copyOf(*original, r);
                    EXPECT_EQ(separable::gaussianBlur(*img, sigma, width, nullptr, nullptr, 0.0, 1.0), 0);
                    // Being an ASSERT, this ends the test at the first mismatch instead of
                    // reporting one for each remaining combination.
                    ASSERT_TRUE(sameBytes(*img, *expected))
                        << describe(s, f.channels, f.alpha) << ", sigma " << sigma << ", "
                        << (width == separable::VectorWidth::Sse2   ? "SSE2"
                            : width == separable::VectorWidth::Avx2 ? "AVX2"
                                                                    : "AVX-512");
                }
                // From a view into a wider image to another image, the source
                // left as it was.
                ViewedImage source = viewedImage(r, f.channels, f.alpha, seed);
                // Loads the original's pixels into the view, so the expected image computed above
                // still applies. The random margins around the view stay as they were.
                copyFloatPixels(*source.view, *original, r);
                auto into = floatImage(r, f.channels, f.alpha);
                EXPECT_EQ(separable::gaussianBlur(*source.view, *into, sigma, nullptr, nullptr, 0.0, 1.0), 0);
                ASSERT_TRUE(sameBytes(*into, *expected))
                    << "into another image: " << describe(s, f.channels, f.alpha) << ", sigma " << sigma;
                // The view's rows are spaced like the parent's, so it is first copied into an
                // image of its own before the bytes are compared.
                ASSERT_TRUE(sameBytes(*copyOf(*source.view, r), *original)) << "the source changed";
            }
        }
    }
}

TEST(EffectKernelIdentity, GaussianBlurOfAViewLeavesTheParentAroundIt)
{
    for (double sigma : {0.4, 3.0, 12.0}) {
        // The view is 43 by 35 pixels inside a parent that reaches from (-1, 2) to (50, 40).
        const IntRect r(2, 3, 45, 38);
        ViewedImage v = viewedImage(r, 3, false, 99);
        // Must be taken before the blur, because the view writes into the parent's own pixels.
        auto parentBefore = copyOf(*v.parent, v.parent->rect);
        auto expected = copyOf(*v.view, r);
        kernelref::gaussianBlur(*expected, sigma);
        separable::gaussianBlur(*v.view, sigma, nullptr, nullptr, 0.0, 1.0);
        ASSERT_TRUE(sameBytes(*copyOf(*v.view, r), *expected)) << "sigma " << sigma;
        // Everything outside the view is as it was.
        paste(*parentBefore, *expected);
        // With the blurred area pasted in, the earlier copy is exactly what the parent should now
        // be: new pixels inside the view, old ones around it. One comparison covers the whole
        // margin.
        EXPECT_TRUE(sameBytes(*v.parent, *parentBefore)) << "sigma " << sigma;
    }
}

TEST(EffectKernelIdentity, UnsharpMaskEqualsTheScalarMask)
{
    struct Case
    {
        double sigma;
        float amount;
        float threshold;
        bool luminance;
    };
    // The cases mix zero and non-zero thresholds, luminance and per-channel sharpening, and sigmas
    // from 0.4 to 20.
    const Case cases[] = {{0.4, 2.0f, 0.0f, true},    {0.4, 2.0f, 0.0f, false}, {3.125, 2.0f, 0.05f, true},
                          {3.125, 0.7f, 0.5f, false}, {1.0, 5.0f, 0.2f, true},  {20.0, 1.0f, 0.0f, false}};
    unsigned seed = 100;
    for (const Shape& s : kShapes) {
        for (const Format& f : kFormats) {
            for (const Case& c : cases) {
                const IntRect r(s.left, s.top, s.left + s.width, s.top + s.height);
                auto input = floatImage(r, f.channels, f.alpha);
                fillRandom(*input, ++seed);
                // The mask reads the input and changes a second image that starts out equal to it.
                // The input itself must come through unchanged, as its pixels are loaded again for
                // the in-place run below.
                auto image = copyOf(*input, r);
                auto expected = copyOf(*input, r);
                kernelref::unsharpMask(*input, *expected, r, c.sigma, c.amount, c.threshold, c.luminance);
                separable::unsharpMask(*input, *image, r, c.sigma, c.amount, c.threshold, c.luminance, nullptr, nullptr,
                                       0.0, 1.0);
                ASSERT_TRUE(sameBytes(*image, *expected))
                    << describe(s, f.channels, f.alpha) << ", sigma " << c.sigma << ", amount " << c.amount
                    << ", threshold " << c.threshold << (c.luminance ? ", luminance" : ", per channel");
                // Sharpened over the original itself, here a view into a
                // wider image, with the blur going to a scratch image.
                ViewedImage over = viewedImage(r, f.channels, f.alpha, seed);
                copyFloatPixels(*over.view, *input, r);
                // Here the image being sharpened is also the source, so the blur needs a place of
                // its own; otherwise it would overwrite the samples it is to be compared with.
                auto scratch = floatImage(r, f.channels, f.alpha);
                separable::unsharpMaskOver(*over.view, *scratch, c.sigma, c.amount, c.threshold, c.luminance, nullptr,
                                           nullptr, 0.0, 1.0);
                // The same expected image serves both variants: sharpening in place must give what
                // sharpening a separate copy gives.
                ASSERT_TRUE(sameBytes(*copyOf(*over.view, r), *expected))
                    << "over the original: " << describe(s, f.channels, f.alpha) << ", sigma " << c.sigma
                    << (c.luminance ? ", luminance" : ", per channel");
            }
        }
    }
}

TEST(EffectKernelIdentity, FocusPassEqualsTheScalarPass)
{
    struct Case
    {
        // A label for the failure message; it has no effect on the pass.
        const char* what;
        int opacity;      // CFbo
        double radius;    // CFbr
        int lens;         // CFlb
        double sharpen;   // CFsa
        double threshold; // CFst
        bool luminance;   // CFsl
        int halation;     // IRho
        double scale;
        bool colourMode;
    };
    // Each row switches on a different mix of focus, lens, sharpening and halation, two of them
    // below full scale. Every row runs on all three formats, so the row with colour mode off also
    // meets three-channel images.
    const Case cases[] = {
        {"uniform focus", 60, 30.0, 0, 0.0, 0.0, true, 0, 1.0, true},
        {"lens focus and sharpening", 60, 30.0, 20, 40.0, 5.0, true, 0, 1.0, true},
        {"negative lens, per-channel sharpening", 35, 80.0, -40, 50.0, 0.0, false, 0, 1.0, true},
        {"full lens, sharpening in grey", 100, 5.0, 100, 50.0, 20.0, true, 0, 1.0, false},
        {"halation with everything", 60, 30.0, 20, 40.0, 5.0, true, 70, 1.0, true},
        {"preview scale", 60, 30.0, 20, 40.0, 5.0, true, 40, 0.25, true},
        {"sharpening alone", 0, 5.0, 0, 100.0, 0.0, true, 0, 0.5, true},
    };
    const Shape shapes[] = {{0, 0, 1, 1}, {0, 0, 2, 3}, {0, 0, 1, 40}, {0, 0, 9, 5}, {0, 0, 130, 71}, {0, 0, 67, 133}};
    unsigned seed = 500;
    for (const Case& c : cases) {
        for (const Shape& s : shapes) {
            for (const Format& f : kFormats) {
                Context ctx(s.width, s.height, c.scale);
                ctx.set("CFbo", c.opacity);
                ctx.set("CFbr", c.radius);
                ctx.set("CFlb", c.lens);
                ctx.set("CFsa", c.sharpen);
                ctx.set("CFst", c.threshold);
                ctx.set("CFsl", c.luminance);
                ctx.set("IRho", c.halation);
                // The reference and the kernel share this one settings object, so the test
                // compares the pass itself and not how parameters are read.
                const FocusSettings settings = FocusSettings::fromParams(ctx.params, ctx.ctx.requestRect);
                // The pass runs on one tile inside the work rectangle.
                const IntRect tile = ctx.ctx.workRect;
                // The size comes from the context's work rectangle, not directly from the shape,
                // so the image matches what the pass is told about the frame.
                auto image = floatImage(tile, f.channels, f.alpha);
                fillRandom(*image, ++seed);
                auto expected = copyOf(*image, tile);
                kernelref::applyFocusAndSharpening(settings, ctx.ctx, *expected, c.colourMode);
                // The kernel's signature asks for a sink and the reference's does not. What it
                // records is not examined here; only the pixels count.
                RecordingSink sink;
                applyFocusAndSharpening(settings, ctx.ctx, sink, *image, c.colourMode);
                ASSERT_TRUE(sameBytes(*image, *expected)) << c.what << ", " << describe(s, f.channels, f.alpha);
            }
        }
    }
}

TEST(EffectKernelIdentity, FocusPassOnTilesOfALargerImage)
{
    // Tiles away from the centre, where the lens weight varies across the
    // tile, and a tile touching the work rectangle's edge.
    Context ctx(300, 200);
    ctx.set("CFbo", 60);
    ctx.set("CFbr", 30.0);
    ctx.set("CFlb", 20);
    ctx.set("CFsa", 40.0);
    ctx.set("CFst", 5.0);
    ctx.set("IRho", 50);
    const FocusSettings settings = FocusSettings::fromParams(ctx.params, ctx.ctx.requestRect);
    unsigned seed = 900;
    // The first tile fills the top left corner, the second runs to the bottom right corner, and
    // the third is one pixel wide and 50 high. Their coordinates are those of the whole frame, so
    // a kernel that measured the lens from a tile's own corner would differ from the reference.
    for (const IntRect& tile : {IntRect(0, 0, 77, 41), IntRect(151, 99, 300, 200), IntRect(13, 150, 14, 200)}) {
        auto image = floatImage(tile, 3, false);
        fillRandom(*image, ++seed);
        auto expected = copyOf(*image, tile);
        kernelref::applyFocusAndSharpening(settings, ctx.ctx, *expected, true);
        RecordingSink sink;
        applyFocusAndSharpening(settings, ctx.ctx, sink, *image, true);
        ASSERT_TRUE(sameBytes(*image, *expected)) << tile.left << "," << tile.top;
    }
}

TEST(EffectKernelIdentity, GrainEqualsTheScalarGrain)
{
    // The seeds include a negative one and 2147483000, only 647 below the largest 32-bit int, so
    // arithmetic on the seed must agree with the reference at the extremes too.
    struct Case
    {
        float cell;
        float roughness;
        float colourVariation;
        int seed;
    };
    // Cells finer than, near and much larger than a pixel (at 1.2 eight
    // pixels just fit in seven lattice columns); identity and rational
    // shaping; no and full colour variation.
    const Case cases[] = {{1.0f, 0.5f, 0.2f, 7},      {1.2f, 0.5f, 0.2f, 11},         {1.5f, 0.0f, 0.0f, 1},
                          {3.3f, 1.0f, 1.0f, -12345}, {7.9f, 0.8f, 0.2f, 2147483000}, {40.0f, 0.3f, 0.5f, 3}};
    const Shape shapes[] = {{0, 0, 1, 1},      {0, 0, 2, 3},        {3, -2, 1, 40}, {-5, 7, 40, 1},
                            {-7, 11, 130, 71}, {1000, 2000, 67, 9}, {0, 0, 301, 5}};
    unsigned fillSeed = 2000;
    for (const Case& c : cases) {
        GrainSettings s;
        s.cellSize = c.cell;
        s.shadow = 0.4f;
        s.midtone = 0.6f;
        s.highlight = 0.15f;
        s.setRoughness(c.roughness);
        s.colorVariation = c.colourVariation;
        s.seed = c.seed;
        for (const Shape& sh : shapes) {
            const IntRect r(sh.left, sh.top, sh.left + sh.width, sh.top + sh.height);
            // The frame is made just large enough to reach the shape's far corner: 1067 by 2009
            // for the shape at (1000, 2000).
            Context ctx(r.right, r.bottom);
            RecordingSink sink;

            auto grey = floatImage(r, 1);
            fillRandom(*grey, ++fillSeed);
            auto expectedGrey = copyOf(*grey, r);
            kernelref::applyGrainGray(s, *expectedGrey);
            for (separable::VectorWidth width : {separable::VectorWidth::Sse2, separable::VectorWidth::Avx2}) {
                auto actual = copyOf(*grey, r);
                // Grain is applied in place, so each width gets a fresh copy of the untouched grey
                // image.
                applyGrainGray(s, width, ctx.ctx, sink, *actual);
                ASSERT_TRUE(sameBytes(*actual, *expectedGrey))
                    << "grey, cell " << c.cell << ", " << describe(sh, 1, false) << ", "
                    << (width == separable::VectorWidth::Sse2 ? "SSE2" : "AVX2");
            }
            // This overload takes no width. It runs last because it writes over the image the
            // copies were taken from.
            applyGrainGray(s, ctx.ctx, sink, *grey);
            ASSERT_TRUE(sameBytes(*grey, *expectedGrey)) << "grey, cell " << c.cell << ", " << describe(sh, 1, false);

            for (bool alpha : {false, true}) {
                auto colour = floatImage(r, 3, alpha);
                fillRandom(*colour, ++fillSeed);
                // Some grey pixels, which take a random hue.
                for (int y = r.top; y < r.bottom; y += 2)
                    for (int x = r.left; x < r.right; x += 3)
                        at(*colour, x, y, 1) = at(*colour, x, y, 2) = at(*colour, x, y, 0);
                // Copied only after the grey pixels are in place, so that the reference and the
                // kernels see the same ones. Random channels would hardly ever be equal by
                // themselves.
                auto expectedColour = copyOf(*colour, r);
                kernelref::applyGrainColor(s, *expectedColour);
                auto narrow = copyOf(*colour, r);
                applyGrainColor(s, separable::VectorWidth::Sse2, ctx.ctx, sink, *narrow);
                ASSERT_TRUE(sameBytes(*narrow, *expectedColour))
                    << "colour, SSE2, cell " << c.cell << ", " << describe(sh, 3, alpha);
                // Again the source image itself comes last, once the reference and the SSE2 run
                // have their copies.
                applyGrainColor(s, ctx.ctx, sink, *colour);
                ASSERT_TRUE(sameBytes(*colour, *expectedColour))
                    << "colour, cell " << c.cell << ", " << describe(sh, 3, alpha);
            }
        }
    }
}

TEST(EffectKernelIdentity, GrainFromTheLooksSettings)
{
    // The cell size, strengths and seed as the looks derive them, on a 24 MP
    // frame seen through a strip of rows far from the origin.
    Context ctx(6000, 4000);
    ctx.set("CGst", 60.0);
    ctx.set("CGgo", 50);
    // The context is reused, so each round replaces the push value and derives the settings
    // afresh.
    for (double push : {0.0, 3.0}) {
        ctx.set("BWpu", push);
        const GrainSettings s = GrainSettings::fromParams(ctx.params, 1.0, ctx.ctx.requestRect, 7);
        // Inactive settings could leave the strip unchanged on both sides, and equal bytes would
        // then prove nothing.
        ASSERT_TRUE(s.isActive());
        // The strip is 513 pixels wide and 11 high. 513 is one more than a multiple of 4, 8 and
        // 16, so a row does not divide evenly into groups of those sizes.
        const IntRect strip(2500, 3000, 3013, 3011);
        auto grey = floatImage(strip, 1);
        // The same seed for both push values, so the two rounds start from identical pixels and
        // differ only in their settings.
        fillRandom(*grey, 77);
        auto expected = copyOf(*grey, strip);
        kernelref::applyGrainGray(s, *expected);
        RecordingSink sink;
        for (separable::VectorWidth width : {separable::VectorWidth::Sse2, separable::VectorWidth::Avx2}) {
            auto actual = copyOf(*grey, strip);
            applyGrainGray(s, width, ctx.ctx, sink, *actual);
            ASSERT_TRUE(sameBytes(*actual, *expected))
                << "push " << push << ", " << (width == separable::VectorWidth::Sse2 ? "SSE2" : "AVX2");
        }
        applyGrainGray(s, ctx.ctx, sink, *grey);
        ASSERT_TRUE(sameBytes(*grey, *expected)) << "push " << push;
    }
}
