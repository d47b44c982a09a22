#include "EngineTestSupport.h"

#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/pipeline/EffectMargin.h"
#include "tests/support/FuzzReproducers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <cstdlib>
#include <string>
#include <vector>

// Looks holding values no control can set, as setting documents bring them
// (tests/fuzz/make_reproducers.py writes them): each renders as the look
// with the value at the end of its range does, never as a black or grey
// picture.

namespace {

QString reproducers()
{
    return fuzzReproducerFolder() + "/setting-document/";
}

MediaParams hostileLook(const char* name)
{
    registerProductParameters();
    MediaParams look;
    EXPECT_TRUE(MediaParams::load(reproducers() + name, look)) << name;
    return look;
}

// The look rendered over a photograph-like image in four tiles.
std::shared_ptr<VxImageBuffer> rendered(const MediaParams& look)
{
    int result = -1;
    auto out = renderWhole(look, makeRandomImage(120, 80, 1, false, 11), 4, 0, &result);
    EXPECT_EQ(result, 0);
    return out;
}

// Mean absolute difference of the 8-bit samples of two images of one size.
double meanDifference(const VxImageBuffer& a, const VxImageBuffer& b)
{
    double sum = 0;
    long count = 0;
    for (int y = a.rect.top; y < a.rect.bottom; ++y)
        for (int x = a.rect.left; x < a.rect.right; ++x)
            for (int c = 0; c < 3; ++c, ++count)
                sum += std::abs(int(a.samplesAt<uint8_t>(x, y)[c]) - int(b.samplesAt<uint8_t>(x, y)[c]));
    return count ? sum / double(count) : 0.0;
}

} // namespace

TEST(OutOfRangeLook, ExtremeValuesRenderAsTheEndsOfTheirRanges)
{
    struct Case
    {
        const char* document;
        std::vector<std::pair<int32_t, QVariant>> inRange; // the same look with these values
    };
    const Case cases[] = {
        {"sharpen-radius-1e308.f1s", {{kKeySharpenRadius, 100.0}}},
        {"clarity-formula-int-min.f1s", {{kKeyClarityFormula1, 0}}},
    };
    const auto source = makeRandomImage(120, 80, 1, false, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const MediaParams hostile = hostileLook(c.document);
        MediaParams tame = hostile;
        for (const auto& value : c.inRange)
            tame.setValue(value.first, value.second);
        EXPECT_EQ(effectMargin(hostile, IntRect(0, 0, 6000, 4000)), effectMargin(tame, IntRect(0, 0, 6000, 4000)));
        const auto a = rendered(hostile), b = rendered(tame);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(samePixels(*a, *b)) << "worst " << maxDifference(*a, *b);
        // The look does something, and the picture is still there.
        const double change = meanDifference(*a, *source);
        EXPECT_GT(change, 0.5);
        EXPECT_LT(change, 40.0);
    }
}

TEST(OutOfRangeLook, TheLastSeedRendersItsVignette)
{
    const MediaParams last = hostileLook("random-seed-int-max.f1s");
    ASSERT_EQ(last.intValue(kKeyRandomSeed), INT_MAX);
    MediaParams other = last;
    other.setValue(kKeyRandomSeed, 12345);
    const auto source = makeRandomImage(120, 80, 1, false, 11);
    const auto a = rendered(last), b = rendered(other);
    ASSERT_TRUE(a && b);
    EXPECT_GT(maxDifference(*a, *source), 8);
    // The seed shapes the vignette's distortion: another seed, other pixels.
    EXPECT_FALSE(samePixels(*a, *b));
}

TEST(OutOfRangeLook, NumbersADocumentCannotMeanLeaveTheDefaults)
{
    // NaN and infinite doubles, and ints beyond 32 bits, are skipped as
    // numbers that do not convert: the registered defaults hold, and the
    // default colour look keeps the photograph as it is.
    registerProductParameters();
    int doubles = 0;
    for (const auto& entry : ParameterRegistry::instance().parameters())
        doubles += entry.second.type == QMetaType::Double;
    ASSERT_GT(doubles, 10);
    const auto source = makeRandomImage(120, 80, 1, false, 11);
    for (const char* name : {"every-double-nan.f1s", "every-double-infinite.f1s", "int-beyond-32-bits.f1s"}) {
        SCOPED_TRACE(name);
        const MediaParams look = hostileLook(name);
        for (const auto& entry : ParameterRegistry::instance().parameters())
            if (entry.second.type == QMetaType::Double || entry.second.type == QMetaType::Int)
                EXPECT_FALSE(look.contains(entry.first)) << entry.second.name.toStdString();
        const auto out = rendered(look);
        ASSERT_TRUE(out);
        EXPECT_TRUE(samePixels(*source, *out)) << "worst " << maxDifference(*source, *out);
    }
}

// A set that never went through a document (the plug-in link's parameter
// blob carries doubles as they are): NaN in every double renders as the
// defaults, in colour and in black and white.
TEST(OutOfRangeLook, NanDoublesFromTheLinkRenderAsTheDefaults)
{
    registerProductParameters();
    const auto source = makeRandomImage(120, 80, 1, false, 11);
    for (const char* mode : {"l4cf", "l4bw"}) {
        SCOPED_TRACE(mode);
        MediaParams defaults;
        defaults.setValue(key("FiMO"), key(mode));
        MediaParams nan = defaults;
        for (const auto& entry : ParameterRegistry::instance().parameters())
            if (entry.second.type == QMetaType::Double)
                nan.setValue(entry.first, std::numeric_limits<double>::quiet_NaN());
        const auto a = rendered(nan), b = rendered(defaults);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(samePixels(*a, *b)) << "worst " << maxDifference(*a, *b);
    }
}

// The vignette, output intensity, infrared colour contrast and the lens
// blur's amount, zoom and twist are read as the set gives them, not held to
// their sliders. Any int a document may carry, and any real number a host
// script may hand the same keys, renders in full (no hang, no overflow, no
// index outside a table), with every sample within the 16-bit scale; where
// the effect saturates, or the number does not convert, the render is
// exactly that of the value named.
TEST(OutOfRangeLook, ValuesTheRenderDoesNotHoldRenderInFull)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* key;
        std::vector<std::pair<const char*, int>> look; // what makes the key count
        QVariant value;
        QVariant sameAs; // invalid: no exact equal
    };
    const std::vector<std::pair<const char*, int>> vignette = {{"Lxva", 50}};
    const std::vector<std::pair<const char*, int>> distorted = {{"Lxva", 50}, {"Lxda", 60}};
    const std::vector<std::pair<const char*, int>> blur = {{"BKmb", 50}};
    const std::vector<std::pair<const char*, int>> zoomed = {{"BKmb", 50}, {"BKsf", 60}};
    std::vector<Case> cases = {
        {"Lxva", {}, INT_MAX, {}},
        {"Lxva", {}, INT_MIN, {}},
        {"Lxvs", vignette, INT_MAX, 100000000}, // far beyond the image: nothing darkens
        {"Lxvs", vignette, INT_MIN, -200},      // no radius left: everything but the centre
        {"Lxrn", vignette, INT_MAX, {}},
        {"Lxrn", vignette, INT_MIN, -100},
        {"Lxvf", vignette, INT_MAX, {}},
        {"Lxvf", vignette, INT_MIN, -2}, // the narrowest band
        {"Lxda", vignette, INT_MAX, {}},
        {"Lxda", vignette, INT_MIN, 0},
        {"Lxds", distorted, INT_MAX, {}},
        {"Lxds", distorted, INT_MIN, 0},                      // one-pixel features
        {"OvIn", {{"Lxva", 50}, {"BKmb", 50}}, INT_MAX, 400}, // full look, the blur's largest amount
        {"OvIn", {{"Lxva", 50}, {"BKmb", 50}}, INT_MIN, 0},
        {"IRco", {}, INT_MAX, {}},
        {"IRco", {}, INT_MIN, {}},
        {"BKmb", {}, INT_MAX, 200},
        {"BKmb", {}, INT_MIN, 0},
        {"BKsf", blur, INT_MAX, 100},
        {"BKsf", blur, INT_MIN, -20},
        {"BKtw", zoomed, INT_MAX, {}},
        {"BKtw", zoomed, INT_MIN, {}},
    };
    // A host script's real numbers: beyond the int range or not numbers at
    // all, they do not convert and read as 0.
    const std::pair<const char*, std::vector<std::pair<const char*, int>>> realKeys[] = {
        {"Lxva", {}}, {"Lxvs", vignette}, {"Lxrn", vignette}, {"Lxvf", vignette}, {"OvIn", blur},
        {"IRco", {}}, {"BKmb", {}},       {"BKsf", blur},     {"BKtw", zoomed},
    };
    for (const auto& k : realKeys)
        for (double v : {3e9, -3e9, 1e300, nan, inf, -inf})
            cases.push_back({k.first, k.second, v, 0});
    const auto source = makeRandomImage(48, 32, 2, false, 7);
    for (const char* mode : {"l4cf", "l4bw"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.key + " " + c.value.toString().toStdString());
            MediaParams look;
            look.setValue(key("FiMO"), key(mode));
            for (const auto& v : c.look)
                look.setValue(key(v.first), v.second);
            look.setValue(key(c.key), c.value);
            int result = -1;
            const auto out = renderWhole(look, source, 2, 0, &result);
            ASSERT_EQ(result, 0);
            ASSERT_TRUE(out);
            int worst = 0;
            for (int y = out->rect.top; y < out->rect.bottom; ++y)
                for (int x = out->rect.left; x < out->rect.right; ++x)
                    for (int s = 0; s < 3; ++s)
                        worst = std::max(worst, int(out->samplesAt<uint16_t>(x, y)[s]));
            EXPECT_LE(worst, 32768);
            if (c.sameAs.isValid()) {
                look.setValue(key(c.key), c.sameAs);
                const auto same = renderWhole(look, source, 2);
                ASSERT_TRUE(same);
                EXPECT_TRUE(samePixels(*out, *same)) << "worst " << maxDifference(*out, *same);
            }
        }
    }
}
