#include "PassTestSupport.h"

#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/VxResult.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>

using namespace passtest;

namespace {

const IntRect kRect(0, 0, 160, 120);

std::shared_ptr<VxImageBuffer> photograph()
{
    PixelFormat rgb8(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto img = std::make_shared<VxImageBuffer>(rgb8, kRect, 1);
    for (int y = 0; y < kRect.bottom; ++y)
        for (int x = 0; x < kRect.right; ++x) {
            uint8_t* p = img->samplesAt<uint8_t>(x, y);
            p[0] = uint8_t((x * 5 + y * 2) % 256);
            p[1] = uint8_t(x > 80 ? 210 : (y * 3) % 256);
            p[2] = uint8_t((x * y + 17) % 256);
        }
    return img;
}

std::shared_ptr<VxImageBuffer> render(const MediaParams& params, int tiles)
{
    VxResult result;
    auto out = renderLumetraImage(nullptr, tiles, params, false, false, true, kRect, kRect, kRect, kRect, 1, 0,
                                  photograph(), kRect, nullptr, &result);
    EXPECT_EQ(result.code(), 0);
    return out;
}

int maxLevelDifference(const VxImageBuffer& a, const VxImageBuffer& b)
{
    int worst = 0;
    for (int y = kRect.top; y < kRect.bottom; ++y)
        for (int x = kRect.left; x < kRect.right; ++x)
            for (int c = 0; c < 3; ++c)
                worst =
                    std::max(worst, std::abs(int(a.samplesAt<uint8_t>(x, y)[c]) - int(b.samplesAt<uint8_t>(x, y)[c])));
    return worst;
}

MediaParams colourFilm()
{
    registerParameters();
    MediaParams p;
    p.setValue(fourCharCode("FiMO"), fourCharCode("l4cf"));
    p.setValue(fourCharCode("CGeg"), false); // no grain: its pattern follows the pipeline's clock seed
    return p;
}

void set(MediaParams& p, const char (&key)[5], const QVariant& v)
{
    p.setValue(fourCharCode(key), v);
}

} // namespace

// With the default dyes, filters and strips the colour-film look gives the
// photograph back.
TEST(ProductRender, DefaultColourFilmIsTheIdentity)
{
    MediaParams p = colourFilm();
    auto src = photograph();
    auto out = render(p, 4);
    ASSERT_TRUE(out);
    EXPECT_EQ(maxLevelDifference(*out, *src), 0);
    set(p, "CFs1", true);
    set(p, "CFs2", true);
    set(p, "CFs3", true);
    auto strips = render(p, 4);
    ASSERT_TRUE(strips);
    EXPECT_LE(maxLevelDifference(*strips, *src), 1);
}

// Passes that do not read the statistics: 1 tile and 16 tiles agree
// (clarity, which reaches beyond the tiles, within one level).
TEST(ProductRender, OneTileAndSixteenTilesAgree)
{
    MediaParams p = colourFilm();
    set(p, "CFex", 0.8);
    set(p, "CFvb", 40);
    set(p, "BAsa", 20);
    set(p, "CFs1", true);
    set(p, "CFs3", true);
    set(p, "CFfd", 30);
    set(p, "CSbg", 30);
    set(p, "BW1s", 40);
    EXPECT_EQ(maxLevelDifference(*render(p, 1), *render(p, 16)), 0);
    set(p, "CFcl", 100);
    EXPECT_LE(maxLevelDifference(*render(p, 1), *render(p, 16)), 1);
}

// The statistics are gathered once per render and the same for every
// block: a render in many blocks equals the one-block render.
TEST(ProductRender, BlocksShareTheStatistics)
{
    MediaParams p = colourFilm();
    set(p, "CFcs", 50);
    set(p, "CFch", -40);
    set(p, "CFbc", 60);
    const IntRect big(0, 0, 1100, 600);
    PixelFormat rgb8(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto src = std::make_shared<VxImageBuffer>(rgb8, big, 1);
    for (int y = 0; y < big.bottom; ++y)
        for (int x = 0; x < big.right; ++x) {
            uint8_t* q = src->samplesAt<uint8_t>(x, y);
            q[0] = uint8_t((x + y) % 256);
            q[1] = uint8_t((x * 3) % 256);
            q[2] = uint8_t(y % 256);
        }
    VxResult result;
    RenderRequest request(nullptr, 1, 4, p, false, big, big, big, big, 1, 0, src, nullptr, nullptr);
    // A machine of 1 MiB gets the smallest blocks, 512 pixels: six of them.
    request.physicalMemory = uint64_t(1) << 20;
    auto blocks = renderLumetraImage(std::move(request), big, &result);
    ASSERT_TRUE(blocks);
    VxResult result2;
    auto whole =
        renderLumetraImage(nullptr, 4, p, false, false, true, big, big, big, big, 1, 0, src, big, nullptr, &result2);
    ASSERT_TRUE(whole);
    int worst = 0;
    for (int y = 0; y < big.bottom; ++y)
        for (int x = 0; x < big.right; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(blocks->samplesAt<uint8_t>(x, y)[c]) -
                                                 int(whole->samplesAt<uint8_t>(x, y)[c])));
    EXPECT_EQ(worst, 0);
}

// 16-bit photographs: the statistics read 0..32768 samples and clarity
// reads its reach from the 16-bit input; tiles still join, within half an
// 8-bit level (the power law's steep foot near black magnifies clarity's
// tiny tile differences most). Vibrance's zone table is discontinuous, so a
// few pixels near a zone border may land on its other side: those are
// counted, not bounded.
TEST(ProductRender, SixteenBitTilesJoin)
{
    PixelFormat rgb16(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto src = std::make_shared<VxImageBuffer>(rgb16, kRect, 2);
    for (int y = 0; y < kRect.bottom; ++y)
        for (int x = 0; x < kRect.right; ++x) {
            uint16_t* p = src->samplesAt<uint16_t>(x, y);
            p[0] = uint16_t((x * 211 + y * 97) % 32769);
            p[1] = uint16_t(x > 80 ? 28000 : y * 250);
            p[2] = uint16_t((x * y * 13) % 32769);
        }
    struct Case
    {
        bool vibrance;
        int maxLevels;
        int maxOutliers;
    } cases[] = {{false, 128, 0}, {true, 32768, int(kRect.area() / 1000)}};
    for (const Case& c : cases) {
        MediaParams p = colourFilm();
        set(p, "CFcl", -80);
        set(p, "CFex", -0.6);
        if (c.vibrance)
            set(p, "CFvb", 30);
        auto renderTiles = [&](int tiles) {
            VxResult result;
            auto out = renderLumetraImage(nullptr, tiles, p, false, false, true, kRect, kRect, kRect, kRect, 1, 0, src,
                                          kRect, nullptr, &result);
            EXPECT_EQ(result.code(), 0);
            return out;
        };
        auto one = renderTiles(1);
        auto sixteen = renderTiles(16);
        ASSERT_TRUE(one && sixteen);
        int worst = 0;
        int outliers = 0;
        for (int y = 0; y < kRect.bottom; ++y)
            for (int x = 0; x < kRect.right; ++x) {
                int d = 0;
                for (int ch = 0; ch < 3; ++ch)
                    d = std::max(d, std::abs(int(one->samplesAt<uint16_t>(x, y)[ch]) -
                                             int(sixteen->samplesAt<uint16_t>(x, y)[ch])));
                worst = std::max(worst, d);
                outliers += d > 128;
            }
        EXPECT_LE(worst, c.maxLevels) << c.vibrance;
        EXPECT_LE(outliers, c.maxOutliers) << c.vibrance;
    }
}

// Push processing reaches the tone curve, the grain and the focus blur. The
// grain and the blur hold it to its slider's 0..3; the curve adds push / 3 to
// its contrast and holds the sum to -1..1. With the curve's own contrast at
// 0, a push beyond 3 thus renders as 3, and one below -3 as -3.
TEST(ProductRender, PushBeyondItsSliderRendersAsTheSlidersEnd)
{
    for (const char* mode : {"l4cf", "l4bw"}) {
        SCOPED_TRACE(mode);
        MediaParams p = colourFilm();
        set(p, "FiMO", fourCharCode(*reinterpret_cast<const char(*)[5]>(mode)));
        set(p, "CFbo", 20);
        auto pushed = [&](double push) {
            MediaParams q = p;
            set(q, "BWpu", push);
            return render(q, 4);
        };
        const auto end = pushed(3.0);
        ASSERT_TRUE(end);
        for (double beyond : {3.0001, 10.0, 1e300}) {
            const auto out = pushed(beyond);
            ASSERT_TRUE(out);
            EXPECT_EQ(maxLevelDifference(*out, *end), 0) << "push " << beyond;
        }
        // Push does act on this look, so the comparison above can fail.
        EXPECT_GT(maxLevelDifference(*pushed(2.0), *end), 4);
        EXPECT_EQ(maxLevelDifference(*pushed(-5.0), *pushed(-3.0)), 0);
        // A lowering push flattens the curve.
        EXPECT_GT(maxLevelDifference(*pushed(-3.0), *pushed(0.0)), 4);
    }
}
