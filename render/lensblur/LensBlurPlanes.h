#pragma once

#include "render/lensblur/HighlightBoost.h"

class VxImageBuffer;

// Fills the planes (colour first, alpha last when alphaFlag) over the first
// plane's rectangle from an 8- or 16-bit source in linear light, colour
// premultiplied by alpha; positions outside the source are mirrored back
// into it. Other sample widths fill the planes with 0.
void loadLinearPlanes(const VxImageBuffer& source, float gamma, bool alphaFlag, const PlaneList& planes);

// Copies the overlap of two planes.
void copyPlaneOverlap(SingleChannelImage<float>& destination, const SingleChannelImage<float>& source);

// Fills a plane from a one-sample selection mask (8-bit, 16-bit with full
// scale 32768, or float with full scale 1), with a contrast ramp about half
// scale; 0 outside the mask, inverted on request.
void selectionPlaneFromMask(SingleChannelImage<float>& plane, const VxImageBuffer& mask, float contrast, bool invert);

// A plane of one value.
void fillPlane(SingleChannelImage<float>& plane, float value);

// A view of part of a plane (no owned pixels).
std::shared_ptr<SingleChannelImage<float>> planeView(const SingleChannelImage<float>& plane, const IntRect& rect);
