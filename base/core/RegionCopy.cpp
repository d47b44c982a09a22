/*
 * Moves pixels between two images, either one to one with alpha rearranged as needed, or scaled
 * through a chosen filter. resampleImage first rejects unknown filter codes, then turns rectangles
 * of equal size into a plain copyPixels call, and only after further checks hands the job to a
 * kernel from ResampleFilter. The kernels do not repeat those checks, so a new filter case must
 * stay below them. The copy path accepts differing layouts, while the scaling path demands
 * identical, tightly packed ones.
 */
#include "base/core/RegionCopy.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/core/ResampleFilter.h"

template <typename T>
void copyPixels(Image<T>& dest, const Image<T>& source, const IntPoint& offset)
{
    // The area in destination coordinates; the source pixel sits offset back.
    const IntRect area = dest.rect.intersected(source.rect.offsetted(offset));
    if (area.isEmpty())
        return;
    const PixelFormat& df = dest.format;
    const PixelFormat& sf = source.format;
    const int width = area.width();

    auto sourceRow = [&](int y) { return source.pixelPtr(area.left - offset.x, y - offset.y); };

    if (df.isCompatibleWith(sf)) {
        // Compatible formats with alpha at opposite ends of the pixel go through the index
        // functions sample by sample, since a raw row copy would land alpha on a colour.
        if (df.hasAlpha && sf.hasAlpha && df.alphaLast != sf.alphaLast) {
            for (int y = area.top; y < area.bottom; ++y) {
                const T* s = sourceRow(y);
                T* d = dest.pixelPtr(area.left, y);
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < df.channels; ++c)
                        d[df.colorIndex(c)] = s[sf.colorIndex(c)];
                    d[df.alphaIndex()] = s[sf.alphaIndex()];
                    s += source.pixelStep;
                    d += dest.pixelStep;
                }
            }
            return;
        }
        const size_t rowBytes = size_t(width) * size_t(df.samplesPerPixel) * sizeof(T);
        for (int y = area.top; y < area.bottom; ++y)
            std::memmove(dest.pixelPtr(area.left, y), sourceRow(y), rowBytes);
        return;
    }

    // Different models, alpha on one side only, or different alpha kinds:
    // colour samples move unchanged to their own positions; the
    // destination's alpha keeps its values.
    const int channels = std::min(df.channels, sf.channels);
    // Going from 3 channels to 1 copies channel 0 alone; going from 1 to 3 leaves destination
    // channels 1 and 2 as they were.
    for (int y = area.top; y < area.bottom; ++y) {
        const T* s = sourceRow(y);
        T* d = dest.pixelPtr(area.left, y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c)
                d[df.colorIndex(c)] = s[sf.colorIndex(c)];
            s += source.pixelStep;
            d += dest.pixelStep;
        }
    }
}

template <typename T>
void resampleImage(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect,
                   int filter)
{
    // The unsigned cast turns a negative code into a huge one, so a single comparison rejects both
    // ends. It runs before the equal-size copy, which therefore cannot hide a bad code.
    if (unsigned(filter) > unsigned(Lanczos3))
        throw std::invalid_argument("resampling: unknown filter code " + std::to_string(filter));
    // A source left of 10 and a destination left of 4 give offset -6, so destination column 4
    // reads source column 10.
    if (sourceRect.width() == destRect.width() && sourceRect.height() == destRect.height()) {
        copyPixels(dest, source, IntPoint(destRect.left - sourceRect.left, destRect.top - sourceRect.top));
        return;
    }
    // Reached only when the sizes differ, so this code copies at equal size and otherwise leaves
    // dest untouched.
    if (filter == NoFilter)
        return;
    // Inverted rectangles are fine (they mirror); only a zero extent has no
    // mapping.
    if (sourceRect.width() == 0 || sourceRect.height() == 0 || destRect.width() == 0 || destRect.height() == 0)
        throw std::invalid_argument("resampling: source or destination rectangle has no width or height");
    if (dest.rect.isEmpty())
        return;
    if (source.rect.isEmpty())
        throw std::invalid_argument("resampling: the source buffer holds no pixels");
    // The kernels use one step for both images and write rows as contiguous samples, so padding or
    // a different sample count would misplace data.
    if (source.format.samplesPerPixel != dest.format.samplesPerPixel || source.pixelStep != dest.pixelStep ||
        dest.pixelStep != dest.format.samplesPerPixel)
        throw std::invalid_argument("resampling: source and destination pixel layouts differ");

    switch (filter) {
    case NearestClamped: resampleNearest(dest, source, sourceRect, destRect); break;
    case Triangle:
        // The 4-tap kernel is used only when the source buffer has at least 4 pixels in both
        // directions.
        if (source.rect.width() < 4 || source.rect.height() < 4)
            resampleNearest(dest, source, sourceRect, destRect);
        else
            resampleTable4(dest, source, sourceRect, destRect,
                           makeTriangleTable(resampleWidening(sourceRect, destRect)));
        break;
    case Cubic: resampleTable4(dest, source, sourceRect, destRect, makeCubicTable()); break;
    case Lanczos2LobeWide:
        resampleTable8(dest, source, sourceRect, destRect,
                       makeLanczos2LobeTable(resampleWidening(sourceRect, destRect)));
        break;
    case Lanczos2Lobe: resampleTable8(dest, source, sourceRect, destRect, makeLanczos2LobeTable(1.0f)); break;
    case NearestFast: resampleNearestFast(dest, source, sourceRect, destRect); break;
    case Lanczos3: resampleLanczos(dest, source, sourceRect, destRect); break;
    default: break;
    }
}

// The templates are defined in this source file, so other files link against these instances:
// float can be copied but not resampled.
template void copyPixels<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntPoint&);
template void copyPixels<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntPoint&);
template void copyPixels<float>(Image<float>&, const Image<float>&, const IntPoint&);
template void resampleImage<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntRect&,
                                           const IntRect&, int);
template void resampleImage<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&,
                                            const IntRect&, int);
