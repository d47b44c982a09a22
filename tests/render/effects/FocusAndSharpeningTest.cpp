/*
 * Checks focus blur, sharpening, halation and the infrared conversion on small float images.
 * FocusSettings::fromParams turns parameters into settings, and hasWork tells whether the pass
 * needs to run; the apply functions then change the image in place and report progress to a sink.
 * Infrared also takes a separate source image, from which its grey is formed. Several tests rest
 * on alpha handling, since colour is premultiplied for the work and a fully transparent pixel
 * cannot get its colour back.
 */
#include "EffectsTestSupport.h"

#include "render/effects/FocusAndSharpening.h"
#include "render/effects/Infrared.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

// Column 3 keeps its colour but has alpha 0, so it acts as a detector: colour there survives only
// if the pass never premultiplied.
std::shared_ptr<VxImageBuffer> pictureWithAlpha(const IntRect& r)
{
    auto img = floatImage(r, 3, true);
    fillPicture(*img);
    // One transparent column: a premultiply round trip would zero its colour.
    for (int y = r.top; y < r.bottom; ++y)
        at(*img, r.left + 3, y, 3) = 0.0f;
    return img;
}

} // namespace

TEST(FocusAndSharpening, DefaultsTouchNothing)
{
    Context c(64, 48);
    auto img = pictureWithAlpha(c.ctx.workRect);
    auto before = copyOf(*img, img->rect);
    RecordingSink sink;
    applyFocusAndSharpening(FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, *img, true);
    EXPECT_TRUE(sameBytes(*img, *before)) << "no premultiplication without work";
    ASSERT_FALSE(sink.values.empty());
    // Progress still has to end at 1.0 when the pass finds nothing to do, so that a caller's
    // progress reaches its end.
    EXPECT_EQ(sink.values.back(), 1.0);
}

TEST(FocusAndSharpening, SettingsFromParameters)
{
    MediaParams p = neutralParams();
    p.setValue(key("BWpu"), 3.0);
    const IntRect rr(0, 0, 3000, 2000);
    FocusSettings s = FocusSettings::fromParams(p, rr);
    // Push alone is enough to switch the focus blur on: push 3 gives an opacity of 0.6 while the
    // blur's own parameters stay neutral.
    EXPECT_NEAR(s.focusOpacity, 0.6f, 1e-6f);
    EXPECT_TRUE(s.hasWork());
    // Each cause is set back to zero before the next is tried, so hasWork can only be true because
    // of the one under test.
    p.setValue(key("BWpu"), 0.0);
    p.setValue(key("CFsa"), 0.0005);
    EXPECT_TRUE(FocusSettings::fromParams(p, rr).hasWork());
    p.setValue(key("CFsa"), 0.0);
    p.setValue(key("IRho"), 1);
    // hasWork looks at the halation amount even with IRen off. Turning infrared off is dealt with
    // later, inside applyHalation, which then leaves the image as it was.
    p.setValue(key("IRen"), false);
    EXPECT_TRUE(FocusSettings::fromParams(p, rr).hasWork());
}

TEST(FocusAndSharpening, TinySharpenAmountOnlyRoundTripsAlpha)
{
    Context c(40, 30);
    // Large enough for hasWork to be true, yet too small to move a pixel noticeably. What remains
    // visible is the premultiply and its reversal, in contrast to the default settings, which skip
    // both.
    c.set("CFsa", 0.0005);
    auto img = pictureWithAlpha(c.ctx.workRect);
    auto before = copyOf(*img, img->rect);
    RecordingSink sink;
    applyFocusAndSharpening(FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, *img, true);
    // Opaque-enough pixels come back within rounding; the transparent column
    // keeps colour 0 after premultiplying.
    EXPECT_NEAR(at(*img, 10, 10, 0), at(*before, 10, 10, 0), 1e-6f);
    EXPECT_EQ(at(*img, 3, 10, 0), 0.0f);
    EXPECT_EQ(at(*img, 3, 10, 3), 0.0f);
}

TEST(FocusAndSharpening, FocusBlurUniformAndLens)
{
    for (int lens : {0, 20}) {
        Context c(120, 120);
        c.set("CFbo", 100);
        c.set("CFbr", 100.0);
        c.set("CFlb", lens);
        auto img = floatImage(c.ctx.workRect, 1);
        // A checkerboard of 4 pixel squares. Both probes below start at 0: (60, 60) has 15 + 15 =
        // 30, which is even, and (2, 2) has 0. Any blur pulls them up towards the white
        // neighbours.
        fill(*img, [](int x, int y, int) { return ((x / 4 + y / 4) % 2) ? 1.0f : 0.0f; });
        auto before = copyOf(*img, img->rect);
        RecordingSink sink;
        applyFocusAndSharpening(FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, *img, false);
        const float centreChange = std::fabs(at(*img, 60, 60, 0) - at(*before, 60, 60, 0));
        const float cornerChange = std::fabs(at(*img, 2, 2, 0) - at(*before, 2, 2, 0));
        // Without the lens amount the blur covers the whole picture, so the centre changes too.
        // With it, the blur is mixed in by distance from the centre and only the outer area may
        // change.
        if (lens == 0) {
            EXPECT_GT(centreChange, 0.1f);
        } else {
            EXPECT_LT(centreChange, 1e-5f) << "the lens blend keeps the centre sharp";
            EXPECT_GT(cornerChange, 0.1f);
        }
    }
    // The mask alone: weight 0 at the centre of the 100 x 100 rectangle, which keeps the sharp
    // pixel, and 1 at the corner, which takes the blurred one.
    LensMask m(3, 0.2f, IntRect(0, 0, 100, 100));
    EXPECT_NEAR(m.weight(50, 50), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m.weight(0, 0), 1.0f);
}

TEST(FocusAndSharpening, SharpeningRaisesEdgeContrast)
{
    for (bool colour : {false, true}) {
        Context c(60, 40);
        c.set("CFsa", 50.0);
        c.set("CFsr", 100.0);
        auto img = floatImage(c.ctx.workRect, colour ? 3 : 1);
        // A vertical step between columns 29 and 30. Sharpening must push the dark side below 0.3
        // and the bright side above 0.6, while column 5, 24 pixels from the step, keeps its value.
        fill(*img, [](int x, int, int) { return x < 30 ? 0.3f : 0.6f; });
        RecordingSink sink;
        applyFocusAndSharpening(FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, *img, colour);
        EXPECT_LT(at(*img, 29, 20, 0), 0.3f) << colour;
        EXPECT_GT(at(*img, 30, 20, 0), 0.6f) << colour;
        EXPECT_FLOAT_EQ(at(*img, 5, 20, 0), 0.3f) << "flat areas are left";
    }
}

TEST(FocusAndSharpening, HalationGlowsFromHighlightsOnly)
{
    // The threshold falls as the spread rises. At spread 0 a patch of 0.65 stays under 0.7 and
    // gives no glow, while 0.9 does; at spread 100 even 0.3 is above the limit.
    const struct
    {
        double spread;
        float level;
        bool glows;
    } cases[] = {
        {0.0, 0.65f, false}, // threshold 0.7
        {0.0, 0.9f, true},
        {100.0, 0.3f, true}, // threshold about 0.2
    };
    for (const auto& k : cases) {
        Context c(80, 60);
        c.set("IRho", 100);
        c.set("IRhg", k.spread);
        auto img = floatImage(c.ctx.workRect, 1);
        // The bright patch covers columns 35 to 44 and rows 25 to 34. The probe at column 48 lies
        // four pixels outside it, so it rises above 0.05 only if light has spread there.
        fill(*img, [&](int x, int y, int) { return std::abs(x - 40) < 5 && std::abs(y - 30) < 5 ? k.level : 0.05f; });
        RecordingSink sink;
        applyHalation(FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, *img);
        EXPECT_EQ(at(*img, 48, 30, 0) > 0.05f, k.glows) << k.spread << " " << k.level;
    }
    // Infrared off: nothing.
    Context c(20, 20);
    c.set("IRho", 100);
    c.set("IRen", false);
    auto img = floatImage(c.ctx.workRect, 1);
    fill(*img, [](int x, int, int) { return x < 10 ? 1.0f : 0.0f; });
    auto before = copyOf(*img, img->rect);
    RecordingSink sink;
    applyHalation(FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, *img);
    EXPECT_TRUE(sameBytes(*img, *before));
}

TEST(Infrared, OffOrZeroContrastChangesNothing)
{
    // A negative contrast counts as none, just like 0: the image stays the same to the byte and
    // progress still finishes at 1.0.
    for (int amount : {0, -20}) {
        Context c(30, 20);
        c.set("IRco", amount);
        auto img = floatImage(c.ctx.workRect, 3);
        fillPicture(*img);
        auto before = copyOf(*img, img->rect);
        RecordingSink sink;
        // The untouched copy serves both as the infrared source and as the reference for the
        // comparison.
        applyInfrared(InfraredSettings::fromParams(*c.ctx.params),
                      FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, before.get(), *img);
        EXPECT_TRUE(sameBytes(*img, *before));
        EXPECT_EQ(sink.values.back(), 1.0);
    }
}

TEST(Infrared, FalseColourFromTheUnalteredSource)
{
    Context c(30, 20);
    c.set("IRco", 100);
    auto source = floatImage(c.ctx.workRect, 3);
    // Saturated green foliage and saturated blue sky.
    fill(*source, [](int x, int, int s) {
        if (x < 15)
            return s == 1 ? 0.5f : 0.0f;
        return s == 2 ? 0.8f : 0.0f;
    });
    auto work = copyOf(*source, source->rect);
    // Whatever ran on the work image before does not reach the infrared grey.
    fill(*work, [&](int x, int y, int s) { return at(*source, x, y, s); });
    RecordingSink sink;
    applyInfrared(InfraredSettings::fromParams(*c.ctx.params),
                  FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, source.get(), *work);
    EXPECT_GT(at(*work, 5, 10, 0), 0.1f) << "foliage is bright in red";
    EXPECT_LT(at(*work, 25, 10, 0), 0.05f) << "blue sky goes dark";
    EXPECT_NEAR(at(*work, 5, 10, 1), 0.5f, 1e-6f) << "green through strip 2";
    EXPECT_NEAR(at(*work, 25, 10, 2), 0.8f, 1e-6f) << "blue through strip 3";
}

TEST(FocusAndSharpening, AbortInsideTheBlurSurfacesAsTheException)
{
    for (double radius : {0.0, 100.0}) { // the 5 x 5 path returns, the recursive one throws
        Context c(60, 40);
        c.set("CFbo", 50);
        c.set("CFbr", radius);
        CountingAbort abort;
        // Set low so that the abort arrives while the blur is running. Whichever way the blur
        // reports it, the caller must see RenderAbortException and not a normal return with a
        // half-finished image.
        abort.abortAfter = 2;
        // The context holds only a pointer, so the tester must stay alive until the apply call has
        // ended.
        c.ctx.abortTester = &abort;
        auto img = floatImage(c.ctx.workRect, 3, true);
        fillPicture(*img);
        RecordingSink sink;
        EXPECT_THROW(applyFocusAndSharpening(FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink,
                                             *img, true),
                     RenderAbortException)
            << radius;
    }
}

TEST(Infrared, TransparentPixelsKeepABlackInfraredGrey)
{
    Context c(20, 10);
    c.set("IRco", 100);
    auto source = floatImage(c.ctx.workRect, 3, true);
    // Columns 0 to 9 are fully transparent but still carry colour 0.9. That colour must not show
    // up in the infrared grey.
    fill(*source, [](int x, int, int s) { return s == 3 ? (x < 10 ? 0.0f : 1.0f) : 0.9f; });
    auto work = copyOf(*source, source->rect);
    RecordingSink sink;
    applyInfrared(InfraredSettings::fromParams(*c.ctx.params),
                  FocusSettings::fromParams(*c.ctx.params, c.ctx.requestRect), c.ctx, sink, source.get(), *work);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(at(*work, 2, y, 0), 0.0f);
        EXPECT_EQ(at(*work, 2, y, 3), 0.0f) << "alpha untouched";
        // Column 9 is the last transparent one, right beside opaque pixels. Dividing by an alpha
        // of 0 would leave an infinity or NaN here.
        EXPECT_TRUE(std::isfinite(at(*work, 9, y, 0)));
    }
    EXPECT_GT(at(*work, 15, 5, 0), 0.5f);
}

TEST(FocusAndSharpening, ValuesBeyondTheSlidersActAsTheSlidersEnds)
{
    const struct
    {
        char key[5];
        double hostile;
        double end;
    } cases[] = {
        {"CFsa", 1e300, 100.0},
        {"CFsa", -1e300, 0.0},
        {"CFst", 1e300, 100.0},
        {"IRhg", 1e300, 100.0},
        {"BWpu", 1e300, 3.0},
        {"CFbr", 1e300, 100.0},
        // The radius slider starts at 1, and so does the radius the pass and
        // its margin read.
        {"CFsr", 1e308, 100.0},
        {"CFsr", 0.25, 1.0},
        {"CFsr", -1e300, 1.0},
        {"CFbo", 1000, 100},
        {"CFbo", -1000, 0},
        {"CFlb", 250, 100},
        {"IRho", 1000, 100},
    };
    const IntRect rect(0, 0, 3000, 2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MediaParams hostile = neutralParams();
        MediaParams end = neutralParams();
        for (MediaParams* p : {&hostile, &end}) {
            // Non-zero amounts for all three effects, so that radii, spreads and margins are
            // compared while the effects are in use and not merely as two zeros. The row's own key
            // is written afterwards and overrides them.
            p->setValue(key("CFsa"), 40.0);
            p->setValue(key("IRho"), 50);
            p->setValue(key("CFbo"), 50);
        }
        hostile.setValue(key(c.key), c.hostile);
        end.setValue(key(c.key), c.end);
        const FocusSettings a = FocusSettings::fromParams(hostile, rect);
        const FocusSettings b = FocusSettings::fromParams(end, rect);
        EXPECT_EQ(a.sharpenAmount, b.sharpenAmount);
        EXPECT_EQ(a.sharpenThreshold, b.sharpenThreshold);
        EXPECT_EQ(a.halationSpread, b.halationSpread);
        EXPECT_EQ(a.focusOpacity, b.focusOpacity);
        EXPECT_EQ(a.focusRadius, b.focusRadius);
        EXPECT_EQ(a.lensAmount, b.lensAmount);
        EXPECT_EQ(a.sharpenRadius, b.sharpenRadius);
        EXPECT_EQ(a.halationOpacity, b.halationOpacity);
        // The margins are computed from the parameters directly, not from FocusSettings, so they
        // need the same limits. A margin that disagreed with the radius used by the pass would ask
        // for too few or too many surrounding pixels.
        EXPECT_EQ(halationMargin(hostile, rect), halationMargin(end, rect));
        EXPECT_EQ(sharpenMargin(hostile, rect), sharpenMargin(end, rect));
    }
}
