/*
 * Draws the blur kernel of an aperture shape for a given depth and picks the depth layers that a
 * depth map calls for. setShape must come first, since the drawing, the extents and the layers
 * depend on the values it stores. The radius falls linearly with depth, from full at 0 to nothing
 * at 1. renderKernel gets its half sizes from kernelExtent and leaves a kernel that sums to 1,
 * centred on the image's first pixel and wrapped around its edges.
 */
#include "render/lensblur/ApertureKernel.h"

#include "render/lensblur/KernelShapeDescriptor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

void clearImage(SingleChannelImage<float>& image)
{
    if (image.rect.isEmpty())
        return;
    for (int y = image.rect.top; y < image.rect.bottom; ++y)
        std::memset(image.pixelPtr(image.rect.left, y), 0, size_t(image.width()) * sizeof(float));
}

} // namespace

void rotatedExtent(int w, int h, double angle, int& ex, int& ey)
{
    IntRect r(0, 0, w, h);
    r.rotatedBoundingRect(angle, IntPoint(0, 0));
    ex = r.width();
    ey = r.height();
}

void ApertureKernel::setShape(std::shared_ptr<KernelShapeDescriptor> newShape, float edge, float ring,
                              float ringDepthValue, float radiusValue, float zoom)
{
    // Existing layers were chosen with the old radius, so they must be computed again after this
    // call.
    depthLayers.clear();
    shape = std::move(newShape);
    edgeSoftness = edge;
    ringSize = ring;
    ringDepth = ringDepthValue;
    radius = radiusValue;
    zoomFactor = zoom;
}

void ApertureKernel::renderPreview(float depth, float b, float c, SingleChannelImage<float>& image)
{
    if (!shape)
        return;
    const float a = (1.0f - depth) * radius;
    // The minimum softness keeps the thumbnail's edge smooth.
    shape->prepare(a, b, c, zoomFactor, std::max(edgeSoftness, 0.025f), ringSize, ringDepth);
    clearImage(image);
    const int w = image.width();
    const int h = image.height();
    for (int r = 0; r < h; ++r) {
        float* row = image.pixelPtr(image.rect.left, image.rect.top + r);
        // Rows run downwards while y runs upwards. The small offset keeps samples off the exact
        // centre: with h = 64, row 0 is at 32.0001 and row 32 at 0.0001.
        const float y = (float(h / 2) + 0.0001f) - float(r);
        for (int k = 0; k < w; ++k) {
            const float x = -(float(w / 2) + 0.0001f) + float(k);
            row[k] = shape->value(x, y);
        }
    }
}

void ApertureKernel::kernelExtent(float depth, float b, float c, int& ex, int& ey) const
{
    // With radius 20 and depth 0.25 this is 15; at stretch 1 and softness 0.25 the half size is
    // 18.75, rounded to 19.
    const float a = (1.0f - depth) * radius;
    float sx, sy;
    kernelStretch(b, zoomFactor, sx, sy);
    // Bounded so that a hostile radius cannot overflow the integer extents.
    const float hwF = std::min(std::floor(sx * a * (1.0f + edgeSoftness) + 0.5f), 1.0e7f);
    const float hhF = std::min(std::floor(sy * a * (1.0f + edgeSoftness) + 0.5f), 1.0e7f);
    // The test also sends NaN and negative sizes to 0 before the integer conversion.
    const int hw = hwF > 0.0f ? int(hwF) : 0;
    const int hh = hhF > 0.0f ? int(hhF) : 0;
    rotatedExtent(hw, hh, c, ex, ey);
}

// The result tells whether the radius reaches half a pixel; the kernel is drawn either way.
bool ApertureKernel::renderKernel(float depth, float b, float c, SingleChannelImage<float>& image)
{
    const float a = (1.0f - depth) * radius;
    clearImage(image);
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return a >= 0.5f;
    float* origin = image.pixelPtr(image.rect.left, image.rect.top);
    const std::ptrdiff_t step = image.rowStep;
    auto at = [&](int col, int row) -> float& { return origin[std::ptrdiff_t(row) * step + col]; };
    if (!shape) {
        // A single 1 at the origin is the identity kernel, which leaves an image unchanged.
        at(0, 0) = 1.0f;
        return a >= 0.5f;
    }
    shape->prepare(a, b, c, zoomFactor, edgeSoftness, ringSize, ringDepth);
    int ex, ey;
    kernelExtent(depth, b, c, ex, ey);
    // An image too small for the extents would be written out of bounds.
    ex = std::min(ex, (w - 1) / 2);
    // Halving the size less one keeps the wrapped halves apart: a width of 64 allows 31, using
    // columns 0..31 and 33..63.
    ey = std::min(ey, (h - 1) / 2);

    float sum = 0.0f;
    auto drawRow = [&](int row, int y) {
        for (int x = 0; x <= ex; ++x) {
            const float v = shape->value(float(x) + 0.0001f, float(y) + 0.0001f);
            at(x, row) = v;
            sum += v;
        }
        for (int x = -ex; x < 0; ++x) {
            const float v = shape->value(float(x) + 0.0001f, float(y) + 0.0001f);
            at(w + x, row) = v;
            sum += v;
        }
    };
    // Row 0 is the centre. With h = 64 and ey = 3, rows 0..3 hold y = 0..-3 and rows 61..63 hold y
    // = 3..1, just as negative x lands in the last columns.
    for (int i = 0; i <= ey; ++i) {
        drawRow(i, -i);
        if (i < ey)
            drawRow(h - ey + i, ey - i);
    }
    // The negated test also catches a NaN sum, which falls back to the identity kernel.
    if (!(sum > 1e-7f)) {
        clearImage(image);
        at(0, 0) = 1.0f;
    } else {
        // Dividing by the sum keeps overall brightness. Only the cells drawn above need it, as the
        // rest are 0.
        const float inv = 1.0f / sum;
        auto scaleRow = [&](int row) {
            for (int x = 0; x <= ex; ++x)
                at(x, row) *= inv;
            for (int x = w - ex; x < w; ++x)
                at(x, row) *= inv;
        };
        for (int i = 0; i <= ey; ++i) {
            scaleRow(i);
            if (i < ey)
                scaleRow(h - ey + i);
        }
    }
    return a >= 0.5f;
}

int ApertureKernel::zoomSteps() const
{
    const float z = zoomFactor - 1.0f;
    // Five steps per unit of zoom beyond 1, but at least five: zoom 1.5 gives 5 and zoom 3 gives
    // 10. Zoom 1 or less gives none.
    if (z > 1e-7f)
        return std::max(5, int(std::ceil(std::min(z, 1000.0f) * 5.0f)));
    return 0;
}

std::vector<DepthLayer> chooseDepthLayers(const SingleChannelImage<float>& depthMap, float r, float f)
{
    std::vector<DepthLayer> layers;
    float rf = r * f;
    if (!(rf >= 0.0f))
        rf = 0.0f;
    // Between 1 and 256 bins. A radius of 10 with factor 1 gives 11.
    const int n = int(std::min(std::floor(rf + 0.5f), 255.0f)) + 1;

    std::vector<float> binRadius(size_t(n), 0.0f);
    // Radii are summed back from 0 in the last bin to r in the first. With a single bin the loop
    // does not run, so n - 1 is never a zero divisor.
    for (int k = n - 2; k >= 0; --k)
        binRadius[size_t(k)] = binRadius[size_t(k) + 1] + r / float(n - 1);

    std::vector<uint32_t> count(size_t(n), 0);
    std::vector<float> sum(size_t(n), 0.0f);
    const IntRect rect = depthMap.rect;
    if (rect.isEmpty())
        return layers;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const float* row = depthMap.pixelPtr(rect.left, y);
        for (int x = 0; x < rect.width(); ++x) {
            float v = row[x];
            // Depths outside 0..1 (or NaN) would index outside the table.
            if (!(v >= 0.0f))
                v = 0.0f;
            else if (v > 1.0f)
                v = 1.0f;
            const int bin = std::clamp(int(std::floor(float(n - 1) * v + 0.5f)), 0, n - 1);
            ++count[size_t(bin)];
            sum[size_t(bin)] += v;
        }
    }
    std::vector<float> mean(size_t(n), 0.0f);
    for (int j = 0; j < n; ++j)
        if (count[size_t(j)] > 0)
            mean[size_t(j)] = sum[size_t(j)] * (1.0f / float(count[size_t(j)]));
    // The average number of pixels per bin, which decides whether a bin earns a layer alone.
    const uint64_t limit = uint64_t(rect.area()) / uint64_t(n);

    for (;;) {
        int j = -1;
        uint32_t best = 0;
        // Takes the fullest remaining bin; on a tie the lower index wins. Each pass empties at
        // least that bin, so the loop ends.
        for (int k = 0; k < n; ++k)
            if (count[size_t(k)] > best) {
                best = count[size_t(k)];
                j = k;
            }
        if (j < 0)
            break;
        DepthLayer layer;
        if (uint64_t(count[size_t(j)]) >= limit) {
            layer.radius = binRadius[size_t(j)];
            layer.depth = mean[size_t(j)];
        } else {
            // A sparse bin absorbs its neighbours, weighted by pixel count: 30 pixels at radius 4
            // and 10 at radius 5 give 4.25. Bins already used have count 0 and add nothing.
            double wr = 0.0, wd = 0.0, wc = 0.0;
            for (int k : {j, j + 1, j - 1}) {
                if (k < 0 || k >= n)
                    continue;
                const double c = double(count[size_t(k)]);
                wr += double(binRadius[size_t(k)]) * c;
                wd += double(mean[size_t(k)]) * c;
                wc += c;
                if (k != j)
                    count[size_t(k)] = 0;
            }
            layer.radius = float(wr / wc);
            layer.depth = float(wd / wc);
        }
        layers.push_back(layer);
        count[size_t(j)] = 0;
    }
    std::stable_sort(layers.begin(), layers.end(),
                     [](const DepthLayer& a, const DepthLayer& b) { return a.depth < b.depth; });
    // Appending after the sort keeps this extra layer last. It is added only when the deepest
    // layer's radius exceeds 0.2.
    if (!layers.empty() && layers.back().radius * 5.0f > 1.0f)
        layers.push_back(DepthLayer{0.0f, 1.0f});
    return layers;
}

void ApertureKernel::computeDepthLayers(const SingleChannelImage<float>& depthMap, float levelFactor)
{
    depthLayers.clear();
    depthLayers = chooseDepthLayers(depthMap, radius, levelFactor);
}
