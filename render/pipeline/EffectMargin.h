#pragma once

#include "base/core/IntRect.h"

class MediaParams;

// Extra input pixels the effects with a spatial extent (clarity, focus,
// grain, sharpening, halation) read around a block or tile, from the
// parameter set and the size of the request rectangle: the sum of what each
// pass says it reads.
int effectMargin(const MediaParams& params, const IntRect& requestRect);
