#include "render/effects/SeparableBlur.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "base/core/AbortTester.h"
#include "base/core/RenderException.h"

#include <algorithm>
#include <cmath>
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

// One line of L samples, `stride` floats apart, through the causal and the
// anti-causal third-order recursion. A and C hold L + 2P doubles.
inline void blurLine(float* samples, ptrdiff_t stride, int L, int P, const RecursiveCoefficients& k, double* A,
                     double* C)
{
    const double first = samples[0];
    const double last = samples[ptrdiff_t(L - 1) * stride];
    for (int i = 0; i < P; ++i)
        A[i] = first;
    for (int i = 0; i < L; ++i)
        A[P + i] = samples[ptrdiff_t(i) * stride];
    const int n = L + 2 * P;
    for (int i = P + L; i < n; ++i)
        A[i] = last;

    const double B = k.B;
    for (int i = P; i < n; ++i)
        A[i] = B * A[i] + (k.b1 * A[i - 1] + k.b2 * A[i - 2] + k.b3 * A[i - 3]) / k.b0;
    for (int i = P + L; i < n; ++i)
        C[i] = A[i];
    for (int i = n - 4; i >= P; --i)
        C[i] = B * A[i] + (k.b1 * C[i + 1] + k.b2 * C[i + 2] + k.b3 * C[i + 3]) / k.b0;
    for (int i = 0; i < L; ++i)
        samples[ptrdiff_t(i) * stride] = float(C[P + i]);
}

// G neighbouring lines at once, interleaved in the line buffers: lines are
// `pixelStep` floats apart and a line's samples `rowStep` apart (columns of
// an image, or with the two steps swapped its rows). The column pass so walks
// memory row by row instead of striding down one column, and the independent
// recursions overlap. Each line sees exactly the arithmetic of blurLine.
template <int G>
void blurColumns(float* samples, ptrdiff_t pixelStep, ptrdiff_t rowStep, int L, int P,
                 const RecursiveCoefficients& k, double* A, double* C)
{
    const int n = L + 2 * P;
    double first[G];
    double last[G];
    for (int g = 0; g < G; ++g) {
        first[g] = samples[g * pixelStep];
        last[g] = samples[ptrdiff_t(L - 1) * rowStep + g * pixelStep];
    }
    for (int i = 0; i < P; ++i)
        for (int g = 0; g < G; ++g)
            A[i * G + g] = first[g];
    for (int i = 0; i < L; ++i) {
        const float* row = samples + ptrdiff_t(i) * rowStep;
        double* a = A + ptrdiff_t(P + i) * G;
        for (int g = 0; g < G; ++g)
            a[g] = row[g * pixelStep];
    }
    for (int i = P + L; i < n; ++i)
        for (int g = 0; g < G; ++g)
            A[i * G + g] = last[g];
    const double B = k.B;
    for (int i = P; i < n; ++i) {
        double* a = A + ptrdiff_t(i) * G;
        for (int g = 0; g < G; ++g)
            a[g] = B * a[g] + (k.b1 * a[g - G] + k.b2 * a[g - 2 * G] + k.b3 * a[g - 3 * G]) / k.b0;
    }
    for (int i = P + L; i < n; ++i)
        for (int g = 0; g < G; ++g)
            C[i * G + g] = A[i * G + g];
    for (int i = n - 4; i >= P; --i) {
        const double* a = A + ptrdiff_t(i) * G;
        double* c = C + ptrdiff_t(i) * G;
        for (int g = 0; g < G; ++g)
            c[g] = B * a[g] + (k.b1 * c[g + G] + k.b2 * c[g + 2 * G] + k.b3 * c[g + 3 * G]) / k.b0;
    }
    for (int i = 0; i < L; ++i) {
        float* row = samples + ptrdiff_t(i) * rowStep;
        const double* c = C + ptrdiff_t(P + i) * G;
        for (int g = 0; g < G; ++g)
            row[g * pixelStep] = float(c[g]);
    }
}

constexpr int kColumnGroup = 8;

// Edge extension longer than this changes nothing visible (the recursion has
// long forgotten the edge) but would cost memory for absurd sigmas.
constexpr int kMaxExtension = 1 << 16;

int recursiveGaussian(VxImageBuffer& image, double sigma, AbortTester* abortTester, ProgressUpdateSink* sink,
                      double from, double to)
{
    const IntRect r = image.rect;
    const int width = r.width();
    const int height = r.height();
    if (width <= 3 || height <= 3)
        return 0;
    const RecursiveCoefficients k = coefficientsFor(sigma);
    const int P = std::min(kMaxExtension, std::max(10, int(std::floor(6.0 * sigma + 0.5))));
    const size_t bufferLength = size_t(std::max(width, height)) + 2 * size_t(P);
    std::vector<double> A(bufferLength * kColumnGroup, 0.0);
    std::vector<double> C(bufferLength * kColumnGroup, 0.0);

    const int n = image.format.samplesPerPixel;
    const ptrdiff_t pixelStep = image.pixelStep;
    const ptrdiff_t rowStep = image.rowStep;
    float* origin = image.samplesAt<float>(r.left, r.top);
    for (int c = 0; c < n; ++c) {
        const double fc = from + (to - from) * c / n;
        const double tc = from + (to - from) * (c + 1) / n;
        const double mc = (fc + tc) / 2.0;
        // Rows in groups as well: one row's recursion is a serial chain (with
        // a division in each step); several side by side overlap their chains.
        for (int y = 0; y < height;) {
            if (sink)
                sink->update(fc + (mc - fc) * y / height);
            if (abortTester && abortTester->isAborted())
                throw RenderAbortException();
            if (y + kColumnGroup <= height) {
                blurColumns<kColumnGroup>(origin + ptrdiff_t(y) * rowStep + c, rowStep, pixelStep, width, P, k,
                                          A.data(), C.data());
                y += kColumnGroup;
            } else {
                blurLine(origin + ptrdiff_t(y) * rowStep + c, pixelStep, width, P, k, A.data(), C.data());
                ++y;
            }
        }
        for (int x = 0; x < width;) {
            if (sink)
                sink->update(mc + (tc - mc) * x / width);
            if (abortTester && abortTester->isAborted())
                throw RenderAbortException();
            if (x + kColumnGroup <= width) {
                blurColumns<kColumnGroup>(origin + ptrdiff_t(x) * pixelStep + c, pixelStep, rowStep, height, P, k,
                                          A.data(), C.data());
                x += kColumnGroup;
            } else {
                blurLine(origin + ptrdiff_t(x) * pixelStep + c, rowStep, height, P, k, A.data(), C.data());
                ++x;
            }
        }
    }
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

float luminanceOf(const float* p, const PixelFormat& f)
{
    switch (f.colorModel) {
    case PixelFormat::ModelRGB:
        return 0.299f * p[f.colorIndex(0)] + 0.587f * p[f.colorIndex(1)] + 0.114f * p[f.colorIndex(2)];
    case 1:
        return p[f.colorIndex(2)];
    case 2:
        return (0.299f * p[f.colorIndex(0)] + 0.587f * p[f.colorIndex(1)] + 0.114f * p[f.colorIndex(2)])
               * p[f.colorIndex(3)];
    case 3:
        return p[f.colorIndex(0)];
    case PixelFormat::ModelGray:
    case 500:
        return p[f.colorIndex(0)];
    default:
        return 0.0f;
    }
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

int gaussianBlur(VxImageBuffer& image, double sigma, AbortTester* abortTester, ProgressUpdateSink* sink,
                 double from, double to)
{
    if (!(sigma >= 0.01) || image.bytesPerSample != 4)
        return 0;
    if (sigma < 0.5)
        return smallGaussianBlur(SmallKernel(sigma), image, abortTester, sink, from, to);
    return recursiveGaussian(image, sigma, abortTester, sink, from, to);
}

double softThreshold(double d, double threshold)
{
    const double s = std::fabs(d) - threshold;
    if (s < -50.0 / 255.0)
        return 0.0;
    if (s > 50.0 / 255.0)
        return 1.0;
    const double u = (s + 50.0 / 255.0) / (100.0 / 255.0);
    return u * u * (3.0 - 2.0 * u);
}

int unsharpMask(const VxImageBuffer& input, VxImageBuffer& image, const IntRect& rect, double sigma, float amount,
                float threshold, bool luminanceOnly, AbortTester* abortTester, ProgressUpdateSink* sink,
                double from, double to)
{
    const double m = from + (to - from) / 2.0;
    const int result = gaussianBlur(image, sigma, abortTester, sink, from, m);
    if (result != 0)
        return result;

    const IntRect r = rect.intersected(image.rect).intersected(input.rect);
    if (r.isEmpty())
        return 0;
    const PixelFormat& f = image.format;
    const int channels = f.channels;
    int lumFirst = 0;
    const int lumCount = luminanceSampleCount(f, lumFirst);
    int colour[8];
    for (int c = 0; c < std::min(channels, 8); ++c)
        colour[c] = f.colorIndex(c);
    const double threshold_d = threshold;
    const double total = double(r.area());
    for (int y = r.top; y < r.bottom; ++y) {
        const float* o = input.samplesAt<float>(r.left, y);
        float* b = image.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, o += input.pixelStep, b += image.pixelStep) {
            if (luminanceOnly) {
                const float N = luminanceOf(o, input.format);
                const float O = luminanceOf(b, f);
                const float S = float(N + amount * (N - O));
                const float Np = N + float((S - N) * softThreshold(N - O, threshold_d));
                const float ratio = N > 0.0f ? Np / N : 1.0f;
                for (int i = 0; i < lumCount; ++i) {
                    const int idx = f.colorIndex(lumFirst + i);
                    b[idx] = float(o[idx] * ratio);
                }
            } else {
                for (int c = 0; c < std::min(channels, 8); ++c) {
                    const int idx = colour[c];
                    const float oi = o[idx];
                    const float d = oi - b[idx];
                    b[idx] = oi + float((float(oi + amount * d) - oi) * softThreshold(d, threshold_d));
                }
            }
        }
        if (sink)
            sink->update(m + (to - m) * (double(y - r.top + 1) * r.width()) / total);
    }
    return 0;
}

} // namespace separable
