#pragma once

#include "base/core/IntRect.h"

#include <memory>
#include <vector>

class MediaParams;
class VxImageBuffer;
template <class T>
class SingleChannelImage;

// Moving pixels between the block's 8- or 16-bit buffers, the lens-blur
// planes and float work images (4-byte samples, nominal range 0..1).

// source 8 or 16 bit -> float work image with the same samples per pixel,
// over the overlap of the two rectangles.
void convertToWorkImage(const VxImageBuffer& source, VxImageBuffer& work);
// float work image -> 8 or 16 bit destination; clamps the work image in
// place to 0..1 on the way.
void convertFromWorkImage(VxImageBuffer& work, VxImageBuffer& destination);
// Lens-blur planes (linear light, premultiplied when `premultiplied`) ->
// gamma-encoded work image.
void channelImagesToWorkImage(const std::vector<std::shared_ptr<SingleChannelImage<float>>>& planes, bool premultiplied,
                              VxImageBuffer& work);
// Float copy over rect between images of possibly different layouts.
void copyFloatPixels(VxImageBuffer& destination, const VxImageBuffer& source, const IntRect& rect);
// Straight <-> premultiplied alpha, in place; images without alpha are left
// alone.
void premultiplyAlpha(VxImageBuffer& image);
void unpremultiplyAlpha(VxImageBuffer& image);

class PixelFormat;
// The one-channel float format of the black-and-white look's grey work
// image (gamma 2.2, no working space).
PixelFormat greyWorkFormat(bool hasAlpha);

// A new float work image over rect in `format` (4 bytes per sample).
std::shared_ptr<VxImageBuffer> makeWorkImage(const PixelFormat& format, const IntRect& rect);
