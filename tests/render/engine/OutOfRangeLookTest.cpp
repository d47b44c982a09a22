#include "EngineTestSupport.h"

#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/pipeline/EffectMargin.h"
#include "tests/support/FuzzReproducers.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <cstdlib>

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
