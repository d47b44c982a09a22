/*
 * Blurs one float plane in place, choosing the method by sigma. Small sigmas go through a
 * normalised 5 x 5 kernel reading from a padded copy. Larger ones turn sigma into recursive
 * coefficients once, then run each row and then each column through a padded line buffer and a
 * forward and backward filter. The column pass works on the rows' results, so the two passes
 * together give the two-dimensional blur. Both passes share the same two scratch lines.
 */
#include "render/lensblur/RecursiveGaussian.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/AbortTester.h"
#include "base/core/RenderException.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Weights of the recursive filter: b1 to b3 apply to the three previous outputs after division by
// b0, and B applies to the input.
struct RecursiveCoefficients
{
    float b0, b1, b2, b3, B;
};

RecursiveCoefficients coefficientsFor(float s)
{
    double qd;
    // The square root form is used only below 2.5; its argument would turn negative from a sigma
    // of about 3.72.
    if (s >= 2.5f)
        qd = 0.98711 * s - 0.9633;
    else
        qd = 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * s);
    const float q = float(qd);
    const float q2 = q * q;
    const float q3 = q2 * q;
    RecursiveCoefficients c;
    c.b0 = 1.57825f + 2.44413f * q + 1.4281f * q2 + 0.422205f * q3;
    c.b1 = 2.44413f * q + 2.85619f * q2 + 1.26661f * q3;
    c.b2 = -(1.4281f * q2 + 1.26661f * q3);
    c.b3 = 0.422205f * q3;
    // B and the three feedback weights over b0 add up to 1, so a constant line passes through
    // unchanged and the blur keeps overall brightness.
    c.B = 1.0f - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

// One padded line: causal then anti-causal pass; line[P .. P + n) is the
// result on return.
void filterLine(float* line, float* work, int n, int pad, const RecursiveCoefficients& c)
{
    // pad must be at least 3: both passes reach three samples back, and the backward pass takes
    // its three seeds from the end of the right pad.
    const int total = n + 2 * pad;
    const float inv = 1.0f / c.b0;
    // The first three outputs are the left pad values as they stand.
    for (int i = 0; i < pad; ++i)
        work[i] = line[i];
    // The forward pass runs on through the right pad, so the backward pass starts beyond the image
    // and has settled by the time it reaches real samples.
    for (int i = pad; i < total; ++i)
        work[i] = c.B * line[i] + (c.b1 * work[i - 1] + c.b2 * work[i - 2] + c.b3 * work[i - 3]) * inv;
    // Anti-causal pass in place in line, seeded by the causal outputs.
    line[total - 1] = work[total - 1];
    line[total - 2] = work[total - 2];
    line[total - 3] = work[total - 3];
    for (int i = total - 4; i >= pad; --i)
        line[i] = c.B * work[i] + (c.b1 * line[i + 1] + c.b2 * line[i + 2] + c.b3 * line[i + 3]) * inv;
}

VxResult directBlur(SingleChannelImage<float>& image, float sigma, bool edgeMode, AbortTester* abortTester,
                    ProgressUpdateSink* progress, double from, double to)
{
    const IntRect rect = image.rect;
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0)
        return VxResult::Done;
    double k[5][5];
    double sum = 0.0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            k[i][j] = std::exp(-(double((i - 2) * (i - 2) + (j - 2) * (j - 2))) / (2.0 * double(sigma) * sigma));
            sum += k[i][j];
        }
    // Dividing by the sum makes the 25 weights add up to 1, so flat areas keep their value.
    for (auto& row : k)
        for (double& v : row)
            v /= sum;

    const int ww = w + 4;
    const int wh = h + 4;
    // Two extra pixels on each side let the kernel run without bounds tests. The zero fill is what
    // pixels outside the image count as when edgeMode is off. Reading from this copy also keeps
    // results already written to the image out of later sums.
    std::vector<float> work(size_t(ww) * size_t(wh), 0.0f);
    auto mirror = [](int v, int lo, int n) {
        int b = (v - lo) % (2 * n - 1);
        if (b < 0)
            b += 2 * n - 1;
        if (b < n)
            return lo + b;
        return 2 * (lo + n) - (lo + b) - 2;
    };
    for (int y = 0; y < wh; ++y) {
        const int iy = rect.top - 2 + y;
        for (int x = 0; x < ww; ++x) {
            const int ix = rect.left - 2 + x;
            if (edgeMode) {
                int mx = mirror(ix, rect.left, w);
                int my = mirror(iy, rect.top, h);
                // A one-pixel axis has nothing to reflect.
                mx = std::clamp(mx, rect.left, rect.right - 1);
                my = std::clamp(my, rect.top, rect.bottom - 1);
                work[size_t(y) * ww + x] = *image.pixelPtr(mx, my);
            } else if (ix >= rect.left && ix < rect.right && iy >= rect.top && iy < rect.bottom) {
                work[size_t(y) * ww + x] = *image.pixelPtr(ix, iy);
            }
        }
    }
    int64_t done = 0;
    const double total = double(w) * double(h);
    for (int x = 0; x < w; ++x) {
        // Tested once per column; on a cancel the columns already done stay blurred and the rest
        // keep their old values.
        if (abortTester && abortTester->isAborted())
            return VxResult::Cancelled;
        for (int y = 0; y < h; ++y) {
            double acc = 0.0;
            for (int i = 0; i < 5; ++i) {
                // The padding shifts the copy by two, so work (x + 2, y + 2) is image pixel (x, y)
                // and the kernel's middle, i = j = 2, falls on it.
                const float* wr = work.data() + size_t(y + i) * ww + x;
                for (int j = 0; j < 5; ++j)
                    acc += k[i][j] * wr[j];
            }
            *image.pixelPtr(rect.left + x, rect.top + y) = float(acc);
        }
        done += h;
        if (progress)
            progress->update(from + (to - from) * (double(done) / total));
    }
    return VxResult::Done;
}

} // namespace

VxResult gaussianBlur(SingleChannelImage<float>& image, float sigma, bool edgeMode, AbortTester* abortTester,
                      ProgressUpdateSink* progress, double from, double to)
{
    // Written as a negated test so that a NaN sigma also leaves the image alone.
    if (!(sigma >= 0.01f))
        return VxResult::Done;
    if (sigma < 0.5f)
        return directBlur(image, sigma, edgeMode, abortTester, progress, from, to);
    const IntRect rect = image.rect;
    const int w = rect.width();
    const int h = rect.height();
    // On the recursive path an image under 4 pixels on either axis is returned unchanged, and
    // still as Done.
    if (w < 4 || h < 4)
        return VxResult::Done;
    const RecursiveCoefficients c = coefficientsFor(sigma);
    // Huge sigmas would ask for absurd padding; beyond a few image lengths
    // the line is flat anyway.
    const float padF =
        edgeMode ? std::max(10.0f, std::floor(6.0f * sigma + 0.5f)) : std::max(3.0f, std::floor(3.0f * sigma + 0.5f));
    // A sigma of 10 pads by 60 samples with edgeMode and 30 without. For a 100 x 50 image the cap
    // is 416. The limit is applied while still in float, so a huge value cannot overflow the int.
    const int pad = int(std::min(padF, float(4 * std::max(w, h) + 16)));
    // Sized for the longer axis, so one pair of buffers serves both passes; shorter lines use only
    // the front part.
    const int len = std::max(w, h) + 2 * pad;
    std::vector<float> line(size_t(len), 0.0f);
    std::vector<float> work(size_t(len), 0.0f);
    const double mid = (from + to) * 0.5;

    for (int y = 0; y < h; ++y) {
        if (progress)
            progress->update(from + (double(y) / h) * (mid - from));
        if (abortTester && abortTester->isAborted())
            throw RenderAbortException();
        float* row = image.pixelPtr(rect.left, rect.top + y);
        const float lv = edgeMode ? row[0] : 0.0f;
        const float rv = edgeMode ? row[w - 1] : 0.0f;
        std::fill(line.begin(), line.begin() + pad, lv);
        std::copy(row, row + w, line.begin() + pad);
        // Both pads must be refilled for each line, because filterLine overwrites the right one
        // with its own output.
        std::fill(line.begin() + pad + w, line.begin() + 2 * pad + w, rv);
        filterLine(line.data(), work.data(), w, pad, c);
        std::copy(line.begin() + pad, line.begin() + pad + w, row);
    }
    // Column neighbours are rowStep floats apart, so each column is gathered into the contiguous
    // line, filtered and scattered back.
    const int step = image.rowStep;
    for (int x = 0; x < w; ++x) {
        if (progress)
            progress->update(mid + (double(x) / w) * (to - mid));
        if (abortTester && abortTester->isAborted())
            throw RenderAbortException();
        float* col = image.pixelPtr(rect.left + x, rect.top);
        const float tv = edgeMode ? col[0] : 0.0f;
        const float bv = edgeMode ? col[std::ptrdiff_t(h - 1) * step] : 0.0f;
        std::fill(line.begin(), line.begin() + pad, tv);
        for (int y = 0; y < h; ++y)
            line[size_t(pad + y)] = col[std::ptrdiff_t(y) * step];
        std::fill(line.begin() + pad + h, line.begin() + 2 * pad + h, bv);
        filterLine(line.data(), work.data(), h, pad, c);
        for (int y = 0; y < h; ++y)
            col[std::ptrdiff_t(y) * step] = line[size_t(pad + y)];
    }
    return VxResult::Done;
}
