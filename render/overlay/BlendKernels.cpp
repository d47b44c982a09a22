/*
 * Holds the typed pixel loops of overlay compositing and the checks that choose among them.
 * Blending goes through a table built at compile time, with a row per blend mode and a column per
 * mix of sample size, alpha and turn, so the inner loop makes no such choice. The other entry
 * points pick an 8-bit or 16-bit loop from the sample size. The falloff works on alpha, so a layer
 * without it goes through addOpaqueAlpha first, and colour conversion has to come before blending.
 */
#include "render/overlay/BlendKernels.h"

#include "base/core/VxImageBuffer.h"
#include "render/overlay/BlendModes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Only two specialisations exist, so a kernel for another sample type does not compile. Full scale
// for 16 bits is 32768, a power of two, which makes the conversion to float exact: 16384 becomes
// 0.5.
template <typename T>
struct SampleScale;
template <>
struct SampleScale<uint8_t>
{
    static constexpr float factor = 1.0f / 255.0f;
    static constexpr int maxValue = 255;
};
template <>
struct SampleScale<uint16_t>
{
    static constexpr float factor = 1.0f / 32768.0f;
    static constexpr int maxValue = 32768;
};

template <typename T>
inline float toUnit(T s)
{
    return float(s) * SampleScale<T>::factor;
}

// 8-bit samples divide by 255 as the files have always done; the float
// product with the reciprocal differs in the last bit, so divide.
template <>
inline float toUnit<uint8_t>(uint8_t s)
{
    return float(s) / 255.0f;
}

template <int Mode, typename T, bool HasAlpha, bool Turned>
void blendKernel(const VxImageBuffer& layer, VxImageBuffer& work, int n, float o)
{
    const IntRect lr = layer.rect;
    const IntRect wr = work.rect;
    const int rows = lr.height();
    const int cols = lr.width();
    // Turned: layer rows meet work columns and layer columns meet work rows.
    const int maxRows = Turned ? wr.width() : wr.height();
    const int maxCols = Turned ? wr.height() : wr.width();
    const int R = std::min(rows, maxRows);
    const int C = std::min(cols, maxCols);
    if (R <= 0 || C <= 0)
        return;
    int colour[4];
    for (int k = 0; k < n; ++k)
        colour[k] = work.format.colorIndex(k);
    const ptrdiff_t layerPixel = layer.pixelStep;
    const ptrdiff_t workStep = Turned ? work.rowStep : work.pixelStep;
    for (int i = 0; i < R; ++i) {
        const T* l = layer.samplesAt<T>(lr.left, lr.top + i);
        // In a turned layer, row i runs down work column right - 1 - i: with columns 0 to 99, row
        // 0 fills column 99 and row 1 column 98.
        float* w =
            Turned ? work.samplesAt<float>(wr.right - 1 - i, wr.top) : work.samplesAt<float>(wr.left, wr.top + i);
        for (int j = 0; j < C; ++j, l += layerPixel, w += workStep) {
            const float weight = HasAlpha ? o * toUnit<T>(l[n]) : o;
            for (int k = 0; k < n; ++k) {
                float& h = w[colour[k]];
                const float t = toUnit<T>(l[k]);
                h = h + weight * (BlendOp<Mode>::apply(t, h) - h);
            }
        }
    }
}

using KernelFn = void (*)(const VxImageBuffer&, VxImageBuffer&, int, float);

// The order is a contract with blendLayerKernel: 16-bit adds 4, alpha 2 and turned 1. A 16-bit
// layer with alpha, not turned, is entry 6.
template <int Mode>
constexpr std::array<KernelFn, 8> modeKernels()
{
    return {{blendKernel<Mode, uint8_t, false, false>, blendKernel<Mode, uint8_t, false, true>,
             blendKernel<Mode, uint8_t, true, false>, blendKernel<Mode, uint8_t, true, true>,
             blendKernel<Mode, uint16_t, false, false>, blendKernel<Mode, uint16_t, false, true>,
             blendKernel<Mode, uint16_t, true, false>, blendKernel<Mode, uint16_t, true, true>}};
}

// Row M holds mode M, so raising BlendModeCount needs a BlendOp specialisation for the new number,
// or the table does not compile.
template <size_t... M>
constexpr std::array<std::array<KernelFn, 8>, sizeof...(M)> kernelTable(std::index_sequence<M...>)
{
    return {{modeKernels<int(M)>()...}};
}

constexpr auto kKernels = kernelTable(std::make_index_sequence<BlendModeCount>());

template <typename T>
void protectFalloff(VxImageBuffer& layer, const IntRect& D, float P, float cx, float cy, float z)
{
    const int channels = layer.format.channels;
    const int px = D.left + int(std::floor(float(D.right - D.left) * cx + 0.5f));
    const int py = D.top + int(std::floor(float(D.bottom - D.top) * cy + 0.5f));
    const int m = std::min(std::abs(D.right - D.left), std::abs(D.bottom - D.top));
    if (m <= 0)
        return;
    // For a placement enlarged by z, m already contains the zoom, so multiplying by z cancels it
    // and the radius stays tied to the unzoomed image.
    const float k = (1.5f - 0.5f * P) * z / (0.5f * float(m));
    const float t = 1.25f * P + 0.25f;
    const float inner = 1.0f - t;
    const float outer = 1.0f + t;
    const IntRect r = layer.rect;
    for (int y = r.top; y < r.bottom; ++y) {
        T* p = layer.samplesAt<T>(r.left, y) + channels;
        const float dy = float(y - py) * k;
        for (int x = r.left; x < r.right; ++x, p += layer.pixelStep) {
            const float dx = float(x - px) * k;
            const float rho = std::sqrt(dx * dx + dy * dy);
            float v;
            if (rho < inner)
                v = 0.0f;
            else if (rho > outer)
                v = 1.0f;
            else {
                const float s = (rho - inner) / (outer - inner);
                v = s * s * (3.0f - 2.0f * s);
            }
            const float vc = std::clamp(v, 0.0f, 1.0f);
            const double w = std::max(0.0, 1.0 - double(1.0f - vc) * 2.0 * double(P));
            *p = T(double(*p) * w);
        }
    }
}

// Colours are written in colour order whatever the source order is, because the blend kernels read
// layer sample k as colour k.
template <typename T>
void opaqueCopy(const VxImageBuffer& src, VxImageBuffer& dst)
{
    const int channels = src.format.channels;
    const IntRect r = src.rect;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* s = src.samplesAt<T>(r.left, y);
        T* d = dst.samplesAt<T>(r.left, y);
        for (int x = r.left; x < r.right; ++x, s += src.pixelStep, d += dst.pixelStep) {
            for (int c = 0; c < channels; ++c)
                d[c] = s[src.format.colorIndex(c)];
            d[channels] = T(SampleScale<T>::maxValue);
        }
    }
}

template <typename T, typename PixelFn>
void walkPair(const VxImageBuffer& source, VxImageBuffer& target, PixelFn fn)
{
    const int rows = std::min(source.rect.height(), target.rect.height());
    const int cols = std::min(source.rect.width(), target.rect.width());
    for (int i = 0; i < rows; ++i) {
        const T* s = source.samplesAt<T>(source.rect.left, source.rect.top + i);
        T* d = target.samplesAt<T>(target.rect.left, target.rect.top + i);
        for (int j = 0; j < cols; ++j, s += source.pixelStep, d += target.pixelStep)
            fn(s, d);
    }
}

template <typename T>
void grayToRgb(const VxImageBuffer& source, VxImageBuffer& target)
{
    // Alpha is copied only when both sides have it; a target alpha without a source is left as it
    // was.
    const bool alpha = source.format.hasAlpha && target.format.hasAlpha;
    const int sa = source.format.alphaIndex();
    const int ta = target.format.alphaIndex();
    const int sg = source.format.colorIndex(0);
    const int t0 = target.format.colorIndex(0);
    const int t1 = target.format.colorIndex(1);
    const int t2 = target.format.colorIndex(2);
    walkPair<T>(source, target, [&](const T* s, T* d) {
        d[t0] = d[t1] = d[t2] = s[sg];
        if (alpha)
            d[ta] = s[sa];
    });
}

template <typename T>
void rgbToGray(const VxImageBuffer& source, VxImageBuffer& target)
{
    const bool alpha = source.format.hasAlpha && target.format.hasAlpha;
    const int sa = source.format.alphaIndex();
    const int ta = target.format.alphaIndex();
    const int s0 = source.format.colorIndex(0);
    const int s1 = source.format.colorIndex(1);
    const int s2 = source.format.colorIndex(2);
    const int tg = target.format.colorIndex(0);
    walkPair<T>(source, target, [&](const T* s, T* d) {
        // The weights add up to 1, so white stays at full scale and the result fits T. Pure 8-bit
        // red gives floor(54.213 + 0.5) = 54.
        d[tg] = T(std::floor(0.2126 * s[s0] + 0.7152 * s[s1] + 0.0722 * s[s2] + 0.5));
        if (alpha)
            d[ta] = s[sa];
    });
}

} // namespace

void applyProtectFalloff(VxImageBuffer& layer, const IntRect& placement, float amount, float centreX, float centreY,
                         float zoom)
{
    // The loop expects alpha directly after the colour samples, so a layer with another layout is
    // left untouched.
    if (!layer.format.hasAlpha || !layer.format.alphaLast)
        return;
    if (!(zoom > 0.0f) || !std::isfinite(zoom))
        zoom = 1.0f;
    if (layer.bytesPerSample == 1)
        protectFalloff<uint8_t>(layer, placement, amount, centreX, centreY, zoom);
    else if (layer.bytesPerSample == 2)
        protectFalloff<uint16_t>(layer, placement, amount, centreX, centreY, zoom);
}

std::shared_ptr<VxImageBuffer> addOpaqueAlpha(const VxImageBuffer& layer)
{
    PixelFormat f = layer.format;
    f.hasAlpha = true;
    f.alphaLast = 1;
    f.recomputeSamplesPerPixel();
    auto out = std::make_shared<VxImageBuffer>(f, layer.rect, layer.bytesPerSample);
    out->maxValue = layer.bytesPerSample == 1 ? 255 : 32768;
    if (layer.bytesPerSample == 1)
        opaqueCopy<uint8_t>(layer, *out);
    else if (layer.bytesPerSample == 2)
        opaqueCopy<uint16_t>(layer, *out);
    return out;
}

void convertGrayToRgb(const VxImageBuffer& source, VxImageBuffer& target)
{
    // Unequal sample sizes or too few channels leave the target untouched, and the caller is not
    // told.
    if (target.format.channels < 3 || source.bytesPerSample != target.bytesPerSample)
        return;
    if (source.bytesPerSample == 1)
        grayToRgb<uint8_t>(source, target);
    else if (source.bytesPerSample == 2)
        grayToRgb<uint16_t>(source, target);
}

void convertRgbToGray(const VxImageBuffer& source, VxImageBuffer& target)
{
    if (source.format.channels < 3 || source.bytesPerSample != target.bytesPerSample)
        return;
    if (source.bytesPerSample == 1)
        rgbToGray<uint8_t>(source, target);
    else if (source.bytesPerSample == 2)
        rgbToGray<uint16_t>(source, target);
}

bool blendLayerKernel(const VxImageBuffer& layer, VxImageBuffer& work, const BlendKernelParams& params, int mode,
                      bool turned)
{
    if (mode < 0 || mode >= BlendModeCount || work.bytesPerSample != 4)
        return false;
    int sizeIndex;
    if (layer.bytesPerSample == 1)
        sizeIndex = 0;
    else if (layer.bytesPerSample == 2)
        sizeIndex = 4;
    else
        return false;
    // Alpha must follow the colour samples, which the kernels read at [n].
    const bool alpha = layer.format.hasAlpha;
    if (alpha && !layer.format.alphaLast)
        return false;
    // A 3-channel layer on a 1-channel work image gives n = 1: without alpha just its first
    // channel is blended, with alpha the call is refused below. Converting the layer to the work
    // image's model beforehand avoids both.
    const int n = std::min({params.channels, layer.format.channels, work.format.channels, 4});
    if (n <= 0)
        return false;
    const KernelFn fn = kKernels[size_t(mode)][size_t(sizeIndex + (alpha ? 2 : 0) + (turned ? 1 : 0))];
    // With alpha the weight is read after the layer's own colour samples.
    if (alpha && n != layer.format.channels)
        return false;
    fn(layer, work, n, params.opacity);
    return true;
}
