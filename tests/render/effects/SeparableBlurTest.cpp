/*
 * Tests gaussianBlur, unsharpMask, softThreshold and mirrorIntoRect on small float images. The
 * blur works in place, so tests keep a copy or a second image to compare with. Sigma decides what
 * happens: nothing below 0.01, a direct path for small values and a recursive path for larger
 * ones, and the tests choose their sigmas to reach one or the other. The last test sends 16-bit
 * PGM files through ImageMagick's convert and measures how far the two blurs differ.
 */
#include "EffectsTestSupport.h"

#include "render/effects/SeparableBlur.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace fxtest;
using namespace separable;

namespace {

// The rectangle starts at (10, 20) and not at the origin, so code that confuses image coordinates
// with buffer offsets would show up.
std::shared_ptr<VxImageBuffer> picture(int w, int h, int channels, bool alpha = false)
{
    auto img = floatImage(IntRect(10, 20, 10 + w, 20 + h), channels, alpha);
    fillPicture(*img);
    return img;
}

// Largest absolute difference over a's rectangle and samples; b must cover the same rectangle with
// at least as many samples per pixel.
double maxDifference(const VxImageBuffer& a, const VxImageBuffer& b)
{
    double m = 0.0;
    const int n = a.format.samplesPerPixel;
    for (int y = a.rect.top; y < a.rect.bottom; ++y)
        for (int x = a.rect.left; x < a.rect.right; ++x)
            for (int s = 0; s < n; ++s)
                m = std::max(m, double(std::fabs(at(a, x, y, s) - at(b, x, y, s))));
    return m;
}

} // namespace

TEST(SeparableBlur, MethodChoiceBySigma)
{
    auto img = picture(40, 30, 3);
    auto before = copyOf(*img, img->rect);
    EXPECT_EQ(gaussianBlur(*img, 0.009, nullptr, nullptr, 0, 1), 0);
    EXPECT_TRUE(sameBytes(*img, *before));
    // 0.01 takes the direct path, almost a single tap.
    EXPECT_EQ(gaussianBlur(*img, 0.01, nullptr, nullptr, 0, 1), 0);
    EXPECT_LT(maxDifference(*img, *before), 1e-6);
    EXPECT_EQ(gaussianBlur(*img, std::nan(""), nullptr, nullptr, 0, 1), 0);
}

TEST(SeparableBlur, NarrowImagesOnlyOnTheDirectPath)
{
    // Three pixels across, once in each direction. Sigma 2.0 must leave such an image alone, so
    // the same copy still serves for the 0.3 blur after it.
    for (const IntRect& r : {IntRect(0, 0, 3, 50), IntRect(0, 0, 50, 3)}) {
        auto img = floatImage(r, 1);
        fillPicture(*img);
        auto before = copyOf(*img, r);
        gaussianBlur(*img, 2.0, nullptr, nullptr, 0, 1);
        EXPECT_TRUE(sameBytes(*img, *before));
        gaussianBlur(*img, 0.3, nullptr, nullptr, 0, 1);
        EXPECT_FALSE(sameBytes(*img, *before));
    }
}

TEST(SeparableBlur, ConstantStaysConstantForEverySigma)
{
    // The values lie close on both sides of 0.5 and 2.5, where a change of method or formula could
    // upset the sum of the weights.
    for (double sigma : {0.2, 0.49, 0.5, 1.0, 2.4999, 2.5, 7.0, 40.0}) {
        auto img = floatImage(IntRect(0, 0, 37, 29), 3, true);
        // Samples are 0.2, 0.4, 0.6 and an alpha of 0.8, so a mix-up between channels would fail
        // too.
        fill(*img, [](int, int, int s) { return 0.2f + 0.2f * float(s); });
        gaussianBlur(*img, sigma, nullptr, nullptr, 0, 1);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x)
                for (int s = 0; s < 4; ++s)
                    ASSERT_NEAR(at(*img, x, y, s), 0.2f + 0.2f * float(s), 2e-5f) << sigma;
    }
}

TEST(SeparableBlur, CoefficientFormulaSwitchesExactlyAt2_5)
{
    // The two formulas for q do not meet: the switch shows as a jump in the
    // impulse response between 2.4999 and 2.5, far larger than the change
    // from 2.4998 to 2.4999 within one formula.
    auto impulse = [](double sigma) {
        // A single bright pixel in the exact centre, with 30 pixels to each border, makes the
        // output the filter's own response.
        auto img = floatImage(IntRect(0, 0, 61, 61), 1);
        fill(*img, [](int x, int y, int) { return x == 30 && y == 30 ? 1.0f : 0.0f; });
        gaussianBlur(*img, sigma, nullptr, nullptr, 0, 1);
        return img;
    };
    // Both pairs are 0.0001 apart in sigma, so their differences compare directly: if the step
    // within one formula gives 5e-6, the one across must exceed 5e-4.
    const double within = maxDifference(*impulse(2.4998), *impulse(2.4999));
    const double across = maxDifference(*impulse(2.4999), *impulse(2.5));
    EXPECT_LT(within, 1e-5);
    EXPECT_GT(across, 100.0 * within);
}

TEST(SeparableBlur, DirectPathKeepsTransparentPixelsAndAlpha)
{
    auto img = picture(20, 20, 3, true);
    // Alpha is 0 on every fifth diagonal and 0.6 elsewhere. Transparent pixels still carry colour,
    // so a change to it can be seen.
    fill(*img, [](int x, int y, int s) {
        if (s == 3)
            return (x + y) % 5 == 0 ? 0.0f : 0.6f;
        return float((x * 7 + y * 3 + s) % 10) / 10.0f;
    });
    auto before = copyOf(*img, img->rect);
    gaussianBlur(*img, 0.4, nullptr, nullptr, 0, 1);
    bool changed = false;
    for (int y = img->rect.top; y < img->rect.bottom; ++y) {
        for (int x = img->rect.left; x < img->rect.right; ++x) {
            EXPECT_EQ(at(*img, x, y, 3), at(*before, x, y, 3));
            if (at(*before, x, y, 3) == 0.0f)
                for (int s = 0; s < 3; ++s)
                    EXPECT_EQ(at(*img, x, y, s), at(*before, x, y, s));
            else
                changed |= at(*img, x, y, 0) != at(*before, x, y, 0);
        }
    }
    EXPECT_TRUE(changed);
    // The recursive path blurs alpha like any sample.
    gaussianBlur(*img, 3.0, nullptr, nullptr, 0, 1);
    // (10 + 20) % 5 is 0, so this pixel began with alpha 0 while those to its right and below had
    // 0.6. The direct pass left alpha alone, so the early copy is still the right one to compare
    // with.
    EXPECT_NE(at(*img, 10, 20, 3), at(*before, 10, 20, 3));
}

TEST(SeparableBlur, MirrorRule)
{
    // The two ends follow different rules. On the left the edge column is repeated, 19 - x, so 9
    // gives 10 and 8 gives 11. On the right it is not, 28 - x, so 15 gives 13 and 16 gives 12.
    // Columns inside stay as they are.
    const IntRect r(10, 0, 15, 1); // columns 10..14
    const struct
    {
        int x;
        int expected;
    } cases[] = {{9, 10}, {8, 11}, {15, 13}, {16, 12}, {10, 10}, {14, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(mirrorIntoRect(IntPoint(c.x, 0), r).x, c.expected) << c.x;
}

TEST(SeparableBlur, AbortOnBothPaths)
{
    auto img = picture(30, 30, 3);
    CountingAbort abort;
    abort.abortAfter = 3;
    // An abort leaves the two paths in different ways: the direct one returns 1, the recursive one
    // throws. Callers have to deal with both.
    EXPECT_EQ(gaussianBlur(*img, 0.3, &abort, nullptr, 0, 1), 1);
    CountingAbort abort2;
    abort2.abortAfter = 3;
    EXPECT_THROW(gaussianBlur(*img, 3.0, &abort2, nullptr, 0, 1), RenderAbortException);
}

TEST(SeparableBlur, ProgressStaysInItsSpanAndGrows)
{
    auto img = picture(30, 20, 3);
    RecordingSink sink;
    gaussianBlur(*img, 2.0, nullptr, &sink, 0.2, 0.6);
    // Without any recorded value the loop below would pass without checking anything.
    ASSERT_FALSE(sink.values.empty());
    for (size_t i = 0; i < sink.values.size(); ++i) {
        EXPECT_GE(sink.values[i], 0.2);
        EXPECT_LE(sink.values[i], 0.6);
        if (i) {
            // Equal neighbours are allowed; progress may pause but not go back.
            EXPECT_GE(sink.values[i], sink.values[i - 1]);
        }
    }
}

TEST(SeparableBlur, UnsharpMaskThresholdsAndAmounts)
{
    // Soft threshold: nothing within threshold - 50/255, everything beyond + 50/255.
    EXPECT_EQ(softThreshold(0.1, 0.1 + 50.0 / 255.0 + 1e-9), 0.0);
    EXPECT_EQ(softThreshold(0.1 + 50.0 / 255.0 + 1e-9, 0.0), 1.0);
    EXPECT_NEAR(softThreshold(0.3, 0.3), 0.5, 1e-12);

    auto input = picture(32, 24, 3);
    auto image = copyOf(*input, input->rect);
    unsharpMask(*input, *image, image->rect, 1.5, 0.0f, 0.0f, false, nullptr, nullptr, 0, 1);
    EXPECT_TRUE(sameBytes(*image, *input)) << "amount 0 keeps the colours";

    image = copyOf(*input, input->rect);
    unsharpMask(*input, *image, image->rect, 1.5, 2.0f, 0.0f, false, nullptr, nullptr, 0, 1);
    EXPECT_FALSE(sameBytes(*image, *input));

    // A high threshold stops all sharpening of the gentle picture.
    image = copyOf(*input, input->rect);
    unsharpMask(*input, *image, image->rect, 1.5, 2.0f, 0.9f, true, nullptr, nullptr, 0, 1);
    EXPECT_TRUE(sameBytes(*image, *input));
}

TEST(SeparableBlur, LuminanceModeKeepsBlackPixels)
{
    auto input = floatImage(IntRect(0, 0, 16, 16), 3);
    // A hard step: column 7 is the last black one and column 8 the first at 0.9. That is where
    // sharpening acts most, and where black could be pushed off zero.
    fill(*input, [](int x, int, int) { return x < 8 ? 0.0f : 0.9f; });
    auto image = copyOf(*input, input->rect);
    unsharpMask(*input, *image, image->rect, 1.0, 3.0f, 0.0f, true, nullptr, nullptr, 0, 1);
    for (int y = 0; y < 16; ++y)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(at(*image, 7, y, s), 0.0f);
    EXPECT_GT(at(*image, 8, 5, 0), 0.9f); // the bright edge is lifted
}

namespace {

// Writes the first sample of each pixel as binary PGM with two bytes per value, high byte first as
// the format demands. Clamping comes before scaling so that v fits 16 bits: 0.5 becomes 32768,
// written as 128 and 0.
bool writePgm16(const QString& path, const VxImageBuffer& img)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("P5\n%1 %2\n65535\n").arg(img.rect.width()).arg(img.rect.height()).toLatin1());
    QByteArray data;
    for (int y = img.rect.top; y < img.rect.bottom; ++y)
        for (int x = img.rect.left; x < img.rect.right; ++x) {
            const int v = int(std::lround(std::clamp(at(img, x, y, 0), 0.0f, 1.0f) * 65535.0f));
            data.append(char(v >> 8));
            data.append(char(v & 0xff));
        }
    return f.write(data) == data.size();
}

// Fills the first sample of an image that the caller has already sized. The header is skipped, not
// compared with that size, and too little data gives false.
bool readPgm16(const QString& path, VxImageBuffer& img)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    // Header: magic, width, height, maxval, each followed by whitespace.
    int pos = 0, fields = 0;
    // Each pass skips whitespace and then one word, such as P5, 160, 120 and 65535, so the header
    // must hold no comment lines.
    while (fields < 4 && pos < all.size()) {
        while (pos < all.size() && std::isspace(uchar(all[pos])))
            ++pos;
        while (pos < all.size() && !std::isspace(uchar(all[pos])))
            ++pos;
        ++fields;
    }
    // Exactly one whitespace byte ends the header. Skipping more could swallow samples whose bytes
    // happen to look like spaces or newlines.
    ++pos;
    const int n = img.rect.width() * img.rect.height();
    // A header that breaks off leaves pos beyond the end, which makes the left side negative and
    // also returns false.
    if (all.size() - pos < 2 * n)
        return false;
    // Unsigned bytes, because values above 127 would otherwise turn negative before the shift.
    const uchar* d = reinterpret_cast<const uchar*>(all.constData()) + pos;
    for (int y = img.rect.top, i = 0; y < img.rect.bottom; ++y)
        for (int x = img.rect.left; x < img.rect.right; ++x, ++i)
            at(img, x, y, 0) = float((d[2 * i] << 8) | d[2 * i + 1]) / 65535.0f;
    return true;
}

} // namespace

TEST(SeparableBlur, AgreesWithImageMagickGaussianBlur)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto img = floatImage(IntRect(0, 0, 160, 120), 1);
    // Sharp shapes and a ramp: edges are where blurs differ.
    fill(*img, [](int x, int y, int) {
        // The ramp stays under 0.5 and the checks add 0.4, so the sum stays below 1 and the clamp
        // in writePgm16 alters nothing.
        float v = float(x) / 160.0f * 0.5f;
        if ((x / 20 + y / 20) % 2 == 0)
            v += 0.4f;
        if (std::abs(x - 100) < 6 && std::abs(y - 60) < 6)
            v = 1.0f;
        return v;
    });
    const QString in = dir.filePath(QStringLiteral("in.pgm"));
    ASSERT_TRUE(writePgm16(in, *img));
    for (double sigma : {0.8, 1.5, 3.0, 6.0, 12.0}) {
        const QString out = dir.filePath(QStringLiteral("out%1.pgm").arg(sigma));
        QProcess p;
        // Radius 0 lets ImageMagick choose the kernel size from sigma, and a depth of 16 keeps the
        // two bytes per sample that readPgm16 expects.
        p.start(QStringLiteral("convert"), {in, QStringLiteral("-gaussian-blur"), QStringLiteral("0x%1").arg(sigma),
                                            QStringLiteral("-depth"), QStringLiteral("16"), out});
        ASSERT_TRUE(p.waitForStarted(5000)) << "ImageMagick convert is missing (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        auto reference = floatImage(img->rect, 1);
        ASSERT_TRUE(readPgm16(out, *reference));
        auto mine = floatImage(img->rect, 1);
        ASSERT_TRUE(readPgm16(in, *mine)); // the same 16-bit quantised input
        gaussianBlur(*mine, sigma, nullptr, nullptr, 0, 1);
        double sum = 0.0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const double d = at(*mine, x, y, 0) - at(*reference, x, y, 0);
                sum += d * d;
            }
        const double rms = std::sqrt(sum / (160.0 * 120.0));
        // The limit is on the average over 19200 pixels: one pixel wrong by a full 1.0 adds only
        // about 0.007, so this judges the overall shape and not single pixels.
        EXPECT_LT(rms, 0.01) << "sigma " << sigma;
        std::printf("gaussianBlur vs ImageMagick, sigma %.1f: RMS %.5f\n", sigma, rms);
    }
}
