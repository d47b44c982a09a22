/*
 * Converts pixels between RGB spaces by decoding through a table, mixing with a 3x3 matrix and
 * encoding again. matrix builds the mix from the constants set in the constructor, and transform
 * freezes it with the tables and grey gain into a Transform. convert either copies samples, for
 * equal codes, or runs that Transform over the overlap. Rows converted in place go through
 * applyRow, which picks the AVX2 or the scalar loop; both must follow the same arithmetic as
 * Transform::apply, so a change to one belongs in the other.
 */
#include "render/passes/WorkingSpaceConverter.h"

#include "base/core/VxImageBuffer.h"
#include "render/effects/VectorLanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Matrix = WorkingSpaceConverter::Matrix;

// Row-major product a * b: applied to a column vector, b acts first and a second.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    return m;
}

std::array<double, 3> apply(const Matrix& m, const std::array<double, 3>& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

std::vector<float> powerTable(float exponent)
{
    std::vector<float> t(65536);
    // Dividing by 65535 puts exactly 0 in the first entry and 1 in the last, so black and white
    // survive the tables.
    for (int i = 0; i < 65536; ++i)
        t[i] = std::pow(static_cast<float>(i) / 65535.0f, exponent);
    return t;
}

// The four power-law tables never change; built once, read by any thread.
const std::vector<float>& decodeTable(float exponent)
{
    static const std::vector<float> decode18 = powerTable(1.8f);
    static const std::vector<float> decode22 = powerTable(2.2f);
    // The exact float comparison works because exponent() returns these same literals; a new
    // exponent there needs its own table here and in encodeTable.
    return exponent == 1.8f ? decode18 : decode22;
}

const std::vector<float>& encodeTable(float exponent)
{
    // Takes the space's decoding exponent, not its reciprocal; the tables hold the reciprocal
    // power.
    static const std::vector<float> encode18 = powerTable(1.0f / 1.8f);
    static const std::vector<float> encode22 = powerTable(1.0f / 2.2f);
    return exponent == 1.8f ? encode18 : encode22;
}

} // namespace

WorkingSpaceConverter::WorkingSpaceConverter()
{
    // Each space lists RGB to XYZ, XYZ to RGB, then the white point. The rows of the first matrix
    // add up to the white point, within rounding, so RGB (1, 1, 1) lands on it; matrix() relies on
    // this to map white to white.
    m_srgb = {{0.412453, 0.35758, 0.180423, 0.212671, 0.71516, 0.072169, 0.019334, 0.119193, 0.950227},
              {3.2404542, -1.5371385, -0.4985314, -0.969266, 1.8760108, 0.041556, 0.0556434, -0.2040259, 1.0572252},
              {0.950456, 1.0, 1.088754}};
    m_adobe = {{0.5767309, 0.185554, 0.1881852, 0.2973769, 0.6273491, 0.0752741, 0.0270343, 0.0706872, 0.9911085},
               {2.041369, -0.5649464, -0.3446944, -0.969266, 1.8760108, 0.041556, 0.0134474, -0.1183897, 1.0154096},
               {0.95047, 1.0, 1.08883}};
    m_prophoto = {{0.7976749, 0.1351917, 0.0313534, 0.2880402, 0.7118741, 0.0000857, 0.0, 0.0, 0.82521},
                  {1.3459433, -0.2556075, -0.0511118, -0.5445989, 1.5081673, 0.0205351, 0.0, 0.0, 1.2118128},
                  {0.96422, 1.0, 0.82521}};
    m_wide = {{0.7161046, 0.1009296, 0.1471858, 0.2581874, 0.7249378, 0.0168748, 0.0, 0.0517813, 0.7734287},
              {1.4628067, -0.1840623, -0.2743606, -0.5217933, 1.4472381, 0.0677227, 0.0349342, -0.096893, 1.2884099},
              {0.96422, 1.0, 0.82521}};
    m_bradford = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    m_bradfordInverse = {0.9869929, -0.1470543, 0.1599627, 0.4323053, 0.5183603,
                         0.0492912, -0.0085287, 0.0400428, 0.9684867};
}

const WorkingSpaceConverter::Space& WorkingSpaceConverter::space(int code) const
{
    switch (code) {
    case 1002: return m_adobe;
    case 1003: return m_prophoto;
    case 1005: return m_wide;
    // Unknown codes fall back to sRGB, in step with exponent(), which gives them 2.2.
    default: return m_srgb;
    }
}

float WorkingSpaceConverter::exponent(int code)
{
    return code == 1003 ? 1.8f : 2.2f;
}

WorkingSpaceConverter::Matrix WorkingSpaceConverter::matrix(int from, int to) const
{
    // Returned directly so that equal codes give an exact identity, free of the rounding a product
    // with an inverse would bring.
    if (from == to)
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const Space& a = space(from);
    const Space& b = space(to);
    const auto coneA = apply(m_bradford, a.white);
    const auto coneB = apply(m_bradford, b.white);
    // Scales each cone response by the ratio of the two whites. From sRGB to 1003 the first ratio
    // is 0.9963 / 0.9414, about 1.058.
    const Matrix scale = {coneB[0] / coneA[0], 0, 0, 0, coneB[1] / coneA[1], 0, 0, 0, coneB[2] / coneA[2]};
    const Matrix adapt = multiply(m_bradfordInverse, multiply(scale, m_bradford));
    // Read from right to left: source RGB to XYZ, adaptation to the new white, then XYZ to
    // destination RGB.
    return multiply(b.fromXyz, multiply(adapt, a.toXyz));
}

void WorkingSpaceConverter::convert(const VxImageBuffer& source, VxImageBuffer& destination, int from, int to) const
{
    const IntRect r = source.rect.intersected(destination.rect);
    if (r.isEmpty())
        return;
    const int sc = source.format.colorIndex(0);
    const int dc = destination.format.colorIndex(0);

    // Equal codes bypass the tables, which would clamp and quantise: a sample of 1.5 is copied as
    // 1.5, whereas a real conversion limits it to 1.
    if (from == to) {
        if (&source == &destination || source.data == destination.data)
            return;
        // Alpha is carried over just in this copy, and when both formats have it; the converting
        // path below leaves the destination's alpha as it was.
        const bool alpha = source.format.hasAlpha && destination.format.hasAlpha;
        const int sa = source.format.alphaIndex();
        const int da = destination.format.alphaIndex();
        for (int y = r.top; y < r.bottom; ++y) {
            const float* s = source.samplesAt<float>(r.left, y);
            float* d = destination.samplesAt<float>(r.left, y);
            for (int x = r.left; x < r.right; ++x, s += source.pixelStep, d += destination.pixelStep) {
                d[dc] = s[sc];
                d[dc + 1] = s[sc + 1];
                d[dc + 2] = s[sc + 2];
                if (alpha)
                    d[da] = s[sa];
            }
        }
        return;
    }

    const Transform t = transform(from, to);
    // Row processing rewrites samples where they lie, so it needs the same memory, the same steps
    // and the same colour offset on both sides.
    const bool inPlace = source.data == destination.data && source.pixelStep == destination.pixelStep &&
                         source.rowStep == destination.rowStep && sc == dc;
    for (int y = r.top; y < r.bottom; ++y) {
        const float* s = source.samplesAt<float>(r.left, y);
        float* d = destination.samplesAt<float>(r.left, y);
        if (inPlace) {
            t.applyRow(d + dc, r.width(), destination.pixelStep);
            continue;
        }
        for (int x = r.left; x < r.right; ++x, s += source.pixelStep, d += destination.pixelStep) {
            // The whole pixel is computed before the first store, so writing red cannot disturb
            // the green and blue still to be read.
            float out[3];
            t.apply(s[sc], s[sc + 1], s[sc + 2], out);
            d[dc] = out[0];
            d[dc + 1] = out[1];
            d[dc + 2] = out[2];
        }
    }
}

void WorkingSpaceConverter::Transform::applyRowScalar(float* p, int count, int step) const
{
    for (int i = 0; i < count; ++i, p += step)
        apply(p[0], p[1], p[2], p);
}

void WorkingSpaceConverter::Transform::applyRow(float* p, int count, int step) const
{
    // Below 3 samples per step neighbouring pixels overlap, and reading eight before writing any
    // would differ from the one-by-one order. Fewer than eight pixels would not fill a block.
    if (step >= 3 && count >= 8 && lanes::processorHasAvx2())
        applyRowWide(p, count, step);
    else
        applyRowScalar(p, count, step);
}

namespace {

// std::clamp(v, 0, 1) lane by lane, NaN passing through as it does there.
__attribute__((target("avx2"), always_inline)) inline __m256 clampUnit(__m256 v)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    // Ordered comparisons are false for NaN, so neither blend replaces such a lane.
    const __m256 below = _mm256_cmp_ps(v, zero, _CMP_LT_OQ);
    const __m256 above = _mm256_cmp_ps(one, v, _CMP_LT_OQ);
    return _mm256_blendv_ps(_mm256_blendv_ps(v, one, above), zero, below);
}

// tableIndex() lane by lane: out-of-range and NaN samples land on the ends.
__attribute__((target("avx2"), always_inline)) inline __m256i tableIndices(__m256 v)
{
    const __m256 x = _mm256_mul_ps(v, _mm256_set1_ps(65535.0f));
    const __m256i truncated = _mm256_cvttps_epi32(x);
    const __m256 positive = _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 top = _mm256_cmp_ps(x, _mm256_set1_ps(65535.0f), _CMP_GE_OQ);
    // The conversion yields a large negative integer for NaN or values beyond int range. The mask
    // turns NaN and everything not above 0 into index 0, and the next blend sets lanes at or past
    // the top to 65535, so no gather leaves the table.
    __m256i index = _mm256_and_si256(truncated, _mm256_castps_si256(positive));
    index = _mm256_blendv_epi8(index, _mm256_set1_epi32(65535), _mm256_castps_si256(top));
    return index;
}

} // namespace

// Eight pixels in AVX2 lanes, each lane doing apply()'s operations in its
// order (no fused multiply-add: the target has none). Table reads are
// gathers; the darkest encodings, which apply() computes with the power
// law, are computed the same way lane by lane.
__attribute__((target("avx2"))) void WorkingSpaceConverter::Transform::applyRowWide(float* p, int count, int step) const
{
    const float* decode = m_decode->data();
    const float* encode = m_encode->data();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Offsets count floats, and the gathers scale them by 4 bytes: with step 4 the lanes read
    // samples 0, 4, 8 up to 28.
    const __m256i offsets = _mm256_mullo_epi32(lane, _mm256_set1_epi32(step));
    const __m256 greyGain = _mm256_set1_ps(m_greyGain);
    __m256 m[9];
    for (int i = 0; i < 9; ++i)
        m[i] = _mm256_set1_ps(m_m[i]);
    const __m256 scale = _mm256_set1_ps(65535.0f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 last = _mm256_set1_ps(encode[65535]);
    const __m256 first = _mm256_set1_ps(encode[0]);
    const __m256 darkEnd = _mm256_set1_ps(256.0f);
    // Interpolation also reads entry lower + 1, so the lower index has to stop at 65534.
    const __m256i maxLower = _mm256_set1_epi32(65534);
    const __m256i one = _mm256_set1_epi32(1);
    alignas(32) float values[8];
    alignas(32) float results[3][8];
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        float* base = p + ptrdiff_t(i) * step;
        const __m256 R = _mm256_i32gather_ps(base, offsets, 4);
        const __m256 G = _mm256_i32gather_ps(base + 1, offsets, 4);
        const __m256 B = _mm256_i32gather_ps(base + 2, offsets, 4);
        // Marks lanes with three equal samples, the case apply() handles apart. The grey result is
        // computed for all lanes, from red alone, and blended in later.
        const __m256 grey = _mm256_and_ps(_mm256_cmp_ps(R, G, _CMP_EQ_OQ), _mm256_cmp_ps(G, B, _CMP_EQ_OQ));
        const __m256 lr = _mm256_i32gather_ps(decode, tableIndices(R), 4);
        const __m256 lg = _mm256_i32gather_ps(decode, tableIndices(G), 4);
        const __m256 lb = _mm256_i32gather_ps(decode, tableIndices(B), 4);
        const __m256 greyValue = clampUnit(_mm256_mul_ps(greyGain, lr));
        for (int c = 0; c < 3; ++c) {
            const __m256 mixed =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[c * 3], lr), _mm256_mul_ps(m[c * 3 + 1], lg)),
                              _mm256_mul_ps(m[c * 3 + 2], lb));
            const __m256 v = _mm256_blendv_ps(clampUnit(mixed), greyValue, grey);
            // encodeAt(v): between table entries, the ends, or the power law.
            const __m256 x = _mm256_mul_ps(v, scale);
            // The limits keep both gathers inside the table even for lanes at the ends, whose
            // interpolated value is then discarded.
            const __m256i lower =
                _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(x), _mm256_setzero_si256()), maxLower);
            // For v = 0.5, x is 32767.5, so lower is 32767 and f is 0.5: halfway between two
            // entries.
            const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(lower));
            const __m256 t0 = _mm256_i32gather_ps(encode, lower, 4);
            const __m256 t1 = _mm256_i32gather_ps(encode, _mm256_add_epi32(lower, one), 4);
            __m256 e = _mm256_add_ps(t0, _mm256_mul_ps(_mm256_sub_ps(t1, t0), f));
            const __m256 positive = _mm256_cmp_ps(x, zero, _CMP_GT_OQ);
            e = _mm256_blendv_ps(e, last, _mm256_cmp_ps(x, scale, _CMP_GE_OQ));
            // Comes after the top-end blend and puts entry 0 into every lane that is not above
            // zero, as the first test in encodeAt() does.
            e = _mm256_blendv_ps(first, e, positive);
            // One bit per lane with 0 < x < 256. For instance v = 0.001 gives x = 65.5 and takes
            // the power law.
            const int dark = _mm256_movemask_ps(_mm256_and_ps(positive, _mm256_cmp_ps(x, darkEnd, _CMP_LT_OQ)));
            if (dark) {
                _mm256_store_ps(values, v);
                _mm256_store_ps(results[c], e);
                for (int k = 0; k < 8; ++k)
                    if (dark & (1 << k))
                        results[c][k] = std::pow(values[k], m_inverse);
                e = _mm256_load_ps(results[c]);
            }
            _mm256_store_ps(results[c], clampUnit(e));
        }
        // AVX2 has gathers but no scatter, so the lanes are stored one pixel at a time; samples
        // between pixels, such as alpha, stay untouched.
        for (int k = 0; k < 8; ++k) {
            float* q = base + ptrdiff_t(k) * step;
            q[0] = results[0][k];
            q[1] = results[1][k];
            q[2] = results[2][k];
        }
    }
    // Finishes what does not fill a block: with count 19, i ends at 16 and three pixels remain.
    applyRowScalar(p + ptrdiff_t(i) * step, count - i, step);
}

WorkingSpaceConverter::Transform WorkingSpaceConverter::transform(int from, int to) const
{
    Transform t;
    const Matrix md = matrix(from, to);
    // The matrix is built in double and narrowed once at the end, so rounding does not pile up
    // through the products.
    for (int i = 0; i < 9; ++i)
        t.m_m[i] = static_cast<float>(md[i]);
    // A neutral stays neutral: one gain for the grey axis, so greys come out
    // with three equal samples rather than rounding apart per row.
    const float* m = t.m_m;
    // The mean of the three row sums. Each sum is close to 1 because white maps to white, so the
    // gain is too.
    t.m_greyGain = (m[0] + m[1] + m[2] + m[3] + m[4] + m[5] + m[6] + m[7] + m[8]) / 3.0f;
    // Points at function-local statics, so a Transform stays usable after the converter that made
    // it is gone.
    t.m_decode = &decodeTable(exponent(from));
    t.m_encode = &encodeTable(exponent(to));
    // Must belong to the same exponent as the encode table, or the computed dark end would not
    // meet the table at step 256.
    t.m_inverse = 1.0f / exponent(to);
    return t;
}
