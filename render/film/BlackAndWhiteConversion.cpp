/*
 * Makes one grey sample from each colour pixel by taking the largest of red, green and blue and
 * subtracting the pixel's hue bands, each times its own weight. fromParams prepares the weights,
 * and convertToBlackAndWhite walks the overlap of the two images. Rows of packed grey go through
 * blackAndWhiteRow, which may do blocks of eight pixels in greyRowWide and finishes the rest with
 * greyOf; other layouts use greyOf for each pixel. The two routines must give the same values, so
 * a change to the formula in one belongs in the other too.
 */
#include "render/film/BlackAndWhiteConversion.h"

#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/film/HueBands.h"
#include "render/effects/VectorLanes.h"
#include "base/core/AbortTester.h"
#include "base/core/ProgressUpdateSink.h"

#include <QStringList>

#include <immintrin.h>

#include <algorithm>
#include <cmath>

std::array<double, 6> parseColorConverterText(const QString& text)
{
    std::array<double, 6> v{0, 0, 0, 0, 0, 0};
    // Empty parts are kept so that the remaining numbers stay at their own band; this also means a
    // doubled blank adds a part and fails the count of six.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != 6)
        return v;
    for (int i = 0; i < 6; ++i) {
        // A part that is no finite number sets only its own band to 0; the other five keep their
        // values.
        bool ok = false;
        const double d = parts[i].toDouble(&ok);
        v[size_t(i)] = (ok && std::isfinite(d)) ? d : 0.0;
    }
    return v;
}

BlackAndWhiteWeights BlackAndWhiteWeights::fromParams(const MediaParams& params)
{
    const int32_t keyCc = kKeyColorConverter;
    const QString text = params.boolValue(kKeyColorFilterEnable)
                             ? params.getString(keyCc)
                             : ParameterRegistry::instance().defaultValue(keyCc).toString();
    const std::array<double, 6> weights = parseColorConverterText(text);
    BlackAndWhiteWeights w;
    // Turns a percentage into the share of the band to subtract, so a larger parameter gives a
    // lighter grey: 0 gives 0.5, 50 gives 0 (the band keeps the full maximum) and -50 gives 1.
    for (int k = 0; k < 6; ++k)
        w.bands[k] = float(0.5 - weights[size_t(k)] * 0.01);
    const int32_t keyIr = kKeyInfraredColorContrast;
    w.infraredStrength = params.boolValue(kKeyInfraredEnable)
                             ? float(valueInRange(params, keyIr)) / 100.0f
                             : float(ParameterRegistry::instance().defaultValue(keyIr).toInt()) / 100.0f;
    return w;
}

namespace {

// The scalar reference for one pixel. Orange at 0.8, 0.5, 0.2 splits into red 0.3 and yellow 0.3;
// with all weights at 0.5 the grey is 0.8 - 0.15 - 0.15 = 0.5, halfway between largest and
// smallest sample.
inline float greyOf(float r, float g, float b, const float* c, float strength)
{
    const InfraredFactors ir = infraredContrastFactors(r, g, b, strength);
    const HueBands h = decomposeHueBands(r, g, b);
    float v = h.mx - h.red * c[0] - h.yellow * c[1] - h.green * c[2] - h.cyan * c[3] - h.blue * c[4] - h.magenta * c[5];
    v *= ir.D * ir.G;
    // Written with comparisons that are false for NaN, so a NaN result becomes 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// A band of eight pixels: a where the pixel's hue sector is first, b where
// it is second, else 0.
__attribute__((target("avx2"), always_inline)) inline __m256 band(__m256i sector, int first, __m256 a, int second,
                                                                  __m256 b)
{
    const __m256 inFirst = _mm256_castsi256_ps(_mm256_cmpeq_epi32(sector, _mm256_set1_epi32(first)));
    const __m256 inSecond = _mm256_castsi256_ps(_mm256_cmpeq_epi32(sector, _mm256_set1_epi32(second)));
    return _mm256_or_ps(_mm256_and_ps(inFirst, a), _mm256_and_ps(inSecond, b));
}

// decomposeHueBands and the weighted sum for eight pixels in AVX2 lanes,
// each lane in the scalar code's order (no fused multiply-add: the target
// has none). std::max(a, b) is (a < b ? b : a), which _mm256_max_ps(b, a)
// is, NaN and signed zeros included; likewise for the minimum.
__attribute__((target("avx2"))) int greyRowWide(const float* rgb, int step, float* grey, int count, const float* c)
{
    // Offsets of eight successive pixels, counted in floats; the gathers multiply them by 4 to get
    // bytes.
    const __m256i offsets = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 tiny = _mm256_set1_ps(0.0000001f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 four = _mm256_set1_ps(4.0f);
    const __m256 six = _mm256_set1_ps(6.0f);
    __m256 bounds[5];
    const float limits[5] = {1.0f / 6.0f, 1.0f / 3.0f, 1.0f / 2.0f, 2.0f / 3.0f, 5.0f / 6.0f};
    for (int k = 0; k < 5; ++k)
        bounds[k] = _mm256_set1_ps(limits[k]);
    __m256 weight[6];
    for (int k = 0; k < 6; ++k)
        weight[k] = _mm256_set1_ps(c[k]);
    // ir.D * ir.G without infrared: both 1.
    const __m256 factor = _mm256_set1_ps(1.0f * 1.0f);
    int i = 0;
    // Only full blocks are done. The returned count tells the caller where to go on: for 20 pixels
    // it is 16, and greyOf does the last four.
    for (; i + 8 <= count; i += 8) {
        const float* p = rgb + ptrdiff_t(i) * step;
        const __m256 r = _mm256_i32gather_ps(p, offsets, 4);
        const __m256 g = _mm256_i32gather_ps(p + 1, offsets, 4);
        const __m256 b = _mm256_i32gather_ps(p + 2, offsets, 4);
        const __m256 mx = _mm256_max_ps(_mm256_max_ps(b, g), r);
        const __m256 mn = _mm256_min_ps(_mm256_min_ps(b, g), r);
        const __m256 chroma = _mm256_sub_ps(mx, mn);
        const __m256 coloured = _mm256_cmp_ps(chroma, tiny, _CMP_GT_OQ);
        // Grey pixels have almost no chroma; dividing by 1 instead keeps 0/0 out of the hue.
        const __m256 cc = _mm256_blendv_ps(one, chroma, coloured);
        const __m256 hr = _mm256_div_ps(_mm256_sub_ps(g, b), cc);
        const __m256 hg = _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(b, r), cc), two);
        const __m256 hb = _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(r, g), cc), four);
        const __m256 redTop = _mm256_cmp_ps(r, mx, _CMP_EQ_OQ);
        const __m256 greenTop = _mm256_cmp_ps(g, mx, _CMP_EQ_OQ);
        // On equal maxima red wins over green and green over blue, since the red choice is applied
        // last.
        __m256 h = _mm256_blendv_ps(_mm256_blendv_ps(hb, hg, greenTop), hr, redTop);
        h = _mm256_div_ps(h, six);
        // Only pixels with red on top and blue above green come out negative. They wrap to the
        // upper end: -0.083 becomes 0.917, which falls in sector 5.
        h = _mm256_blendv_ps(h, _mm256_add_ps(h, one), _mm256_cmp_ps(h, zero, _CMP_LT_OQ));
        // Clearing the hue puts grey pixels in sector 0, where the differences are at most the
        // tiny chroma itself.
        h = _mm256_and_ps(h, coloured);
        __m256i sector = _mm256_setzero_si256();
        // A true comparison is -1 as an integer, so subtracting it counts the limits reached. Hue
        // 0.4 passes 1/6 and 1/3 and lands in sector 2.
        for (int k = 0; k < 5; ++k)
            sector = _mm256_sub_epi32(sector, _mm256_castps_si256(_mm256_cmp_ps(h, bounds[k], _CMP_GE_OQ)));
        const __m256 rg = _mm256_sub_ps(r, g), gb = _mm256_sub_ps(g, b), rb = _mm256_sub_ps(r, b);
        const __m256 gr = _mm256_sub_ps(g, r), br = _mm256_sub_ps(b, r), bg = _mm256_sub_ps(b, g);
        // Order is red, yellow, green, cyan, blue, magenta, matching the weights. Each sector
        // fills two neighbouring bands that add up to the chroma: sector 0 gives red r - g and
        // yellow g - b.
        const __m256 bands[6] = {band(sector, 0, rg, 5, rb), band(sector, 0, gb, 1, rb), band(sector, 1, gr, 2, gb),
                                 band(sector, 2, br, 3, gr), band(sector, 3, bg, 4, br), band(sector, 4, rg, 5, bg)};
        __m256 v = mx;
        for (int k = 0; k < 6; ++k)
            v = _mm256_sub_ps(v, _mm256_mul_ps(bands[k], weight[k]));
        v = _mm256_mul_ps(v, factor);
        // v > 0 ? min(v, 1) : 0, NaN giving 0.
        const __m256 upper = _mm256_blendv_ps(one, v, _mm256_cmp_ps(v, one, _CMP_LT_OQ));
        _mm256_storeu_ps(grey + i, _mm256_and_ps(upper, _mm256_cmp_ps(v, zero, _CMP_GT_OQ)));
    }
    return i;
}

} // namespace

void blackAndWhiteRow(const BlackAndWhiteWeights& weights, const float* rgb, int step, float* grey, int count,
                      bool wide)
{
    int i = 0;
    // The wide routine works with infrared factors of 1, so any infrared strength other than 0 has
    // to take the scalar path.
    if (wide && weights.infraredStrength == 0.0f && step >= 3 && lanes::processorHasAvx2())
        i = greyRowWide(rgb, step, grey, count, weights.bands);
    for (const float* s = rgb + ptrdiff_t(i) * step; i < count; ++i, s += step)
        grey[i] = greyOf(s[0], s[1], s[2], weights.bands, weights.infraredStrength);
}

void convertToBlackAndWhite(const BlackAndWhiteWeights& weights, AbortTester& abortTester, ProgressUpdateSink& range,
                            const VxImageBuffer& colour, VxImageBuffer& grey)
{
    const float* c = weights.bands;
    const float strength = weights.infraredStrength;

    const IntRect overlap = grey.rect.intersected(colour.rect);
    if (overlap.isEmpty())
        return;
    const PixelFormat& cf = colour.format;
    const int ci0 = cf.colorIndex(0);
    const int ca = cf.hasAlpha ? cf.alphaIndex() : -1;
    const int ga = grey.format.hasAlpha ? grey.format.alphaIndex() : -1;
    const int gi = grey.format.colorIndex(0);
    // blackAndWhiteRow writes its grey samples one after another, so it can serve only images with
    // a pixel step of 1 and no alpha to fill.
    const bool packedGrey = ga < 0 && grey.pixelStep == 1;
    const double rows = double(overlap.height());
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        abortTester.throwIfAborted();
        range.update(double(y - overlap.top) / rows);
        const float* s = colour.samplesAt<float>(overlap.left, y);
        float* d = grey.samplesAt<float>(overlap.left, y);
        if (packedGrey) {
            blackAndWhiteRow(weights, s + ci0, colour.pixelStep, d + gi, overlap.width(), true);
            continue;
        }
        for (int x = overlap.left; x < overlap.right; ++x) {
            // Red, green and blue are read as three adjacent samples starting at the first colour
            // index.
            d[gi] = greyOf(s[ci0], s[ci0 + 1], s[ci0 + 2], c, strength);
            // Grey alpha is copied from the colour image, or set to opaque when that has none.
            if (ga >= 0)
                d[ga] = ca >= 0 ? s[ca] : 1.0f;
            s += colour.pixelStep;
            d += grey.pixelStep;
        }
    }
    range.update(1.0);
}
