#include "render/effects/SeparableBlur.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "base/core/AbortTester.h"
#include "base/core/RenderException.h"
#include "render/effects/VectorLanes.h"
#include "render/film/WorkImage.h"
#include "render/pipeline/PieceRunner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <vector>

namespace separable {

namespace {

struct RecursiveCoefficients
{
    double b0;
    double b1;
    double b2;
    double b3;
    double B;
};

RecursiveCoefficients coefficientsFor(double sigma)
{
    double q;
    if (sigma >= 2.5)
        q = 0.98711 * sigma - 0.96330;
    else
        q = 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    RecursiveCoefficients c;
    const double q2 = q * q;
    const double q3 = q2 * q;
    c.b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    c.b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    c.b2 = -(1.4281 * q2 + 1.26661 * q3);
    c.b3 = 0.422205 * q3;
    c.B = 1.0 - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

// The recursion runs on groups of lines side by side, each line in its own
// vector lane: every lane does exactly the arithmetic of one line on its own
// (same operations, same order, double precision, no fused multiply-add), so
// the result does not depend on the vector width. Lines of a group are read
// from the image into a lane-interleaved buffer and written back from the
// backward recursion directly.
// The helpers that take or give vectors are always inlined, so no vector
// crosses a call and GCC's note about the AVX calling convention is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
using namespace lanes;

// Lines of one group: line g starts at origin + offset[g] and its samples are
// `step` floats apart. Lanes past `count` are padding and never stored. When
// `adjacent` is set, line g starts at origin + g (neighbouring samples of a
// row, the column pass) and the group is full. When `rows` is set, the lines
// are the samples of `rows` packed rows `rowStep` floats apart, line g being
// sample g % n of row g / n (the row pass): a step copies each row's pixel
// whole instead of reading its samples one by one, from `source` rows
// `sourceRowStep` floats apart (the same rows, or those of another image of
// the same size to blur from).
struct LineGroup
{
    float* origin;
    const ptrdiff_t* offset;
    ptrdiff_t step;
    int count;
    bool adjacent;
    int rows = 0;
    ptrdiff_t rowStep = 0;
    const float* source = nullptr;
    ptrdiff_t sourceRowStep = 0;
};

// The n samples of one pixel, as one copy of a size the compiler knows.
template <int Samples>
__attribute__((always_inline)) inline void copyPixel(float* to, const float* from)
{
    std::memcpy(to, from, sizeof(float) * Samples);
}

template <typename V>
__attribute__((always_inline)) inline V loadLane(const double* p)
{
    V v;
    std::memcpy(&v, p, sizeof(V));
    return v;
}

template <typename V>
__attribute__((always_inline)) inline void storeLane(double* p, const V& v)
{
    std::memcpy(p, &v, sizeof(V));
}

// One step of the recursion, in the order of the single-line formula:
// B x + (b1 y1 + b2 y2 + b3 y3) / b0.
template <typename V>
__attribute__((always_inline)) inline V recursionStep(const V& x, const V& y1, const V& y2, const V& y3, const V& B,
                                                      const V& b1, const V& b2, const V& b3, const V& b0)
{
    return B * x + (b1 * y1 + b2 * y2 + b3 * y3) / b0;
}

// How far ahead the lines are fetched. A row-pass step takes a pixel from
// each of its rows, a column-pass step a run from the next row 72 KB and
// more further on: neither is a stream the processor's own prefetcher
// follows. Eight steps ahead cover the wait for memory; 128 samples are
// 42 RGB pixels ahead, a few cache lines into each row.
constexpr int kAheadSamples = 128;
constexpr int kAheadLines = 8;

// G = N lanes of V; A holds L * G doubles, E holds P * G doubles. Samples is
// the pixel size of a group of packed rows, 0 for other groups.
template <typename V, int N, bool Adjacent, int Samples = 0>
__attribute__((always_inline)) inline void blurGroup(const LineGroup& lines, int L, int P,
                                                     const RecursiveCoefficients& k, double* A, double* E)
{
    typedef typename FloatsOf<V>::type F;
    constexpr int W = int(sizeof(V) / sizeof(double));
    constexpr int G = W * N;
    constexpr bool Rows = Samples > 0;
    const int count = lines.count;
    // One step of a group of rows passes through here: each row's pixel is
    // copied in or out whole, the padding lanes stay zero.
    alignas(32) float pixels[G] = {};
    auto loadRows = [&](int i, V* x) __attribute__((always_inline))
    {
        const float* s = lines.source + ptrdiff_t(i) * Samples;
        for (int j = 0; j < lines.rows; ++j) {
            __builtin_prefetch(s + ptrdiff_t(j) * lines.sourceRowStep + kAheadSamples);
            copyPixel<Samples>(pixels + j * Samples, s + ptrdiff_t(j) * lines.sourceRowStep);
        }
#pragma GCC unroll 8
        for (int v = 0; v < N; ++v) {
            F f;
            std::memcpy(&f, pixels + v * W, sizeof(F));
            x[v] = __builtin_convertvector(f, V);
        }
    };
    if (!Adjacent && !Rows) {
        // Line by line through blocks of samples, so each line is read in the
        // order of its memory and the block of the buffer stays in the cache.
        constexpr int kBlock = 64;
        for (int i0 = 0; i0 < L; i0 += kBlock) {
            const int i1 = std::min(L, i0 + kBlock);
            for (int g = 0; g < G; ++g) {
                double* a = A + g;
                if (g < count) {
                    const float* s = lines.origin + lines.offset[g];
                    for (int i = i0; i < i1; ++i)
                        a[ptrdiff_t(i) * G] = s[ptrdiff_t(i) * lines.step];
                } else {
                    for (int i = i0; i < i1; ++i)
                        a[ptrdiff_t(i) * G] = 0.0;
                }
            }
        }
    }
    // Adjacent lines are read as the causal pass goes, where the loads hide
    // behind the divisions.
    V x[N];
    if (Rows)
        loadRows(0, x);
#pragma GCC unroll 8
    for (int v = 0; v < N && !Rows; ++v) {
        if (Adjacent) {
            F f;
            std::memcpy(&f, lines.origin + v * W, sizeof(F));
            x[v] = __builtin_convertvector(f, V);
        } else {
            x[v] = loadLane<V>(A + v * W);
        }
    }
    const V b0 = V{} + k.b0;
    const V b1 = V{} + k.b1;
    const V b2 = V{} + k.b2;
    const V b3 = V{} + k.b3;
    const V B = V{} + k.B;
    V y1[N], y2[N], y3[N];
#pragma GCC unroll 8
    for (int v = 0; v < N; ++v) {
        y1[v] = x[v];
        y2[v] = x[v];
        y3[v] = x[v];
    }
    // One causal step of every line from its input sample, the result kept
    // for the anti-causal pass.
    auto causalStep = [&](const V* in, double* out) __attribute__((always_inline))
    {
#pragma GCC unroll 8
        for (int v = 0; v < N; ++v) {
            const V y = recursionStep(in[v], y1[v], y2[v], y3[v], B, b1, b2, b3, b0);
            storeLane(out + v * W, y);
            y3[v] = y2[v];
            y2[v] = y1[v];
            y1[v] = y;
        }
    };
    // Causal pass over the line, then over the constant extension past its
    // end (the line's last sample, still in x when the line is done).
    for (int i = 0; i < L; ++i) {
        double* a = A + ptrdiff_t(i) * G;
        if (i > 0 && Rows) {
            loadRows(i, x);
        } else if (i > 0) {
            const float* s = lines.origin + ptrdiff_t(i) * lines.step;
            if (Adjacent && i + kAheadLines < L) {
                __builtin_prefetch(s + kAheadLines * lines.step);
                __builtin_prefetch(s + kAheadLines * lines.step + G - 1);
            }
#pragma GCC unroll 8
            for (int v = 0; v < N; ++v) {
                if (Adjacent) {
                    F f;
                    std::memcpy(&f, s + v * W, sizeof(F));
                    x[v] = __builtin_convertvector(f, V);
                } else {
                    x[v] = loadLane<V>(a + v * W);
                }
            }
        }
        causalStep(x, a);
    }
    for (int i = 0; i < P; ++i)
        causalStep(x, E + ptrdiff_t(i) * G);
        // Anti-causal pass from the extension's end: its last three causal values
        // start it, as the edge rule of the single line has it.
#pragma GCC unroll 8
    for (int v = 0; v < N; ++v) {
        y1[v] = loadLane<V>(E + ptrdiff_t(P - 3) * G + v * W);
        y2[v] = loadLane<V>(E + ptrdiff_t(P - 2) * G + v * W);
        y3[v] = loadLane<V>(E + ptrdiff_t(P - 1) * G + v * W);
    }
    for (int i = P - 4; i >= 0; --i) {
        const double* e = E + ptrdiff_t(i) * G;
#pragma GCC unroll 8
        for (int v = 0; v < N; ++v) {
            const V y = recursionStep(loadLane<V>(e + v * W), y1[v], y2[v], y3[v], B, b1, b2, b3, b0);
            y3[v] = y2[v];
            y2[v] = y1[v];
            y1[v] = y;
        }
    }
    for (int i = L - 1; i >= 0; --i) {
        const double* a = A + ptrdiff_t(i) * G;
        float* s = lines.origin + ptrdiff_t(i) * lines.step;
        V y[N];
#pragma GCC unroll 8
        for (int v = 0; v < N; ++v) {
            y[v] = recursionStep(loadLane<V>(a + v * W), y1[v], y2[v], y3[v], B, b1, b2, b3, b0);
            y3[v] = y2[v];
            y2[v] = y1[v];
            y1[v] = y[v];
        }
        if (Rows) {
#pragma GCC unroll 8
            for (int v = 0; v < N; ++v) {
                const F f = __builtin_convertvector(y[v], F);
                std::memcpy(pixels + v * W, &f, sizeof(F));
            }
            float* d = lines.origin + ptrdiff_t(i) * Samples;
            for (int j = 0; j < lines.rows; ++j) {
                __builtin_prefetch(d + ptrdiff_t(j) * lines.rowStep - kAheadSamples, 1);
                copyPixel<Samples>(d + ptrdiff_t(j) * lines.rowStep, pixels + j * Samples);
            }
        } else if (Adjacent) {
            if (i >= kAheadLines) {
                __builtin_prefetch(s - kAheadLines * lines.step, 1);
                __builtin_prefetch(s - kAheadLines * lines.step + G - 1, 1);
            }
#pragma GCC unroll 8
            for (int v = 0; v < N; ++v) {
                const F f = __builtin_convertvector(y[v], F);
                std::memcpy(s + v * W, &f, sizeof(F));
            }
        } else {
            for (int g = 0; g < count; ++g)
                s[lines.offset[g]] = float(y[g / W][g % W]);
        }
    }
}

// The group sizes: enough lanes that the divisions of independent lines fill
// the divider while one line's chain waits on its previous step.
constexpr int kBaselineGroup = 8; // four SSE2 vectors
constexpr int kWideGroup = 32;    // eight AVX2 vectors
constexpr int kMaxGroup = 32;

// The pixel sizes a group of packed rows is built for.
template <typename V, int N>
__attribute__((always_inline)) inline void blurGroupOf(const LineGroup& lines, int L, int P,
                                                       const RecursiveCoefficients& k, double* A, double* E)
{
    if (lines.adjacent)
        blurGroup<V, N, true>(lines, L, P, k, A, E);
    else if (lines.rows > 0 && lines.count / lines.rows == 1)
        blurGroup<V, N, false, 1>(lines, L, P, k, A, E);
    else if (lines.rows > 0 && lines.count / lines.rows == 3)
        blurGroup<V, N, false, 3>(lines, L, P, k, A, E);
    else if (lines.rows > 0 && lines.count / lines.rows == 4)
        blurGroup<V, N, false, 4>(lines, L, P, k, A, E);
    else
        blurGroup<V, N, false>(lines, L, P, k, A, E);
}

void blurGroupBaseline(const LineGroup& lines, int L, int P, const RecursiveCoefficients& k, double* A, double* E)
{
    blurGroupOf<Double2, kBaselineGroup / 2>(lines, L, P, k, A, E);
}

// AVX2 without FMA: the target adds wider registers only, so no multiply and
// add can be fused into one rounding.
__attribute__((target("avx2"))) void blurGroupWide(const LineGroup& lines, int L, int P, const RecursiveCoefficients& k,
                                                   double* A, double* E)
{
    blurGroupOf<Double4, kWideGroup / 4>(lines, L, P, k, A, E);
}

// The same 32 lanes in four AVX-512 vectors: the state of the group's lines
// then fits the 32 registers, where eight AVX2 vectors spill to the stack at
// every step. No fused multiply-add here either: the build's ISO mode keeps
// every multiply and add rounded on its own.
__attribute__((target("avx512f"))) void blurGroupWidest(const LineGroup& lines, int L, int P,
                                                        const RecursiveCoefficients& k, double* A, double* E)
{
    blurGroupOf<Double8, kWideGroup / 8>(lines, L, P, k, A, E);
}

// Edge extension longer than this changes nothing visible (the recursion has
// long forgotten the edge) but would cost memory for absurd sigmas.
constexpr int kMaxExtension = 1 << 16;

// The line buffers of the recursive blur, kept by each thread from one group
// and one call to the next: the blur writes every value before it reads it,
// and clearing a few hundred kilobytes for every run of groups would cost
// more than some runs take.
double* lineScratch(int which, size_t count)
{
    thread_local std::vector<double> buffers[2];
    std::vector<double>& buffer = buffers[which];
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer.data();
}

// copyFloatPixels over `rect`, its rows shared through `pieces`.
void copyPixels(PieceRunner& pieces, VxImageBuffer& destination, const VxImageBuffer& source, const IntRect& rect)
{
    forEachRowBand(pieces, rect, 1, [&](const IntRect& band) { copyFloatPixels(destination, source, band); });
}

// Whether the row pass takes whole packed pixels of this image: those of 1,
// 3 or 4 samples, as many rows as fill the group (3 samples leave two of 32
// lanes, or two of 8, idle: the baseline group keeps the sample-by-sample
// walk then).
bool rowsByPixel(const VxImageBuffer& image, bool wide)
{
    const int n = image.format.samplesPerPixel;
    return image.pixelStep == n && (n == 1 || n == 4 || (n == 3 && wide));
}

bool wideGroups(VectorWidth width)
{
    return (width == VectorWidth::Avx2 && lanes::processorHasAvx2()) ||
           (width == VectorWidth::Avx512 && lanes::processorHasAvx512());
}

// In place, or from source (same rectangle and format, only when the row pass
// goes by pixels) into image.
int recursiveGaussian(VxImageBuffer& image, const VxImageBuffer* source, double sigma, VectorWidth width,
                      AbortTester* abortTester, ProgressUpdateSink* sink, double from, double to, PieceRunner& pieces)
{
    const IntRect r = image.rect;
    const int w = r.width();
    const int h = r.height();
    if (w <= 3 || h <= 3)
        return 0;
    const bool wide = wideGroups(width);
    const int G = wide ? kWideGroup : kBaselineGroup;
    auto blur = !wide                                                         ? blurGroupBaseline
                : width == VectorWidth::Avx512 && lanes::processorHasAvx512() ? blurGroupWidest
                                                                              : blurGroupWide;
    const RecursiveCoefficients k = coefficientsFor(sigma);
    // Bounded in double before the conversion: an infinite sigma has no int.
    const int P = int(std::min(double(kMaxExtension), std::max(10.0, std::floor(6.0 * sigma + 0.5))));
    const size_t aSize = size_t(std::max(w, h)) * size_t(G);
    const size_t eSize = size_t(P) * size_t(G);

    // The samples of a pixel are independent lines like any other, so a group
    // takes whatever lines come next: in the row pass the samples of a few
    // rows, in the column pass neighbouring samples of a row. Runs of groups
    // are shared out whole, so every group holds the lines it holds on one
    // thread; progress is reported only when the calling thread does all.
    const int n = image.format.samplesPerPixel;
    const ptrdiff_t pixelStep = image.pixelStep;
    const ptrdiff_t rowStep = image.rowStep;
    float* origin = image.samplesAt<float>(r.left, r.top);
    const double middle = from + (to - from) / 2.0;
    const long rowLines = long(h) * n;
    const int groupRows = G / n;
    const bool byRows = rowsByPixel(image, wide);
    const VxImageBuffer& input = source ? *source : image;
    const float* inputOrigin = input.samplesAt<float>(r.left, r.top);
    ProgressUpdateSink* report = pieces.threads() <= 1 ? sink : nullptr;
    auto check = [&](double fraction) {
        if (report)
            report->update(fraction);
        if (abortTester && abortTester->isAborted())
            throw RenderAbortException();
    };
    if (byRows) {
        forEachRun(pieces, h, groupRows, [&](long first, long end) {
            double* A = lineScratch(0, aSize);
            double* E = lineScratch(1, eSize);
            ptrdiff_t offset[kMaxGroup];
            for (long y = first; y < end; y += groupRows) {
                check(from + (middle - from) * double(y * n) / double(rowLines));
                const int rows = int(std::min<long>(groupRows, end - y));
                LineGroup group{origin + y * rowStep,
                                offset,
                                pixelStep,
                                rows * n,
                                false,
                                rows,
                                rowStep,
                                inputOrigin + y * input.rowStep,
                                input.rowStep};
                blur(group, w, P, k, A, E);
            }
        });
    } else {
        forEachRun(pieces, rowLines, G, [&](long first, long end) {
            double* A = lineScratch(0, aSize);
            double* E = lineScratch(1, eSize);
            ptrdiff_t offset[kMaxGroup];
            for (long t = first; t < end; t += G) {
                check(from + (middle - from) * double(t) / double(rowLines));
                const int count = int(std::min<long>(G, end - t));
                for (int g = 0; g < count; ++g)
                    offset[g] = ptrdiff_t((t + g) / n) * rowStep + ptrdiff_t((t + g) % n);
                blur(LineGroup{origin, offset, pixelStep, count, false}, w, P, k, A, E);
            }
        });
    }
    if (report)
        report->update(middle);
    const long columnLines = long(w) * n;
    forEachRun(pieces, columnLines, G, [&](long first, long end) {
        double* A = lineScratch(0, aSize);
        double* E = lineScratch(1, eSize);
        ptrdiff_t offset[kMaxGroup];
        for (long t = first; t < end; t += G) {
            check(middle + (to - middle) * double(t) / double(columnLines));
            const int count = int(std::min<long>(G, end - t));
            for (int g = 0; g < count; ++g)
                offset[g] = ptrdiff_t((t + g) / n) * pixelStep + ptrdiff_t((t + g) % n);
            const bool adjacent = count == G && pixelStep == n;
            blur(LineGroup{adjacent ? origin + t : origin, offset, rowStep, count, adjacent}, h, P, k, A, E);
        }
    });
    return 0;
}

inline int mirrorAxis(int x, int lo, int hi)
{
    const int n = hi - lo;
    const int period = 2 * n - 1;
    int t = (x - lo) % period;
    if (t < 0)
        t += period;
    int m = lo + t;
    if (m >= hi)
        m = 2 * hi - m - 2;
    return m;
}

// The luminance of a pixel by colour model; idx[i] is the sample of colour i.
template <int Model>
inline float luminanceOf(const float* p, const int* idx)
{
    if (Model == PixelFormat::ModelRGB)
        return 0.299f * p[idx[0]] + 0.587f * p[idx[1]] + 0.114f * p[idx[2]];
    if (Model == 1)
        return p[idx[2]];
    if (Model == 2)
        return (0.299f * p[idx[0]] + 0.587f * p[idx[1]] + 0.114f * p[idx[2]]) * p[idx[3]];
    if (Model == 3 || Model == PixelFormat::ModelGray || Model == 500)
        return p[idx[0]];
    return 0.0f;
}

// Which colour samples the luminance ratio multiplies: [first, first + count).
int luminanceSampleCount(const PixelFormat& f, int& first)
{
    first = 0;
    switch (f.colorModel) {
    case PixelFormat::ModelRGB: return 3;
    case 1: first = 2; return 1;
    case 2: return 4;
    case 3: return 1;
    case PixelFormat::ModelGray:
    case 500: return 1;
    default: return 0;
    }
}

inline double thresholdWeight(double d, double threshold)
{
    const double s = std::fabs(d) - threshold;
    if (s < -50.0 / 255.0)
        return 0.0;
    if (s > 50.0 / 255.0)
        return 1.0;
    const double u = (s + 50.0 / 255.0) / (100.0 / 255.0);
    return u * u * (3.0 - 2.0 * u);
}

// The luminance-only sharpening of one row: o the original pixels, b the
// blurred ones; d receives the result (it may be either of them).
template <int Model>
void sharpenLuminanceRow(const float* o, ptrdiff_t oStep, const float* b, ptrdiff_t bStep, float* d, ptrdiff_t dStep,
                         int count, float amount, double threshold, const int* idx, int lumFirst, int lumCount)
{
    for (int x = 0; x < count; ++x, o += oStep, b += bStep, d += dStep) {
        const float N = luminanceOf<Model>(o, idx);
        const float O = luminanceOf<Model>(b, idx);
        const float S = float(N + amount * (N - O));
        const float Np = N + float((S - N) * thresholdWeight(N - O, threshold));
        const float ratio = N > 0.0f ? Np / N : 1.0f;
        for (int i = 0; i < lumCount; ++i) {
            const int k = idx[lumFirst + i];
            d[k] = float(o[k] * ratio);
        }
    }
}

// The luminance ratio of the sharpening for count pixels from their original
// (N) and blurred (O) luminances, four at a time: the float steps in SSE
// lanes, the threshold's double steps in pairs, in the scalar code's order.
void luminanceRatios(const float* Ns, const float* Os, float* ratios, int count, float amount, double threshold)
{
    const __m128 vamount = _mm_set1_ps(amount);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d vthreshold = _mm_set1_pd(threshold);
    const __m128d low = _mm_set1_pd(-50.0 / 255.0);
    const __m128d high = _mm_set1_pd(50.0 / 255.0);
    const __m128d span = _mm_set1_pd(100.0 / 255.0);
    const __m128d three = _mm_set1_pd(3.0);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d oneD = _mm_set1_pd(1.0);
    auto weight = [&](__m128d d) {
        const __m128d s = _mm_sub_pd(_mm_andnot_pd(sign, d), vthreshold);
        const __m128d u = _mm_div_pd(_mm_add_pd(s, high), span);
        const __m128d ramp = _mm_mul_pd(_mm_mul_pd(u, u), _mm_sub_pd(three, _mm_mul_pd(two, u)));
        const __m128d above = _mm_cmpgt_pd(s, high);
        const __m128d upper = _mm_or_pd(_mm_and_pd(above, oneD), _mm_andnot_pd(above, ramp));
        return _mm_andnot_pd(_mm_cmplt_pd(s, low), upper);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 N = _mm_loadu_ps(Ns + i);
        const __m128 d = _mm_sub_ps(N, _mm_loadu_ps(Os + i));
        const __m128 S = _mm_add_ps(N, _mm_mul_ps(vamount, d));
        const __m128 rise = _mm_sub_ps(S, N);
        const __m128d dLow = _mm_cvtps_pd(d);
        const __m128d dHigh = _mm_cvtps_pd(_mm_movehl_ps(d, d));
        const __m128d riseLow = _mm_cvtps_pd(rise);
        const __m128d riseHigh = _mm_cvtps_pd(_mm_movehl_ps(rise, rise));
        const __m128 step = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(riseLow, weight(dLow))),
                                          _mm_cvtpd_ps(_mm_mul_pd(riseHigh, weight(dHigh))));
        const __m128 Np = _mm_add_ps(N, step);
        const __m128 positive = _mm_cmpgt_ps(N, zero);
        const __m128 ratio = _mm_or_ps(_mm_and_ps(positive, _mm_div_ps(Np, N)), _mm_andnot_ps(positive, one));
        _mm_storeu_ps(ratios + i, ratio);
    }
    for (; i < count; ++i) {
        const float N = Ns[i];
        const float O = Os[i];
        const float S = float(N + amount * (N - O));
        const float Np = N + float((S - N) * thresholdWeight(N - O, threshold));
        ratios[i] = N > 0.0f ? Np / N : 1.0f;
    }
}

// The luminance-only sharpening of one row in three sweeps: luminances,
// ratios, scaled samples. scratch holds 3 * count floats.
template <int Model, int Count>
void sharpenLuminanceRowFixed(const float* o, ptrdiff_t oStep, const float* b, ptrdiff_t bStep, float* d,
                              ptrdiff_t dStep, int count, float amount, double threshold, const int* idx, int lumFirst,
                              float* scratch)
{
    float* Ns = scratch;
    float* Os = scratch + count;
    float* ratios = scratch + 2 * ptrdiff_t(count);
    // Packed RGB, four pixels (three vectors of samples) at a time.
    const bool packedRgb = Model == PixelFormat::ModelRGB && Count == 3 && oStep == 3 && bStep == 3 && dStep == 3 &&
                           idx[0] == 0 && idx[1] == 1 && idx[2] == 2;
    int x = 0;
    if (packedRgb) {
        const __m128 kr = _mm_set1_ps(0.299f);
        const __m128 kg = _mm_set1_ps(0.587f);
        const __m128 kb = _mm_set1_ps(0.114f);
        auto luminance = [&](const float* p) {
            // Four pixels' samples (r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3)
            // sorted into one vector per colour.
            const __m128 a = _mm_loadu_ps(p);
            const __m128 b = _mm_loadu_ps(p + 4);
            const __m128 c = _mm_loadu_ps(p + 8);
            const __m128 R = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
            const __m128 G = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                            _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 B = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                            _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
            return _mm_add_ps(_mm_add_ps(_mm_mul_ps(kr, R), _mm_mul_ps(kg, G)), _mm_mul_ps(kb, B));
        };
        for (; x + 4 <= count; x += 4) {
            _mm_storeu_ps(Ns + x, luminance(o + 3 * x));
            _mm_storeu_ps(Os + x, luminance(b + 3 * x));
        }
    }
    for (const float *op = o + x * oStep, *bp = b + x * bStep; x < count; ++x, op += oStep, bp += bStep) {
        Ns[x] = luminanceOf<Model>(op, idx);
        Os[x] = luminanceOf<Model>(bp, idx);
    }
    luminanceRatios(Ns, Os, ratios, count, amount, threshold);
    x = 0;
    if (packedRgb) {
        for (; x + 4 <= count; x += 4) {
            // The ratios of four pixels spread over their twelve samples.
            const __m128 r = _mm_loadu_ps(ratios + x);
            const float* os = o + 3 * x;
            float* ds = d + 3 * x;
            _mm_storeu_ps(ds, _mm_mul_ps(_mm_loadu_ps(os), _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 0, 0))));
            _mm_storeu_ps(ds + 4, _mm_mul_ps(_mm_loadu_ps(os + 4), _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 1, 1))));
            _mm_storeu_ps(ds + 8, _mm_mul_ps(_mm_loadu_ps(os + 8), _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 3, 2))));
        }
        o += x * oStep;
        d += x * dStep;
    }
    for (; x < count; ++x, o += oStep, d += dStep) {
        const float ratio = ratios[x];
        for (int i = 0; i < Count; ++i) {
            const int k = idx[lumFirst + i];
            d[k] = float(o[k] * ratio);
        }
    }
}

typedef void (*LuminanceRow)(const float*, ptrdiff_t, const float*, ptrdiff_t, float*, ptrdiff_t, int, float, double,
                             const int*, int, int, float*);

template <int Model, int Count>
void fixedRow(const float* o, ptrdiff_t oStep, const float* b, ptrdiff_t bStep, float* d, ptrdiff_t dStep, int count,
              float amount, double threshold, const int* idx, int lumFirst, int, float* scratch)
{
    sharpenLuminanceRowFixed<Model, Count>(o, oStep, b, bStep, d, dStep, count, amount, threshold, idx, lumFirst,
                                           scratch);
}

void otherRow(const float* o, ptrdiff_t oStep, const float* b, ptrdiff_t bStep, float* d, ptrdiff_t dStep, int count,
              float amount, double threshold, const int* idx, int lumFirst, int lumCount, float*)
{
    sharpenLuminanceRow<-1>(o, oStep, b, bStep, d, dStep, count, amount, threshold, idx, lumFirst, lumCount);
}

LuminanceRow luminanceRowFor(int model)
{
    switch (model) {
    case PixelFormat::ModelRGB: return fixedRow<PixelFormat::ModelRGB, 3>;
    case 1: return fixedRow<1, 1>;
    case 2: return fixedRow<2, 4>;
    case 3: return fixedRow<3, 1>;
    case PixelFormat::ModelGray: return fixedRow<PixelFormat::ModelGray, 1>;
    case 500: return fixedRow<500, 1>;
    default: return otherRow;
    }
}

// The per-channel sharpening of one row; r receives the result (it may be o
// or b).
void sharpenChannelsRow(const float* o, ptrdiff_t oStep, const float* b, ptrdiff_t bStep, float* r, ptrdiff_t rStep,
                        int count, float amount, double threshold, const int* colour, int channels)
{
    for (int x = 0; x < count; ++x, o += oStep, b += bStep, r += rStep) {
        for (int c = 0; c < channels; ++c) {
            const int idx = colour[c];
            const float oi = o[idx];
            const float d = oi - b[idx];
            r[idx] = oi + float((float(oi + amount * d) - oi) * thresholdWeight(d, threshold));
        }
    }
}

} // namespace

SmallKernel::SmallKernel(double s)
    : sigma(s)
    , exponentFactor(1.0 / (2.0 * s * s))
{
}

IntPoint mirrorIntoRect(const IntPoint& point, const IntRect& rect)
{
    return IntPoint(mirrorAxis(point.x, rect.left, rect.right), mirrorAxis(point.y, rect.top, rect.bottom));
}

int smallGaussianBlur(const SmallKernel& kernel, VxImageBuffer& image, AbortTester* abortTester,
                      ProgressUpdateSink* sink, double from, double to)
{
    const IntRect r = image.rect;
    if (r.isEmpty())
        return 0;
    double w[5][5];
    double sum = 0.0;
    for (int v = 0; v < 5; ++v) {
        for (int j = 0; j < 5; ++j) {
            w[v][j] = std::exp(-double((2 - j) * (2 - j) + (2 - v) * (2 - v)) * kernel.exponentFactor);
            sum += w[v][j];
        }
    }
    for (auto& row : w)
        for (double& x : row)
            x /= sum;

    const IntRect er = r.inflated(2);
    VxImageBuffer extended(image.format, er, 4);
    const int n = image.format.samplesPerPixel;
    for (int y = er.top; y < er.bottom; ++y) {
        float* d = extended.samplesAt<float>(er.left, y);
        const int sy = mirrorAxis(y, r.top, r.bottom);
        for (int x = er.left; x < er.right; ++x, d += extended.pixelStep) {
            const float* s = image.samplesAt<float>(mirrorAxis(x, r.left, r.right), sy);
            std::copy(s, s + n, d);
        }
    }

    const bool alpha = image.format.hasAlpha;
    const int alphaIndex = image.format.alphaIndex();
    const double total = double(r.area());
    const ptrdiff_t eRow = extended.rowStep;
    const ptrdiff_t ePix = extended.pixelStep;
    for (int x = r.left; x < r.right; ++x) {
        if (abortTester && abortTester->isAborted())
            return 1;
        for (int y = r.top; y < r.bottom; ++y) {
            const float* centre = extended.samplesAt<float>(x, y);
            if (alpha && centre[alphaIndex] == 0.0f)
                continue;
            float* out = image.samplesAt<float>(x, y);
            const float* topLeft = centre - 2 * eRow - 2 * ePix;
            for (int s = 0; s < n; ++s) {
                double acc = 0.0;
                for (int i = 0; i < 5; ++i) {
                    const float* row = topLeft + i * eRow + s;
                    for (int j = 0; j < 5; ++j)
                        acc += double(row[j * ePix]) * w[i][j];
                }
                out[s] = float(acc);
            }
            if (alpha)
                out[alphaIndex] = centre[alphaIndex];
        }
        if (sink)
            sink->update(from + (to - from) * (double(x - r.left + 1) * r.height()) / total);
    }
    return 0;
}

bool runsAvx2(VectorWidth width)
{
    return width != VectorWidth::Sse2 && lanes::processorHasAvx2();
}

VectorWidth widestVectorWidth()
{
    if (lanes::processorHasAvx512())
        return VectorWidth::Avx512;
    return lanes::processorHasAvx2() ? VectorWidth::Avx2 : VectorWidth::Sse2;
}

int gaussianBlur(VxImageBuffer& image, double sigma, AbortTester* abortTester, ProgressUpdateSink* sink, double from,
                 double to, PieceRunner& pieces)
{
    return gaussianBlur(image, sigma, widestVectorWidth(), abortTester, sink, from, to, pieces);
}

int gaussianBlur(VxImageBuffer& image, double sigma, VectorWidth width, AbortTester* abortTester,
                 ProgressUpdateSink* sink, double from, double to, PieceRunner& pieces)
{
    if (!(sigma >= 0.01) || image.bytesPerSample != 4)
        return 0;
    if (sigma < 0.5)
        return smallGaussianBlur(SmallKernel(sigma), image, abortTester, sink, from, to);
    return recursiveGaussian(image, nullptr, sigma, width, abortTester, sink, from, to, pieces);
}

int gaussianBlur(const VxImageBuffer& source, VxImageBuffer& destination, double sigma, AbortTester* abortTester,
                 ProgressUpdateSink* sink, double from, double to, PieceRunner& pieces)
{
    const VectorWidth width = widestVectorWidth();
    const IntRect& r = destination.rect;
    // The recursive row pass reads the source itself; every other way blurs
    // a copy in place.
    const bool direct = sigma >= 0.5 && destination.bytesPerSample == 4 && source.bytesPerSample == 4 &&
                        source.rect == r && source.format.samplesPerPixel == destination.format.samplesPerPixel &&
                        r.width() > 3 && r.height() > 3 && rowsByPixel(destination, wideGroups(width)) &&
                        rowsByPixel(source, wideGroups(width));
    if (!direct) {
        copyPixels(pieces, destination, source, r);
        return gaussianBlur(destination, sigma, width, abortTester, sink, from, to, pieces);
    }
    return recursiveGaussian(destination, &source, sigma, width, abortTester, sink, from, to, pieces);
}

double softThreshold(double d, double threshold)
{
    return thresholdWeight(d, threshold);
}

namespace {

// The sharpening sweep over rect: original o, blurred b, the result written
// into out (o or b).
void sharpenRows(const VxImageBuffer& original, const VxImageBuffer& blurred, VxImageBuffer& out, const IntRect& rect,
                 float amount, float threshold, bool luminanceOnly, ProgressUpdateSink* sink, double from, double to,
                 PieceRunner& pieces)
{
    const IntRect r = rect.intersected(out.rect).intersected(original.rect).intersected(blurred.rect);
    if (r.isEmpty())
        return;
    const PixelFormat& f = out.format;
    const int channels = std::min(f.channels, 8);
    int lumFirst = 0;
    const int lumCount = luminanceSampleCount(f, lumFirst);
    // Every colour index the luminance may read, whatever the channel count.
    int colour[8];
    for (int c = 0; c < 8; ++c)
        colour[c] = f.colorIndex(c);
    const LuminanceRow luminanceRow = luminanceRowFor(f.colorModel);
    const double threshold_d = threshold;
    const double total = double(r.area());
    ProgressUpdateSink* report = pieces.threads() <= 1 ? sink : nullptr;
    forEachRowBand(pieces, r, 1, [&](const IntRect& band) {
        std::vector<float> scratch(luminanceOnly ? 3 * static_cast<size_t>(r.width()) : 0);
        for (int y = band.top; y < band.bottom; ++y) {
            const float* o = original.samplesAt<float>(r.left, y);
            const float* b = blurred.samplesAt<float>(r.left, y);
            float* d = out.samplesAt<float>(r.left, y);
            if (luminanceOnly)
                luminanceRow(o, original.pixelStep, b, blurred.pixelStep, d, out.pixelStep, r.width(), amount,
                             threshold_d, colour, lumFirst, lumCount, scratch.data());
            else
                sharpenChannelsRow(o, original.pixelStep, b, blurred.pixelStep, d, out.pixelStep, r.width(), amount,
                                   threshold_d, colour, channels);
            if (report)
                report->update(from + (to - from) * (double(y - r.top + 1) * r.width()) / total);
        }
    });
}

} // namespace

int unsharpMask(const VxImageBuffer& input, VxImageBuffer& image, const IntRect& rect, double sigma, float amount,
                float threshold, bool luminanceOnly, AbortTester* abortTester, ProgressUpdateSink* sink, double from,
                double to, PieceRunner& pieces)
{
    const double m = from + (to - from) / 2.0;
    const int result = gaussianBlur(image, sigma, abortTester, sink, from, m, pieces);
    if (result != 0)
        return result;
    sharpenRows(input, image, image, rect, amount, threshold, luminanceOnly, sink, m, to, pieces);
    return 0;
}

int unsharpMaskOver(VxImageBuffer& image, VxImageBuffer& scratch, double sigma, float amount, float threshold,
                    bool luminanceOnly, AbortTester* abortTester, ProgressUpdateSink* sink, double from, double to,
                    PieceRunner& pieces)
{
    // The result is the blurred image with the sharpened samples written in;
    // written over the original instead, it is the same only when the
    // sharpening writes every sample of a pixel.
    const PixelFormat& f = image.format;
    int lumFirst = 0;
    const int lumCount = luminanceSampleCount(f, lumFirst);
    const bool everySample =
        luminanceOnly ? lumFirst == 0 && lumCount == f.samplesPerPixel : std::min(f.channels, 8) == f.samplesPerPixel;
    if (!everySample || scratch.rect != image.rect) {
        copyPixels(pieces, scratch, image, image.rect);
        return unsharpMask(scratch, image, image.rect, sigma, amount, threshold, luminanceOnly, abortTester, sink, from,
                           to, pieces);
    }
    const double m = from + (to - from) / 2.0;
    const int result = gaussianBlur(image, scratch, sigma, abortTester, sink, from, m, pieces);
    if (result != 0)
        return result;
    sharpenRows(image, scratch, image, image.rect, amount, threshold, luminanceOnly, sink, m, to, pieces);
    return 0;
}

} // namespace separable
