/*
 * Checks how renderOutputImage applies an output colour profile. Small source images are rendered
 * with a profile built in memory through lcms, or with none, and the samples compared. In the
 * first two tests the render without a profile is the reference: a usable RGB profile must move
 * away from it, an unusable one must match it exactly.
 */
#include "EngineTestSupport.h"

#include "render/pipeline/OutputRenderPipeline.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<ColorManager::ColorProfileWrapper> wideProfile()
{
    // A wide-gamut RGB space: saturated sRGB colours land inside it.
    cmsCIExyY white = {0.3457, 0.3585, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    // cmsCreateRGBProfile stores its own copies of the curves, so the one curve that fills all
    // three slots is freed here, once.
    cmsFreeToneCurve(gamma);
    return std::make_shared<ColorManager::ColorProfileWrapper>(p);
}

std::shared_ptr<ColorManager::ColorProfileWrapper> greyProfile()
{
    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(&white, gamma);
    cmsFreeToneCurve(gamma);
    return std::make_shared<ColorManager::ColorProfileWrapper>(p);
}

} // namespace

TEST(OutputColorTransformTest, TransformsEveryRowThroughTheProfile)
{
    auto source = makeRandomImage(32, 16, 1, false, 8);
    source->format.workingSpace = PixelFormat::SpaceSRGB;
    auto plain = renderOutputImage(source, source->rect, 2, -1, source->format, nullptr, 4);
    auto wide = renderOutputImage(source, source->rect, 2, -1, source->format, wideProfile(), 4);
    ASSERT_TRUE(plain && wide);
    EXPECT_TRUE(samePixels(*plain, *source));
    // Shows that the profile took effect; without this the tiling check below could pass on two
    // unchanged images.
    EXPECT_GT(maxDifference(*plain, *wide), 10);
    // Tiling does not change the transformed result.
    auto wideOneTile = renderOutputImage(source, source->rect, 2, -1, source->format, wideProfile(), 1);
    EXPECT_TRUE(samePixels(*wide, *wideOneTile));
}

TEST(OutputColorTransformTest, BrokenOrNonRgbProfilesAreSkipped)
{
    auto source = makeRandomImage(16, 8, 2, false, 6);
    source->maxValue = 32768;
    auto plain = renderOutputImage(source, source->rect, 0, -1, source->format, nullptr, 2);
    ASSERT_TRUE(plain);

    // A well-formed profile of the wrong kind: it has a single grey channel, so RGB samples cannot
    // be converted to it.
    auto grey = renderOutputImage(source, source->rect, 0, -1, source->format, greyProfile(), 2);
    ASSERT_TRUE(grey);
    EXPECT_TRUE(samePixels(*plain, *grey));

    // Both names point to one buffer, so the format change below reaches source as well; plain has
    // to be rendered before it.
    auto embedded = source;
    embedded->format.workingSpace = PixelFormat::SpaceEmbeddedProfile;
    embedded->format.iccProfile = std::make_shared<IccProfileBytes>(IccProfileBytes{1, 2, 3, 4, 5});
    auto broken = renderOutputImage(embedded, embedded->rect, 0, -1, embedded->format, wideProfile(), 2);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(samePixels(*plain, *broken));

    // The wrapper exists but holds a null handle, a different case from passing no wrapper at all.
    auto empty = std::make_shared<ColorManager::ColorProfileWrapper>(nullptr);
    auto none = renderOutputImage(source, source->rect, 0, -1, source->format, empty, 2);
    ASSERT_TRUE(none);
    EXPECT_TRUE(samePixels(*plain, *none));
}

TEST(OutputColorTransformTest, AlphaFirstLayoutKeepsItsAlpha)
{
    PixelFormat argb(PixelFormat::ModelRGB, 3, true, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 0);
    auto source = std::make_shared<VxImageBuffer>(argb, IntRect(0, 0, 4, 1), 1);
    for (int x = 0; x < 4; ++x) {
        uint8_t* p = source->samplesAt<uint8_t>(x, 0);
        // Gives 10, 70, 130 and 190, so an alpha taken from a neighbouring pixel would show.
        p[0] = uint8_t(60 * x + 10); // alpha
        p[1] = 255;
        p[2] = 0;
        p[3] = 0;
    }
    auto out = renderOutputImage(source, source->rect, 2, -1, argb, wideProfile(), 1);
    ASSERT_TRUE(out);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out->samplesAt<uint8_t>(x, 0)[0], 60 * x + 10);
        EXPECT_LT(out->samplesAt<uint8_t>(x, 0)[1], 255); // red shrinks in the wider space
    }
}
