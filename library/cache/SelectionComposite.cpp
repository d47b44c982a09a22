/*
 * Blends a finished render with its source in place, weighted by a mask. The entry point checks
 * the layouts, cuts the work to the overlap of the two images, then picks a template by the
 * image's sample size and again by the mask's, so that one row loop serves each pairing. The
 * checks come before the first write, so a false return leaves the render untouched.
 */
#include "library/cache/SelectionComposite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace {

// Selection weight of a mask sample, 0 to 1.
template <typename M>
double weightOf(M sample);
template <>
double weightOf<std::uint8_t>(std::uint8_t v)
{
    return v / 255.0;
}
template <>
double weightOf<std::uint16_t>(std::uint16_t v)
{
    // Full selection is 32768, so 16384 gives 0.5 and anything above 32768 is held at 1.
    return std::min(1.0, v / 32768.0);
}
template <>
double weightOf<float>(float v)
{
    // NaN fails the comparison too and counts as unselected.
    return v > 0.0f ? std::min(1.0, double(v)) : 0.0;
}

template <typename T>
T mixed(T source, T rendered, double weight)
{
    const double v = source + (double(rendered) - double(source)) * weight;
    // Integer samples round to nearest: 10 and 21 at weight 0.5 give 15.5, stored as 16, where a
    // plain cast would give 15.
    return std::is_floating_point<T>::value ? T(v) : T(std::floor(v + 0.5));
}

template <typename T, typename M>
void mixRows(VxImageBuffer& rendered, const VxImageBuffer& source, const VxImageBuffer& mask, const IntRect& area,
             int samples)
{
    for (int y = area.top; y < area.bottom; ++y) {
        T* out = rendered.samplesAt<T>(area.left, y);
        const T* in = source.samplesAt<T>(area.left, y);
        const bool maskRow = y >= mask.rect.top && y < mask.rect.bottom;
        for (int x = 0; x < area.width(); ++x, out += samples, in += samples) {
            const int px = area.left + x;
            const double w =
                maskRow && px >= mask.rect.left && px < mask.rect.right ? weightOf(*mask.samplesAt<M>(px, y)) : 0.0;
            // The output already holds the rendered pixel, so full weight needs no write.
            if (w >= 1.0)
                continue;
            for (int s = 0; s < samples; ++s)
                out[s] = w <= 0.0 ? in[s] : mixed(in[s], out[s], w);
        }
    }
}

template <typename T>
bool mixByMask(VxImageBuffer& rendered, const VxImageBuffer& source, const VxImageBuffer& mask, const IntRect& area,
               int samples)
{
    switch (mask.bytesPerSample) {
    case 1: mixRows<T, std::uint8_t>(rendered, source, mask, area, samples); return true;
    case 2: mixRows<T, std::uint16_t>(rendered, source, mask, area, samples); return true;
    case 4: mixRows<T, float>(rendered, source, mask, area, samples); return true;
    default: return false;
    }
}

} // namespace

bool applySelectionToRender(VxImageBuffer& rendered, const VxImageBuffer& source, const VxImageBuffer& mask)
{
    const int samples = rendered.format.samplesPerPixel;
    if (rendered.bytesPerSample != source.bytesPerSample || samples != source.format.samplesPerPixel ||
        rendered.pixelBytes != source.pixelBytes || mask.format.samplesPerPixel != 1 || !rendered.bytes() ||
        !source.bytes() || !mask.bytes())
        return false;
    // Rendered pixels outside the source have nothing to mix with and stay as they are; no overlap
    // at all still counts as success.
    const IntRect area = rendered.rect.intersected(source.rect);
    if (area.isEmpty())
        return true;
    switch (rendered.bytesPerSample) {
    case 1: return mixByMask<std::uint8_t>(rendered, source, mask, area, samples);
    case 2: return mixByMask<std::uint16_t>(rendered, source, mask, area, samples);
    case 4: return mixByMask<float>(rendered, source, mask, area, samples);
    default: return false;
    }
}
