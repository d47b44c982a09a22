#pragma once

#include "base/core/VxImageBuffer.h"
#include "params/MediaParams.h"
#include "render/pipeline/RenderRequest.h"

#include <cstdint>
#include <functional>
#include <memory>

// A four-character code from text known only at run time.
inline int32_t key(const char* code)
{
    return int32_t((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                   (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

// Product parameter table registered once for the whole test program.
void registerProductParameters();

// An RGB (optionally RGBA) image with deterministic pseudo-random samples.
std::shared_ptr<VxImageBuffer> makeRandomImage(int width, int height, int bytesPerSample, bool alpha = false,
                                               uint32_t seed = 1);

// Renders params over the whole image through the product pipeline; `fill`
// sets the request's own fields (seed, memory, strip budget, grain switch).
std::shared_ptr<VxImageBuffer> renderWhole(const MediaParams& params, std::shared_ptr<VxImageBuffer> source,
                                           int tileCount, int jobKind = 0, int* result = nullptr,
                                           const std::function<void(RenderRequest&)>& fill = {});

// True when both images have the same rectangle and identical samples.
bool samePixels(const VxImageBuffer& a, const VxImageBuffer& b);
// Largest absolute sample difference (over the overlap).
int maxDifference(const VxImageBuffer& a, const VxImageBuffer& b);
