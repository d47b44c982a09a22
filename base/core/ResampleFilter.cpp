/*
 * Scales images with separable filters or nearest-pixel lookup, for 8-bit and 16-bit samples.
 * Every kernel builds a ResampleMapping from the two rectangles, then works out source positions
 * for the destination's columns and rows before it writes pixels. The table kernels take weights
 * by distance from a prebuilt table and filter source rows on demand into a small ring, while the
 * Lanczos kernel filters the whole source horizontally into a float buffer and then runs the
 * vertical pass. Both keep floats between the passes and round only in clampSample, so overshoot
 * from negative weights is not clipped halfway. The kernels expect nonzero rectangle extents,
 * nonempty buffers and packed pixels, which resampleImage checks first.
 */
#include "base/core/ResampleFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/core/RegionCopy.h"

namespace {
constexpr double kPi = 3.141592654;
constexpr int kTableLast = kDistanceTableSize - 1;

// Weights of an N-tap table kernel for one destination column or row.
template <int N>
struct TableTaps
{
    int index[N]; // mirrored, relative to the source buffer's edge
    float weight[N];
};

template <int N>
void tableTaps(float pos, int origin, int last, float range, const std::vector<float>& table, TableTaps<N>& out)
{
    constexpr int before = N / 2 - 1;
    const int b = int(pos); // toward zero
    float sum = 0.0f;
    int nearest = 0;
    float nearestDistance = 0.0f;
    for (int k = 0; k < N; ++k) {
        const int tap = b - before + k;
        const float d = std::fabs(pos - float(tap));
        const int entry = std::min(int(d / range * float(kTableLast)), kTableLast);
        out.weight[k] = table[size_t(entry)];
        out.index[k] = mirrorIndex(tap - origin, last);
        sum += out.weight[k];
        if (k == 0 || d < nearestDistance) {
            nearest = k;
            nearestDistance = d;
        }
    }
    // Dividing by the sum keeps flat areas flat and cancels any constant factor in the table. A
    // sum of zero or infinity cannot be divided by, so the nearest tap then takes the full weight.
    if (sum != 0.0f && std::isfinite(sum)) {
        for (int k = 0; k < N; ++k)
            out.weight[k] /= sum;
    } else {
        for (int k = 0; k < N; ++k)
            out.weight[k] = k == nearest ? 1.0f : 0.0f;
    }
}

// Runs the horizontal pass row by row into floats and combines N such rows for each destination
// row. range is the distance in pixels that the table spans and must match the way the table was
// built. Every sample of a pixel, alpha included, gets the same weights.
template <typename T, int N>
void resampleTableN(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect,
                    const std::vector<float>& sharedTable, float range)
{
    constexpr int before = N / 2 - 1;
    const std::vector<float> table(sharedTable);
    const ResampleMapping map(sourceRect, destRect);
    const IntRect& sb = source.rect;
    const IntRect& db = dest.rect;
    const int dw = db.width();
    const int dh = db.height();
    const int ps = source.pixelStep;
    const int rowValues = dw * ps;

    std::vector<TableTaps<N>> columns(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i)
        tableTaps<N>(map.sourceX(db.left + i), sb.left, sb.width() - 1, range, table, columns[size_t(i)]);
    std::vector<TableTaps<N>> rows(static_cast<size_t>(dh));
    // Holds the first tap row before mirroring. Unlike the mirrored indices it shows how far the
    // tap set moved between destination rows, and it must be derived from y exactly as tableTaps
    // derives its own first tap.
    std::vector<int> firstRow(static_cast<size_t>(dh));
    for (int j = 0; j < dh; ++j) {
        const float y = map.sourceY(db.top + j);
        tableTaps<N>(y, sb.top, sb.height() - 1, range, table, rows[size_t(j)]);
        firstRow[size_t(j)] = int(y) - before;
    }
    // The ring keeps N horizontally filtered source rows so that consecutive
    // destination rows sharing taps filter each source row once.
    std::vector<float> ringStorage(static_cast<size_t>(N) * size_t(rowValues));
    float* ring[N];
    for (int k = 0; k < N; ++k)
        ring[k] = ringStorage.data() + size_t(k) * size_t(rowValues);

    // Filters one source row, given by its mirrored index counted from the top of the buffer, into
    // dw * ps floats.
    auto filterRow = [&](float* out, int sourceRowTap) {
        // sourceRowTap is the destination row's tap slot; rows use their
        // own mirrored index from the vertical taps.
        const T* src = source.samples() + std::ptrdiff_t(sourceRowTap) * source.rowStep;
        for (int i = 0; i < dw; ++i) {
            const TableTaps<N>& c = columns[size_t(i)];
            for (int s = 0; s < ps; ++s) {
                float v = 0.0f;
                for (int k = 0; k < N; ++k)
                    v += c.weight[k] * float(src[std::ptrdiff_t(c.index[k]) * ps + s]);
                out[i * ps + s] = v;
            }
        }
    };

    bool ringEmpty = true;
    int ringFirst = 0;
    for (int j = 0; j < dh; ++j) {
        const int g = firstRow[size_t(j)];
        const TableTaps<N>& r = rows[size_t(j)];
        // Refills the whole ring on the first row, when the mapping runs backwards, or when the
        // new tap set shares no row with the old one. If g is unchanged, neither branch runs and
        // the ring is used as it stands.
        if (ringEmpty || g < ringFirst || g - ringFirst >= N) {
            for (int k = 0; k < N; ++k)
                filterRow(ring[k], r.index[k]);
            ringEmpty = false;
        } else if (g > ringFirst) {
            // Turns the row pointers instead of copying rows. With N = 4 and a move from 5 to 7, n
            // is 2: slots 2 and 3 become 0 and 1, and only the last two slots are filtered again.
            // The kept rows stay valid because mirroring depends on the tap row alone.
            const int n = g - ringFirst;
            float* turned[N];
            for (int k = 0; k < N; ++k)
                turned[k] = ring[(k + n) % N];
            std::copy(turned, turned + N, ring);
            for (int k = N - n; k < N; ++k)
                filterRow(ring[k], r.index[k]);
        }
        ringFirst = g;
        T* out = dest.pixelPtr(db.left, db.top + j);
        for (int v = 0; v < rowValues; ++v) {
            float acc = 0.0f;
            for (int k = 0; k < N; ++k)
                acc += r.weight[k] * ring[k][v];
            out[v] = clampSample<T>(acc);
        }
    }
}

// The window of a Lanczos tap set for one direction.
void lanczosWeights1D(int count, int destStart, float scale, float dstCentre, float srcCentre, int edgeLo, int edgeHi,
                      int taps, const float* table, SingleChannelImage<float>& weights, std::vector<int>& first)
{
    const int size = edgeHi - edgeLo;
    const int window = weights.width();
    const int radius = taps / 2;
    first.assign(size_t(count), edgeLo);
    for (int n = 0; n < count; ++n) {
        const float x = (float(destStart + n) - dstCentre) * scale + srcCentre;
        const int o = int(std::ceil(x - float(radius)));
        // Keeps the window inside the source bounds even where the taps stick out. For bounds 0 to
        // 10, a window of 4 and x = 0.25, the taps are -1 to 2 but the window starts at 0.
        const int w0 = std::max(edgeLo, std::min(o, edgeHi - window));
        first[size_t(n)] = w0;
        float* w = weights.pixelPtr(0, weights.rect.top + n);
        std::fill(w, w + window, 0.0f);
        for (int j = o; j < o + taps; ++j) {
            const float u = std::fabs(x - float(j));
            if (!(u < float(radius)))
                continue;
            // Stretches the whole table over radius pixels, whatever the tap count. With radius 2,
            // u = 1 reads entry 4096, halfway through the table, so a larger tap count widens the
            // kernel.
            const int entry = int(std::floor(u * float(kLanczosTableSize - 1) / float(radius) + 0.5f));
            const float wt = table[std::min(entry, kLanczosTableSize - 1)];
            const int column = j < edgeLo ? 2 * edgeLo - j : j; // mirrored about the first pixel
            if (column >= edgeHi)
                continue; // past the last pixel: dropped
            const int slot = column - w0;
            if (slot < 0 || slot >= window)
                continue;
            // Adds rather than assigns, because a mirrored tap can share its slot with a direct
            // one: with edgeLo 0, tap -1 lands on column 1, which tap 1 also feeds.
            w[slot] += wt;
        }
        float sum = 0.0f;
        for (int k = 0; k < window; ++k)
            sum += w[k];
        if (sum != 0.0f && std::isfinite(sum)) {
            for (int k = 0; k < window; ++k)
                w[k] /= sum;
        } else {
            // Too small a source for the window (or none at all): nearest pixel.
            std::fill(w, w + window, 0.0f);
            // Rounds x half up and holds it inside the window, so the single weight always has a
            // valid slot. A tap count of 0 ends here as well, since no tap was added.
            const int c = std::max(w0, std::min(int(std::floor(x + 0.5f)), w0 + window - 1));
            w[c - w0] = 1.0f;
        }
        (void)size;
    }
}

// Four floats handled as one by the compiler's vector extension (SSE on
// x86-64, NEON on ARM); each lane sums in the same order as scalar code.
typedef float Float4 __attribute__((vector_size(16)));

// memcpy lets p have any float alignment; a window may start at any pixel, so 16-byte alignment
// cannot be assumed.
inline Float4 load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof(v));
}

// Samples to floats, eight at a time.
template <typename T>
void samplesToFloat(const T* src, float* dst, size_t n)
{
    typedef T Samples8 __attribute__((vector_size(8 * sizeof(T))));
    typedef float Float8 __attribute__((vector_size(32)));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Samples8 v;
        std::memcpy(&v, src + i, sizeof(v));
        const Float8 f = __builtin_convertvector(v, Float8);
        std::memcpy(dst + i, &f, sizeof(f));
    }
    for (; i < n; ++i)
        dst[i] = float(src[i]);
}

// Horizontal Lanczos pass of one source row, converted to float first. The
// row carries one spare float at its end so that a 3-sample pixel can be
// loaded as four lanes.
template <int SPP>
void lanczosRow(const float* src, float* out, int dw, int spp, int ps, const int* offsets, const float* weights,
                int window)
{
    // All channels of a pixel are summed at once in four lanes. With three samples the fourth lane
    // picks up the next pixel's first sample, or the spare float after the last pixel, and is
    // dropped on output. Weight rows are read window floats apart, so they must lie back to back.
    if (SPP == 3 || SPP == 4) {
        for (int i = 0; i < dw; ++i) {
            const float* p = src + offsets[i];
            const float* w = weights + std::ptrdiff_t(i) * window;
            Float4 acc = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int k = 0; k < window; ++k)
                acc += load4(p + std::ptrdiff_t(k) * ps) * w[k];
            float lanes[4];
            store4(lanes, acc);
            for (int s = 0; s < SPP; ++s)
                out[std::ptrdiff_t(i) * SPP + s] = lanes[s];
        }
        return;
    }
    // SPP 0 stands for a sample count known only at run time, taken from spp.
    const int channels = SPP > 0 ? SPP : spp;
    for (int i = 0; i < dw; ++i) {
        const float* p = src + offsets[i];
        const float* w = weights + std::ptrdiff_t(i) * window;
        for (int s = 0; s < channels; ++s) {
            float v = 0.0f;
            for (int k = 0; k < window; ++k)
                v += p[std::ptrdiff_t(k) * ps + s] * w[k];
            out[std::ptrdiff_t(i) * channels + s] = v;
        }
    }
}

// Vertical Lanczos pass of one destination row: eight values at a time.
template <typename T>
void lanczosColumn(const float* intermediate, size_t rowValues, int first, const float* w, int window, T* out)
{
    // first counts rows from the top of the intermediate buffer, and the window must end within
    // it. The last rowValues % 8 values go through the scalar loop below, with the taps in the
    // same order.
    size_t v = 0;
    for (; v + 8 <= rowValues; v += 8) {
        Float4 a0 = {0.0f, 0.0f, 0.0f, 0.0f};
        Float4 a1 = a0;
        for (int k = 0; k < window; ++k) {
            const float* row = intermediate + size_t(first + k) * rowValues + v;
            a0 += load4(row) * w[k];
            a1 += load4(row + 4) * w[k];
        }
        float lanes[8];
        store4(lanes, a0);
        store4(lanes + 4, a1);
        for (int j = 0; j < 8; ++j)
            out[v + size_t(j)] = clampSample<T>(lanes[j]);
    }
    for (; v < rowValues; ++v) {
        float acc = 0.0f;
        for (int k = 0; k < window; ++k)
            acc += w[k] * intermediate[size_t(first + k) * rowValues + v];
        out[v] = clampSample<T>(acc);
    }
}

} // namespace

// Pixel centres sit on whole numbers, hence the minus one in the centre terms. Scaling 8 columns
// to 4, both from 0, gives sx = 2, dstCX = 1.5 and srcCX = 3.5, so destination columns 0 to 3 map
// to 0.5, 2.5, 4.5 and 6.5. Opposite signs of the two extents make the scale negative, which
// mirrors the image. Destination extents must not be zero, as they are divisors.
ResampleMapping::ResampleMapping(const IntRect& sourceRect, const IntRect& destRect)
{
    const float srcW = float(sourceRect.width());
    const float srcH = float(sourceRect.height());
    const float dstW = float(destRect.width());
    const float dstH = float(destRect.height());
    sx = srcW / dstW;
    sy = srcH / dstH;
    dstCX = float(destRect.left) + (dstW - 1.0f) * 0.5f;
    dstCY = float(destRect.top) + (dstH - 1.0f) * 0.5f;
    srcCX = float(sourceRect.left) + (srcW - 1.0f) * 0.5f;
    srcCY = float(sourceRect.top) + (srcH - 1.0f) * 0.5f;
}

int mirrorIndex(int i, int last)
{
    // With last = 9, index -2 gives 2 and 11 gives 7, while 25 reflects to -7 and is clamped to 0.
    // A one-pixel extent has nothing to reflect and yields 0.
    if (last <= 0)
        return 0;
    if (i < 0)
        i = -i;
    else if (i > last)
        i = 2 * last - i;
    return std::max(0, std::min(i, last));
}

float resampleWidening(const IntRect& sourceRect, const IntRect& destRect)
{
    // The inner maxima keep the divisor at 1 or more for one-pixel and inverted rectangles.
    // Reducing 101 x 101 to 51 x 51 gives a ratio of 2 and a widening of 1.8. One value serves
    // both directions, since they share a table, and the upper limit of 2 keeps the triangle
    // within its table and its 4 taps.
    const float rx = float(std::max(sourceRect.width() - 1, 1)) / float(std::max(destRect.width() - 1, 1));
    const float ry = float(std::max(sourceRect.height() - 1, 1)) / float(std::max(destRect.height() - 1, 1));
    return std::max(1.0f, std::min(0.9f * std::max(rx, ry), 2.0f));
}

std::vector<float> makeTriangleTable(float s)
{
    std::vector<float> table(static_cast<size_t>(kDistanceTableSize));
    for (int j = 0; j < kDistanceTableSize; ++j) {
        // d runs from 0 to 2 pixels. The weight falls linearly from 1/s to 0 at d = s and stays 0
        // after that: s = 1.8 gives about 0.556 at the centre and 0.278 at d = 0.9.
        const double d = double(j) * 2.0 / double(kTableLast);
        table[size_t(j)] = float((1.0 - std::min(d, double(s)) / s) / s);
    }
    return table;
}

std::vector<float> makeCubicTable()
{
    std::vector<float> table(static_cast<size_t>(kDistanceTableSize));
    for (int j = 0; j < kDistanceTableSize; ++j) {
        // These are the Catmull-Rom polynomials. Both pieces reach 0 at d = 1, so they join
        // without a step, and the outer one is negative in between, for example -0.0625 at d =
        // 1.5. Results can therefore overshoot the sample range, which clampSample catches.
        const double d = double(j) * 2.0 / double(kTableLast);
        double v = 0.0;
        if (d <= 1.0)
            v = 1.5 * d * d * d - 2.5 * d * d + 1.0;
        else if (d <= 2.0)
            v = -0.5 * d * d * d + 2.5 * d * d - 4.0 * d + 2.0;
        table[size_t(j)] = float(v);
    }
    return table;
}

std::vector<float> makeLanczos2LobeTable(float s)
{
    std::vector<float> table(static_cast<size_t>(kDistanceTableSize));
    for (int j = 0; j < kDistanceTableSize; ++j) {
        const double d = double(j) * 4.0 / double(kTableLast);
        // Capping t at 1 ends the curve at d = s, where it has dropped to about 0, so only taps
        // nearer than s carry real weight although the table spans 4 pixels. At t = 0.5 the curve
        // is about 0.573 before the 1/s factor. The test for t = 0 avoids dividing zero by zero.
        const double t = std::min(d, double(s)) / s;
        const double v = t == 0.0 ? 1.0 : 2.0 * std::sin(kPi * t) * std::sin(kPi * t / 2.0) / ((kPi * t) * (kPi * t));
        table[size_t(j)] = float(v * (1.0 / s));
    }
    return table;
}

std::shared_ptr<float> makeLanczosTable(int a)
{
    // The array form of new needs the matching array deleter, which a plain shared_ptr<float>
    // would not use.
    std::shared_ptr<float> table(new float[kLanczosTableSize], std::default_delete<float[]>());
    float* t = table.get();
    t[0] = 1.0f;
    const double piSquared = kPi * kPi;
    for (int k = 1; k < kLanczosTableSize - 1; ++k) {
        const double x = double(float(double(k) * a / double(kLanczosTableSize - 1)));
        t[k] = float(a * std::sin(kPi * x) * std::sin(kPi * x / a) / (piSquared * x * x));
    }
    // The end points are set directly: the formula would divide by zero at the start, and the end
    // must be exactly 0 for distances that round up to it.
    t[kLanczosTableSize - 1] = 0.0f;
    return table;
}

int lanczosTapCount(int a, float ratio, int size)
{
    // Enlarging returns 4 even if size is smaller; resampleLanczos limits the window separately.
    if (ratio < 1.0f)
        return 4;
    // For a = 3 a ratio of 2.6 gives 10.4, rounded up to 11 and then to 12, since the weights are
    // built around a radius of half the count. If size is only 7 the result is 6.
    int n = int(std::ceil(float(2 * a - 2) * ratio));
    if (n % 2 != 0)
        ++n;
    if (n <= size)
        return n;
    return size > 0 ? size - size % 2 : 0;
}

void computeLanczosWeights(const IntRect& destBounds, const IntRect& sourceBounds, int tapsX, int tapsY,
                           const float* table, const ResampleMapping& m, SingleChannelImage<float>& horizontal,
                           SingleChannelImage<float>& vertical, std::vector<int>& firstColumn,
                           std::vector<int>& firstRow)
{
    lanczosWeights1D(destBounds.width(), destBounds.left, m.sx, m.dstCX, m.srcCX, sourceBounds.left, sourceBounds.right,
                     tapsX, table, horizontal, firstColumn);
    lanczosWeights1D(destBounds.height(), destBounds.top, m.sy, m.dstCY, m.srcCY, sourceBounds.top, sourceBounds.bottom,
                     tapsY, table, vertical, firstRow);
}

// Rounds each mapped position half up and copies that pixel's bytes unchanged. In an 8 to 4
// reduction the positions 0.5, 2.5, 4.5 and 6.5 pick source columns 1, 3, 5 and 7.
template <typename T>
void resampleNearest(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect)
{
    const ResampleMapping map(sourceRect, destRect);
    const IntRect& db = dest.rect;
    std::vector<float> xs(static_cast<size_t>(db.width()));
    std::vector<float> ys(static_cast<size_t>(db.height()));
    for (int i = 0; i < db.width(); ++i)
        xs[size_t(i)] = map.sourceX(db.left + i);
    for (int j = 0; j < db.height(); ++j)
        ys[size_t(j)] = map.sourceY(db.top + j);
    // Limits reads to the part of the buffer inside sourceRect, so destination pixels beyond
    // destRect repeat its edge instead of pulling in neighbouring content.
    IntRect clampRect = source.rect.intersected(sourceRect);
    if (clampRect.isEmpty())
        clampRect = source.rect; // the rectangle lies outside the buffer: stay in the buffer
    const size_t bytes = size_t(dest.pixelBytes);
    for (int j = 0; j < db.height(); ++j) {
        const int py = int(std::floor(ys[size_t(j)] + 0.5f));
        unsigned char* out = dest.pixelAddress(db.left, db.top + j);
        for (int i = 0; i < db.width(); ++i) {
            const IntPoint p = clampRect.clampPoint(IntPoint(int(std::floor(xs[size_t(i)] + 0.5f)), py));
            std::memcpy(out, source.pixelAddress(p.x, p.y), bytes);
            out += dest.pixelBytes;
        }
    }
}

template <typename T>
void resampleNearestFast(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect)
{
    if (source.rect == dest.rect) {
        copyPixels(dest, source);
        return;
    }
    const ResampleMapping map(sourceRect, destRect);
    const IntRect& sb = source.rect;
    const IntRect& db = dest.rect;
    std::vector<std::ptrdiff_t> columnOffset(static_cast<size_t>(db.width()));
    std::vector<std::ptrdiff_t> rowOffset(static_cast<size_t>(db.height()));
    for (int i = 0; i < db.width(); ++i) {
        // Clamps to the whole buffer rather than to sourceRect, unlike resampleNearest. The
        // offsets count samples, not bytes, as they are added to a T pointer.
        const int c = std::max(0, std::min(int(std::floor(map.sourceX(db.left + i) + 0.5f)) - sb.left, sb.width() - 1));
        columnOffset[size_t(i)] = std::ptrdiff_t(c) * source.pixelStep;
    }
    for (int j = 0; j < db.height(); ++j) {
        const int r = std::max(0, std::min(int(std::floor(map.sourceY(db.top + j) + 0.5f)) - sb.top, sb.height() - 1));
        rowOffset[size_t(j)] = std::ptrdiff_t(r) * source.rowStep;
    }
    const int spp = dest.pixelStep;
    const T* src = source.samples();
    for (int j = 0; j < db.height(); ++j) {
        T* out = dest.pixelPtr(db.left, db.top + j);
        const T* row = src + rowOffset[size_t(j)];
        for (int i = 0; i < db.width(); ++i) {
            const T* p = row + columnOffset[size_t(i)];
            for (int s = 0; s < spp; ++s)
                out[s] = p[s];
            out += spp;
        }
    }
}

// The range of 2 pixels must agree with the span of the triangle and cubic tables; another value
// would read weights for the wrong distances.
template <typename T>
void resampleTable4(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect,
                    const std::vector<float>& table)
{
    resampleTableN<T, 4>(dest, source, sourceRect, destRect, table, 2.0f);
}

// Takes the Lanczos lobe tables, which span 4 pixels to match the 8 taps.
template <typename T>
void resampleTable8(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect,
                    const std::vector<float>& table)
{
    resampleTableN<T, 8>(dest, source, sourceRect, destRect, table, 4.0f);
}

template <typename T>
void resampleLanczos(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect)
{
    const ResampleMapping map(sourceRect, destRect);
    const IntRect& sb = source.rect;
    const IntRect& db = dest.rect;
    const int sw = sb.width();
    const int sh = sb.height();
    const int dw = db.width();
    const int dh = db.height();
    const int spp = source.format.samplesPerPixel;
    const int ps = source.pixelStep;

    // A reduction from 100 columns to 40 has sx = 2.5 and gets 10 taps. The tap count sets the
    // kernel's radius, while the window below sets how many weights are stored and read, so the
    // two may differ on small sources.
    const int tapsX = lanczosTapCount(kLanczosOrder, map.sx, sw);
    const int tapsY = lanczosTapCount(kLanczosOrder, map.sy, sh);
    // A window never reaches past the source buffer, however small it is.
    const int windowX = std::max(1, std::min(tapsX, sw));
    const int windowY = std::max(1, std::min(tapsY, sh));

    // Everything is allocated before the destination is touched.
    const std::shared_ptr<float> table = makeLanczosTable(kLanczosOrder);
    SingleChannelImage<float> horizontal(IntRect(0, 0, windowX, dw));
    SingleChannelImage<float> vertical(IntRect(0, 0, windowY, dh));
    std::vector<int> firstColumn;
    std::vector<int> firstRow;
    computeLanczosWeights(db, sb, tapsX, tapsY, table.get(), map, horizontal, vertical, firstColumn, firstRow);

    // Offsets are relative to the converted row, which starts at the buffer's left edge, hence the
    // subtraction of sb.left.
    std::vector<int> offsets(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i)
        offsets[size_t(i)] = (firstColumn[size_t(i)] - sb.left) * ps;
    const size_t rowValues = size_t(dw) * size_t(spp);
    // Holds every source row at destination width, so its size grows with the source height and
    // not with the destination's.
    std::vector<float> intermediate(static_cast<size_t>(sh) * rowValues);
    std::vector<float> sourceRow(static_cast<size_t>(sw) * size_t(ps) + 1, 0.0f);

    for (int r = 0; r < sh; ++r) {
        const T* src = source.samples() + std::ptrdiff_t(r) * source.rowStep;
        // Leaves out the last element, which stays 0 as the spare float that the four-lane load of
        // a final 3-sample pixel touches.
        samplesToFloat(src, sourceRow.data(), sourceRow.size() - 1);
        float* out = intermediate.data() + size_t(r) * rowValues;
        switch (spp) {
        case 1: lanczosRow<1>(sourceRow.data(), out, dw, spp, ps, offsets.data(), horizontal.samples(), windowX); break;
        case 3: lanczosRow<3>(sourceRow.data(), out, dw, spp, ps, offsets.data(), horizontal.samples(), windowX); break;
        case 4: lanczosRow<4>(sourceRow.data(), out, dw, spp, ps, offsets.data(), horizontal.samples(), windowX); break;
        default:
            lanczosRow<0>(sourceRow.data(), out, dw, spp, ps, offsets.data(), horizontal.samples(), windowX);
            break;
        }
    }

    for (int j = 0; j < dh; ++j)
        lanczosColumn(intermediate.data(), rowValues, firstRow[size_t(j)] - sb.top, vertical.pixelPtr(0, j), windowY,
                      dest.pixelPtr(db.left, db.top + j));
}

// The header only declares the kernels, so resampleImage can link only to the sample types
// instantiated here; a new type also needs its own clampSample.
#define LUMETRA_INSTANTIATE_KERNELS(T)                                                                                 \
    template void resampleNearest<T>(Image<T>&, const Image<T>&, const IntRect&, const IntRect&);                      \
    template void resampleNearestFast<T>(Image<T>&, const Image<T>&, const IntRect&, const IntRect&);                  \
    template void resampleTable4<T>(Image<T>&, const Image<T>&, const IntRect&, const IntRect&,                        \
                                    const std::vector<float>&);                                                        \
    template void resampleTable8<T>(Image<T>&, const Image<T>&, const IntRect&, const IntRect&,                        \
                                    const std::vector<float>&);                                                        \
    template void resampleLanczos<T>(Image<T>&, const Image<T>&, const IntRect&, const IntRect&);

LUMETRA_INSTANTIATE_KERNELS(unsigned char)
LUMETRA_INSTANTIATE_KERNELS(unsigned short)
