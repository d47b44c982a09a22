#pragma once

#include "base/core/Image.h"
#include "base/core/IntRect.h"

// Copies source into dest with layout conversion (alpha present or not,
// first or last). Destination pixel (x, y) takes source pixel
// (x - offset.x, y - offset.y); where the two do not overlap nothing is
// written.
template <typename T>
void copyPixels(Image<T>& dest, const Image<T>& source, const IntPoint& offset = IntPoint());

// The per-sample-type driver of VxImageBuffer::resampleTo.
template <typename T>
void resampleImage(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect,
                   int filter);
