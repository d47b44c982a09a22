#include "render/effects/GrainNoise.h"

#include "base/core/ParkMillerRandom.h"
#include "render/effects/SeparableBlur.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <utility>

GrainNoise::GrainNoise(int seed, float cellSize)
{
    m_gradientCount = kGradientCount;
    for (int i = 0; i < kTableSize; ++i) {
        m_permutation[i] = i;
        m_gradientIndex[i] = uint16_t(i % kBaseGradientCount);
    }
    ParkMillerRandom r(seed);
    for (int i = 0; i < kTableSize; ++i) {
        const int j = r.nextInt(kTableSize);
        std::swap(m_permutation[i], m_permutation[j]);
        std::swap(m_gradientIndex[i], m_gradientIndex[j]);
    }
    for (int i = 0; i < kTableSize; ++i)
        m_recordOffset[i] = uint16_t(m_gradientIndex[i] * sizeof(Gradient));
    initialise(cellSize, cellSize, 1.0f, seed, 0.5f, 1.0f, 0);
}

void GrainNoise::initialise(float cellX, float cellY, float amplitude, int seed, float persistence, float divisor,
                            int octaveOverride)
{
    ParkMillerRandom r(seed);
    m_amplitude = amplitude;
    auto angle = [&r]() {
        const float unit = float(r.nextDouble(1.0));
        return float(double(unit) * 6.283185308);
    };
    for (int i = 0; i < m_gradientCount / 2; ++i) {
        const float t1 = angle();
        const float t2 = angle();
        const float t3 = angle();
        m_gradients[2 * i].x = std::cos(t1) * amplitude;
        m_gradients[2 * i + 1].x = std::sin(t1) * amplitude;
        m_gradients[2 * i].y = std::cos(t2) * amplitude;
        m_gradients[2 * i + 1].y = std::sin(t2) * amplitude;
        m_gradients[2 * i].c = std::cos(t3) * 0.5f * amplitude;
        m_gradients[2 * i + 1].c = std::sin(t3) * 0.5f * amplitude;
    }
    for (int i = 0; i < m_gradientCount; ++i) {
        int j = r.nextInt(m_gradientCount - 1);
        std::swap(m_gradients[i].x, m_gradients[j].x);
        j = r.nextInt(m_gradientCount - 1);
        std::swap(m_gradients[i].y, m_gradients[j].y);
        j = r.nextInt(m_gradientCount - 1);
        std::swap(m_gradients[i].c, m_gradients[j].c);
    }

    if (!(divisor > 0.0f))
        divisor = 1.0f;
    m_cellWidth = std::max(1e-3f, cellX / divisor);
    m_cellHeight = std::max(1e-3f, cellY / divisor);
    m_inverseCellWidth = 1.0f / m_cellWidth;
    m_inverseCellHeight = 1.0f / m_cellHeight;

    m_persistence = persistence;
    float sum = 0.0f;
    for (int k = 0; k < kMaxOctaves; ++k) {
        m_weights[k] = std::pow(persistence, float(k));
        sum += m_weights[k];
    }
    m_octaveCount = kMaxOctaves;
    for (int k = 0; k < kMaxOctaves; ++k) {
        m_weights[k] /= sum;
        if (m_weights[k] < 0.03f) {
            m_octaveCount = k;
            break;
        }
    }
    if (octaveOverride > 0)
        m_octaveCount = std::min(octaveOverride, int(kMaxOctaves));
    float used = 0.0f;
    for (int k = 0; k < m_octaveCount; ++k)
        used += m_weights[k];
    if (used > 0.0f) {
        for (int k = 0; k < m_octaveCount; ++k)
            m_weights[k] /= used;
    }
    static const float offsets[kMaxOctaves][2] = {
        {0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}, {202.2f, 277.7f}};
    for (int k = 0; k < kMaxOctaves; ++k) {
        m_offsets[k][0] = offsets[k][0];
        m_offsets[k][1] = offsets[k][1];
    }
    for (int k = 0; k < m_octaveCount; ++k)
        m_weights[k] *= 1.33f;
}

namespace {

// What a row shares at one octave: the lattice row and its fade weight.
struct OctaveRow
{
    int y0;
    int y1;
    float fy;
    float gy1;
    float v;
};

inline OctaveRow octaveRow(float Y, int mask)
{
    const int iy = int(Y);
    OctaveRow r;
    r.fy = Y - float(iy);
    r.gy1 = Y - float(iy + 1);
    r.v = r.fy * r.fy * (3.0f - 2.0f * r.fy);
    r.y0 = iy & mask;
    r.y1 = (iy + 1) & mask;
    return r;
}

} // namespace

GrainNoise::Rows::Rows(const GrainNoise& noise, int x0, int count)
    : m_noise(noise)
    , m_count(std::max(count, 0))
{
    const int mask = kTableSize - 1;
    const int octaves = noise.m_octaveCount;
    const size_t total = size_t(m_count) * size_t(octaves);
    m_fx.resize(total);
    m_gx1.resize(total);
    m_u.resize(total);
    m_px0.resize(total);
    m_px1.resize(total);
    m_columns.resize(total);
    m_shared.resize(size_t(octaves));
    std::vector<int> lattice(static_cast<size_t>(m_count));
    float factor = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        const size_t base = size_t(k) * size_t(m_count);
        for (int i = 0; i < m_count; ++i) {
            const float X = noise.m_offsets[k][0] + float(x0 + i) * noise.m_inverseCellWidth * factor;
            const int ix = int(X);
            lattice[size_t(i)] = ix;
            const float fx = X - float(ix);
            m_fx[base + size_t(i)] = fx;
            m_gx1[base + size_t(i)] = X - float(ix + 1);
            m_u[base + size_t(i)] = fx * fx * (3.0f - 2.0f * fx);
            m_px0[base + size_t(i)] = noise.m_permutation[ix & mask];
            m_px1[base + size_t(i)] = noise.m_permutation[(ix + 1) & mask];
            m_columns[size_t(i) * size_t(octaves) + size_t(k)] = Column{
                fx, m_gx1[base + size_t(i)], m_u[base + size_t(i)], m_px0[base + size_t(i)], m_px1[base + size_t(i)]};
        }
        factor *= 2.0f;
        const int groups = m_count / 8;
        if (groups == 0)
            continue;
        // Lattice columns grow with x; a group shares when its last pixel's
        // right-hand column is within lane 7 of its first pixel's column.
        bool shared = true;
        for (int gr = 0; gr < groups && shared; ++gr) {
            const int a = lattice[size_t(gr) * 8];
            const int b = lattice[size_t(gr) * 8 + 7];
            shared = a <= b && b - a + 1 <= 7;
        }
        if (!shared)
            continue;
        SharedOctave& so = m_shared[size_t(k)];
        const int origin = lattice[0];
        const int last = lattice[size_t(groups) * 8 - 1];
        // Whole groups of eight columns, for the wide rows' look-ups; the
        // padding columns are further lattice columns, looked up and unused.
        so.columns.resize((size_t(last - origin + 2) + 7) / 8 * 8);
        for (size_t c = 0; c < so.columns.size(); ++c)
            so.columns[c] = noise.m_permutation[(origin + int(c)) & mask];
        so.first.resize(size_t(groups));
        so.lane.resize(size_t(groups) * 8);
        for (int gr = 0; gr < groups; ++gr) {
            const int a = lattice[size_t(gr) * 8];
            so.first[size_t(gr)] = a - origin;
            for (int j = 0; j < 8; ++j)
                so.lane[size_t(gr) * 8 + size_t(j)] = lattice[size_t(gr) * 8 + size_t(j)] - a;
        }
    }
}

namespace {

// std::clamp(v, lo, hi) lane by lane (NaN passes through as it does there).
inline __m128 clampLanes(__m128 v, __m128 lo, __m128 hi)
{
    const __m128 below = _mm_cmplt_ps(v, lo);
    const __m128 above = _mm_cmplt_ps(hi, v);
    const __m128 upper = _mm_or_ps(_mm_and_ps(above, hi), _mm_andnot_ps(above, v));
    return _mm_or_ps(_mm_and_ps(below, lo), _mm_andnot_ps(below, upper));
}

// gx dx + gc + gy dy of one lattice corner for four pixels: r0 .. r3 are the
// four pixels' gradient records (x, c, y, unused), turned into one vector per
// term.
inline __m128 cornerTerms(const float* r0, const float* r1, const float* r2, const float* r3, __m128 dx, __m128 dy)
{
    __m128 x = _mm_load_ps(r0);
    __m128 c = _mm_load_ps(r1);
    __m128 y = _mm_load_ps(r2);
    __m128 unused = _mm_load_ps(r3);
    _MM_TRANSPOSE4_PS(x, c, y, unused);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, dx), c), _mm_mul_ps(y, dy));
}

} // namespace

namespace {

// What the wide rows read: the column tables octave by octave and the noise's
// lattice tables.
struct WideTables
{
    const float* fx;
    const float* gx1;
    const float* u;
    const int* px0;
    const int* px1;
    int count;
    int octaves;
    const float* weights;
    float amplitude;
    const uint16_t* recordOffset;
    const char* records;
    // Per octave: the permuted lattice columns of a shared octave (null when
    // not shared), how many, and each group's first column and pixel lanes.
    const int* const* sharedColumns;
    const int* sharedCount;
    const int* const* sharedFirst;
    const int* const* sharedLane;
};

// The x, c and y terms of eight gradient records.
struct RecordTerms
{
    __m256 x, c, y;
};

// The record at lattice position column ^ row; output o reads the one o
// places after it. The position is worked out in a general register, which
// leaves the vector shuffle units to turning the records into lanes.
__attribute__((target("avx2"), always_inline)) inline __m128 record(const WideTables& t, const int* columns, int row,
                                                                    int j, int o)
{
    const uint32_t lattice = uint32_t(columns[j] ^ row);
    return _mm_load_ps(reinterpret_cast<const float*>(t.records + t.recordOffset[lattice]) + 4 * o);
}

__attribute__((target("avx2"), always_inline)) inline __m256 recordPair(const WideTables& t, const int* columns,
                                                                        int row, int j, int o)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(record(t, columns, row, j, o)),
                                record(t, columns, row, j + 4, o), 1);
}

// The records of one lattice corner for eight pixels, from their permuted
// lattice columns and the lattice row: each pixel's whole record in one
// 16-byte load, the eight turned into one vector per term. Cheaper than
// three gathers, which this processor family runs slowly.
__attribute__((target("avx2"), always_inline)) inline RecordTerms cornerRecords(const WideTables& t, const int* columns,
                                                                                int row, int o)
{
    const __m256 a = recordPair(t, columns, row, 0, o);
    const __m256 b = recordPair(t, columns, row, 1, o);
    const __m256 c = recordPair(t, columns, row, 2, o);
    const __m256 d = recordPair(t, columns, row, 3, o);
    const __m256 ab01 = _mm256_unpacklo_ps(a, b);
    const __m256 cd01 = _mm256_unpacklo_ps(c, d);
    const __m256 ab23 = _mm256_unpackhi_ps(a, b);
    const __m256 cd23 = _mm256_unpackhi_ps(c, d);
    return RecordTerms{_mm256_shuffle_ps(ab01, cd01, 0x44), _mm256_shuffle_ps(ab01, cd01, 0xEE),
                       _mm256_shuffle_ps(ab23, cd23, 0x44)};
}

__attribute__((target("avx2"), always_inline)) inline __m256 cornerTerm(const RecordTerms& g, __m256 dx, __m256 dy)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(g.x, dx), g.c), _mm256_mul_ps(g.y, dy));
}

// What a row's shared octave gives each lattice column, term by term, for
// each output and the two lattice rows: x, c and y of row y0, then of row
// y1, each `stride` floats long, six arrays per output. Kept per thread, as the rows that fill it are.
std::vector<float>& sharedColumnTerms(size_t floats)
{
    thread_local std::vector<float> terms;
    if (terms.size() < floats)
        terms.assign(floats, 0.0f);
    return terms;
}

// Eight pixels at a time in AVX2 lanes, each lane with the scalar formula's
// operations in its order. AVX2 without FMA: the target adds wider registers
// only, so no multiply and add is fused into one rounding. The octaves go one
// after the other over the whole row, so what a row shares at one octave
// stays in registers; out holds the partial sums in between, each pixel's
// still summed from octave 0 on. Returns how many pixels it did.
template <int Outputs>
__attribute__((target("avx2"), always_inline)) inline int evaluateWide(const WideTables& t, const OctaveRow* rows,
                                                                       float* const* out)
{
    const int count = t.count & ~7;
    if (t.octaves == 0)
        return 0;
    const __m256 lo = _mm256_set1_ps(-t.amplitude);
    const __m256 hi = _mm256_set1_ps(t.amplitude);
    const __m256 one = _mm256_set1_ps(1.0f);
    for (int k = 0; k < t.octaves; ++k) {
        const OctaveRow& row = rows[k];
        const __m256 fy = _mm256_set1_ps(row.fy);
        const __m256 gy1 = _mm256_set1_ps(row.gy1);
        const __m256 v = _mm256_set1_ps(row.v);
        const __m256 v1 = _mm256_set1_ps(1.0f - row.v);
        const __m256 w = _mm256_set1_ps(t.weights[k]);
        const bool last = k + 1 == t.octaves;
        const size_t octave = size_t(k) * size_t(t.count);
        const int* columns = t.sharedColumns[k];
        float* terms = nullptr;
        size_t stride = 0;
        if (columns) {
            // Each lattice column's records, looked up once for the row,
            // eight columns at a time; the padding lets a group load eight
            // columns from its first.
            const int n = t.sharedCount[k];
            stride = size_t(n) + 8;
            terms = sharedColumnTerms(6 * Outputs * stride).data();
            for (int c = 0; c < n; c += 8) {
                for (int o = 0; o < Outputs; ++o) {
                    const RecordTerms r0 = cornerRecords(t, columns + c, row.y0, o);
                    const RecordTerms r1 = cornerRecords(t, columns + c, row.y1, o);
                    float* to = terms + size_t(6 * o) * stride + size_t(c);
                    _mm256_storeu_ps(to, r0.x);
                    _mm256_storeu_ps(to + stride, r0.c);
                    _mm256_storeu_ps(to + 2 * stride, r0.y);
                    _mm256_storeu_ps(to + 3 * stride, r1.x);
                    _mm256_storeu_ps(to + 4 * stride, r1.c);
                    _mm256_storeu_ps(to + 5 * stride, r1.y);
                }
            }
        }
        for (int i = 0; i < count; i += 8) {
            const size_t base = octave + size_t(i);
            const __m256 fx = _mm256_loadu_ps(t.fx + base);
            const __m256 gx1 = _mm256_loadu_ps(t.gx1 + base);
            const __m256 u = _mm256_loadu_ps(t.u + base);
            const __m256 u1 = _mm256_sub_ps(one, u);
            const __m256 w00 = _mm256_mul_ps(u1, v1);
            const __m256 w10 = _mm256_mul_ps(u, v1);
            const __m256 w01 = _mm256_mul_ps(u1, v);
            const __m256 w11 = _mm256_mul_ps(u, v);
            __m256i left = _mm256_setzero_si256(), right = _mm256_setzero_si256();
            if (terms) {
                left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.sharedLane[k] + i));
                right = _mm256_add_epi32(left, _mm256_set1_epi32(1));
            }
            for (int o = 0; o < Outputs; ++o) {
                RecordTerms g00, g10, g01, g11;
                if (terms) {
                    // The pixels' columns picked from the eight columns from
                    // the group's first: the same records the look-ups give.
                    const float* c = terms + size_t(6 * o) * stride + size_t(t.sharedFirst[k][i / 8]);
                    const __m256 x0 = _mm256_loadu_ps(c);
                    const __m256 c0 = _mm256_loadu_ps(c + stride);
                    const __m256 z0 = _mm256_loadu_ps(c + 2 * stride);
                    const __m256 x1 = _mm256_loadu_ps(c + 3 * stride);
                    const __m256 c1 = _mm256_loadu_ps(c + 4 * stride);
                    const __m256 z1 = _mm256_loadu_ps(c + 5 * stride);
                    g00 = RecordTerms{_mm256_permutevar8x32_ps(x0, left), _mm256_permutevar8x32_ps(c0, left),
                                      _mm256_permutevar8x32_ps(z0, left)};
                    g10 = RecordTerms{_mm256_permutevar8x32_ps(x0, right), _mm256_permutevar8x32_ps(c0, right),
                                      _mm256_permutevar8x32_ps(z0, right)};
                    g01 = RecordTerms{_mm256_permutevar8x32_ps(x1, left), _mm256_permutevar8x32_ps(c1, left),
                                      _mm256_permutevar8x32_ps(z1, left)};
                    g11 = RecordTerms{_mm256_permutevar8x32_ps(x1, right), _mm256_permutevar8x32_ps(c1, right),
                                      _mm256_permutevar8x32_ps(z1, right)};
                } else {
                    g00 = cornerRecords(t, t.px0 + base, row.y0, o);
                    g10 = cornerRecords(t, t.px1 + base, row.y0, o);
                    g01 = cornerRecords(t, t.px0 + base, row.y1, o);
                    g11 = cornerRecords(t, t.px1 + base, row.y1, o);
                }
                const __m256 t00 = cornerTerm(g00, fx, fy);
                const __m256 t10 = cornerTerm(g10, gx1, fy);
                const __m256 t01 = cornerTerm(g01, fx, gy1);
                const __m256 t11 = cornerTerm(g11, gx1, gy1);
                const __m256 blend =
                    _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w00, t00), _mm256_mul_ps(w10, t10)),
                                                _mm256_mul_ps(w01, t01)),
                                  _mm256_mul_ps(w11, t11));
                float* sums = out[o] + i;
                const __m256 before = k == 0 ? _mm256_setzero_ps() : _mm256_loadu_ps(sums);
                const __m256 sum = _mm256_add_ps(before, _mm256_mul_ps(w, blend));
                if (!last) {
                    _mm256_storeu_ps(sums, sum);
                    continue;
                }
                // std::clamp(sum, -amplitude, amplitude), NaN passing through.
                const __m256 below = _mm256_cmp_ps(sum, lo, _CMP_LT_OQ);
                const __m256 above = _mm256_cmp_ps(hi, sum, _CMP_LT_OQ);
                _mm256_storeu_ps(sums, _mm256_blendv_ps(_mm256_blendv_ps(sum, hi, above), lo, below));
            }
        }
    }
    return count;
}

__attribute__((target("avx2"))) int evaluateWide1(const WideTables& t, const OctaveRow* rows, float* const* out)
{
    return evaluateWide<1>(t, rows, out);
}

__attribute__((target("avx2"))) int evaluateWide3(const WideTables& t, const OctaveRow* rows, float* const* out)
{
    return evaluateWide<3>(t, rows, out);
}

} // namespace

// Eight pixels at a time in AVX2 lanes where the processor has them; else,
// with several outputs, four at a time in SSE lanes, each lane doing the
// scalar formula's operations in its order, and with one output the scalar
// way. The pixels left over go the scalar way. Either way each pixel sums its
// octaves in order, from 0, as a row evaluated pixel by pixel does, so the
// values are the same.
template <int Outputs>
void GrainNoise::Rows::evaluatePixels(int y, float* const* out, bool wide) const
{
    const GrainNoise& n = m_noise;
    const int mask = kTableSize - 1;
    const int octaves = n.m_octaveCount;
    OctaveRow rows[kMaxOctaves];
    float factor = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        rows[k] = octaveRow(n.m_offsets[k][1] + float(y) * n.m_inverseCellHeight * factor, mask);
        factor *= 2.0f;
    }
    const uint16_t* gi = n.m_gradientIndex;
    const Gradient* g = n.m_gradients;
    const __m128 lo = _mm_set1_ps(-n.m_amplitude);
    const __m128 hi = _mm_set1_ps(n.m_amplitude);
    const __m128 one = _mm_set1_ps(1.0f);
    int i = 0;
    if (wide) {
        const int* sharedColumns[kMaxOctaves] = {};
        int sharedCount[kMaxOctaves] = {};
        const int* sharedFirst[kMaxOctaves] = {};
        const int* sharedLane[kMaxOctaves] = {};
        for (int k = 0; k < octaves; ++k) {
            const SharedOctave& so = m_shared[size_t(k)];
            if (so.columns.empty())
                continue;
            sharedColumns[k] = so.columns.data();
            sharedCount[k] = int(so.columns.size());
            sharedFirst[k] = so.first.data();
            sharedLane[k] = so.lane.data();
        }
        const WideTables t{m_fx.data(),
                           m_gx1.data(),
                           m_u.data(),
                           m_px0.data(),
                           m_px1.data(),
                           m_count,
                           octaves,
                           n.m_weights,
                           n.m_amplitude,
                           n.m_recordOffset,
                           reinterpret_cast<const char*>(g),
                           sharedColumns,
                           sharedCount,
                           sharedFirst,
                           sharedLane};
        i = Outputs == 1 ? evaluateWide1(t, rows, out) : evaluateWide3(t, rows, out);
    }
    // One output has too little arithmetic per look-up to pay for turning
    // the gradient records into SSE lanes; without AVX2 it goes the scalar
    // way throughout.
    for (; Outputs > 1 && i + 4 <= m_count; i += 4) {
        __m128 sum[Outputs];
        for (int o = 0; o < Outputs; ++o)
            sum[o] = _mm_setzero_ps();
        for (int k = 0; k < octaves; ++k) {
            const OctaveRow& row = rows[k];
            const size_t base = size_t(k) * size_t(m_count) + size_t(i);
            const __m128 fx = _mm_loadu_ps(m_fx.data() + base);
            const __m128 gx1 = _mm_loadu_ps(m_gx1.data() + base);
            const __m128 u = _mm_loadu_ps(m_u.data() + base);
            const int* px0 = m_px0.data() + base;
            const int* px1 = m_px1.data() + base;
            const Gradient* c00[4];
            const Gradient* c10[4];
            const Gradient* c01[4];
            const Gradient* c11[4];
            for (int j = 0; j < 4; ++j) {
                c00[j] = g + gi[px0[j] ^ row.y0];
                c10[j] = g + gi[px1[j] ^ row.y0];
                c01[j] = g + gi[px0[j] ^ row.y1];
                c11[j] = g + gi[px1[j] ^ row.y1];
            }
            const __m128 fy = _mm_set1_ps(row.fy);
            const __m128 gy1 = _mm_set1_ps(row.gy1);
            const __m128 v = _mm_set1_ps(row.v);
            const __m128 v1 = _mm_set1_ps(1.0f - row.v);
            const __m128 u1 = _mm_sub_ps(one, u);
            const __m128 w00 = _mm_mul_ps(u1, v1);
            const __m128 w10 = _mm_mul_ps(u, v1);
            const __m128 w01 = _mm_mul_ps(u1, v);
            const __m128 w11 = _mm_mul_ps(u, v);
            const __m128 w = _mm_set1_ps(n.m_weights[k]);
            for (int o = 0; o < Outputs; ++o) {
                const __m128 t00 = cornerTerms(&c00[0][o].x, &c00[1][o].x, &c00[2][o].x, &c00[3][o].x, fx, fy);
                const __m128 t10 = cornerTerms(&c10[0][o].x, &c10[1][o].x, &c10[2][o].x, &c10[3][o].x, gx1, fy);
                const __m128 t01 = cornerTerms(&c01[0][o].x, &c01[1][o].x, &c01[2][o].x, &c01[3][o].x, fx, gy1);
                const __m128 t11 = cornerTerms(&c11[0][o].x, &c11[1][o].x, &c11[2][o].x, &c11[3][o].x, gx1, gy1);
                const __m128 blend =
                    _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w00, t00), _mm_mul_ps(w10, t10)), _mm_mul_ps(w01, t01)),
                               _mm_mul_ps(w11, t11));
                sum[o] = _mm_add_ps(sum[o], _mm_mul_ps(w, blend));
            }
        }
        for (int o = 0; o < Outputs; ++o)
            _mm_storeu_ps(out[o] + i, clampLanes(sum[o], lo, hi));
    }
    for (; i < m_count; ++i) {
        float sum[Outputs] = {};
        const Column* c = m_columns.data() + size_t(i) * size_t(octaves);
        for (int k = 0; k < octaves; ++k, ++c) {
            const OctaveRow& row = rows[k];
            const float fx = c->fx;
            const float gx1 = c->gx1;
            const float u = c->u;
            const float v = row.v;
            const Gradient* g00 = g + gi[c->px0 ^ row.y0];
            const Gradient* g10 = g + gi[c->px1 ^ row.y0];
            const Gradient* g01 = g + gi[c->px0 ^ row.y1];
            const Gradient* g11 = g + gi[c->px1 ^ row.y1];
            const float w00 = (1.0f - u) * (1.0f - v);
            const float w10 = u * (1.0f - v);
            const float w01 = (1.0f - u) * v;
            const float w11 = u * v;
            for (int o = 0; o < Outputs; ++o) {
                const float t00 = g00[o].x * fx + g00[o].c + g00[o].y * row.fy;
                const float t10 = g10[o].x * gx1 + g10[o].c + g10[o].y * row.fy;
                const float t01 = g01[o].x * fx + g01[o].c + g01[o].y * row.gy1;
                const float t11 = g11[o].x * gx1 + g11[o].c + g11[o].y * row.gy1;
                sum[o] += n.m_weights[k] * (w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11);
            }
        }
        for (int o = 0; o < Outputs; ++o)
            out[o][i] = std::clamp(sum[o], -n.m_amplitude, n.m_amplitude);
    }
}

void GrainNoise::Rows::evaluate(int y, float* values) const
{
    evaluate(y, values, separable::widestVectorWidth());
}

void GrainNoise::Rows::evaluate(int y, float* values, separable::VectorWidth width) const
{
    float* const out[1] = {values};
    evaluatePixels<1>(y, out, separable::runsAvx2(width));
}

void GrainNoise::Rows::evaluate3(int y, float* m1, float* m2, float* m3) const
{
    evaluate3(y, m1, m2, m3, separable::widestVectorWidth());
}

void GrainNoise::Rows::evaluate3(int y, float* m1, float* m2, float* m3, separable::VectorWidth width) const
{
    float* const out[3] = {m1, m2, m3};
    evaluatePixels<3>(y, out, separable::runsAvx2(width));
}

void GrainNoise::evaluateRow(int x0, int y, float* values, int count) const
{
    Rows(*this, x0, count).evaluate(y, values);
}

void GrainNoise::evaluateRow3(int x0, int y, float* m1, float* m2, float* m3, int count) const
{
    Rows(*this, x0, count).evaluate3(y, m1, m2, m3);
}
