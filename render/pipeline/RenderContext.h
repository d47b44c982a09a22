#pragma once

#include "base/core/IntRect.h"

#include <cstdint>
#include <memory>

class AbortTester;
class MediaParams;
class VxImageBuffer;

// One per render, on the block driver's stack; tasks get a plain pointer.
// Rectangles, pointers, scale, flags and blockCount are filled once per
// render; input, output and blockIndex change per block.
struct RenderContext
{
    IntRect imageRect;
    IntRect regionRect;
    IntRect requestRect;
    // The unoriented source rectangle (the input stage reads it).
    IntRect sourceImageRect;
    IntRect workRect;
    // workRect mapped through the request's orientation.
    IntRect orientedWorkRect;
    // regionRect in working coordinates.
    IntRect scaledRegion;
    // View of the source over the current block's required rectangle.
    std::shared_ptr<VxImageBuffer> input;
    // View of the output image over the current block.
    std::shared_ptr<VxImageBuffer> output;
    std::shared_ptr<VxImageBuffer> mask;
    MediaParams* params = nullptr;
    AbortTester* abortTester = nullptr;
    // Full-size-to-working factor.
    double scale = 1.0;
    bool alphaFlag = false;
    int32_t jobKind = 0;
    int32_t itemId = 0;
    int32_t blockIndex = 0;
    int32_t blockCount = 0;
};
