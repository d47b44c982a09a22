#pragma once

#include "render/passes/ImageStatistics.h"

class VxImageBuffer;

// Fills curve[0..count-1] with the equalisation curve of histogram over the
// index range [start, end], with counts raised to 2a.
void equalizedCurve(const int* histogram, int start, int end, float* curve, int count, float a);

// The fixed two-hump reference histogram the equalisation works against.
const int* shadowsHighlightsReferenceHistogram();

// The 256-entry offset table of the shadow lift (0..100) and highlight
// recovery (-100..0) for the given statistics; exposed for tests.
void shadowsHighlightsTable(float lift, float recovery, const ImageStatistics& statistics, float table[256]);

// Opens up the shadows and pulls back the highlights of an RGB float image in
// place, keeping each pixel's hue. Alpha untouched.
void applyShadowsHighlights(VxImageBuffer& image, float lift, float recovery, const ImageStatistics& statistics);
