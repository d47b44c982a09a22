// The lens blur inside the real product render: tilings and block splits of
// one request must agree, and the blur must reach the output.

#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "params/MediaParams.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/SetupRenderStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

std::shared_ptr<VxImageBuffer> source8(int w, int h)
{
    // Sine waves give each channel its own frequency and stay within 20..180. Isolated 255 pixels
    // at x = 4, 27, 50... and y = 7, 26, 45... stand out as highlights for the blur to spread.
    PixelFormat f(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto img = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < 3; ++s)
                img->samplesAt<uint8_t>(x, y)[s] =
                    (x % 23 == 4 && y % 19 == 7) ? 255 : uint8_t(100 + 80 * std::sin(0.21 * x * (s + 1) + 0.13 * y));
    return img;
}

// Grain off, the seed fixed; `memory` (bytes, 0: the machine's) sizes the
// blocks.
std::shared_ptr<VxImageBuffer> render(const MediaParams& params, std::shared_ptr<VxImageBuffer> src, int tiles,
                                      uint64_t memory = 0)
{
    // Copied before src is moved into the request; reading src->rect afterwards would go through
    // an emptied pointer.
    const IntRect r = src->rect;
    VxResult code = VxResult::Done;
    RenderRequest request(nullptr, 1, tiles, params, false, r, r, r, r, 1, 0, std::move(src), nullptr, nullptr);
    request.grainDisabled = true;
    request.seed = 3;
    request.physicalMemory = memory;
    auto out = renderLumetraImage(std::move(request), r, &code);
    // EXPECT rather than ASSERT, since this function returns a value. A failed render still hands
    // back its pointer, and the caller checks it for null.
    EXPECT_EQ(code.code(), 0);
    return out;
}

// Compares three bytes per pixel, row by row. Columns are taken from each image's own left edge
// but rows use a's coordinates, so b must cover the same rows and at least the same width.
int maxByteDifference(const VxImageBuffer& a, const VxImageBuffer& b)
{
    int worst = 0;
    for (int y = a.rect.top; y < a.rect.bottom; ++y) {
        const uint8_t* pa = a.pixelAddress(a.rect.left, y);
        const uint8_t* pb = b.pixelAddress(b.rect.left, y);
        for (int i = 0; i < a.width() * 3; ++i)
            worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
    }
    return worst;
}

MediaParams lensBlurParams()
{
    // The product table is registered once per process, however many times these parameters are
    // asked for.
    static bool registered = false;
    if (!registered) {
        LumetraFilter::registerProductTable();
        registered = true;
    }
    MediaParams p;
    p.setValue(fourCharCode("FiMO"), int(fourCharCode("l4cf")));
    p.setValue(fourCharCode("BKen"), true);
    p.setValue(fourCharCode("BKmb"), 60);
    p.setValue(fourCharCode("BKsf"), 30);
    p.setValue(fourCharCode("BKea"), 50);
    p.setValue(fourCharCode("BKre"), QStringLiteral("1 0 1 0.1 0 0.15 0.1 0.3 0.4"));
    return p;
}

} // namespace

TEST(ProductLensBlur, TilingsAndBlocksAgreeAndBlurShows)
{
    MediaParams p = lensBlurParams();
    auto src = source8(700, 560);
    auto one = render(p, src, 1);
    auto eight = render(p, src, 8);
    // Small memory makes several blocks.
    auto blocks = render(p, src, 8, uint64_t(32) << 20);
    // Same request with the blur switched off, as the reference for the last check.
    p.setValue(fourCharCode("BKen"), false);
    auto sharp = render(p, src, 8);
    ASSERT_TRUE(one && eight && blocks && sharp);
    EXPECT_LE(maxByteDifference(*one, *eight), 1);
    EXPECT_LE(maxByteDifference(*one, *blocks), 1);
    // Without this the two agreement checks would also pass if the blur did nothing.
    EXPECT_GT(maxByteDifference(*one, *sharp), 20);
}
