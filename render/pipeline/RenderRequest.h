#pragma once

#include "base/core/IntRect.h"
#include "params/MediaParams.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ProgressAbortDelegate;
class VxImageBuffer;

// The strip budget of looks whose passes are all pointwise: a quarter of a
// core's L2, so the work image and the copies some looks keep of it
// (intensity, infrared source) fit beside the source and output rows.
constexpr size_t kDefaultStripBytes = 256 * 1024;

// Everything one render takes: what to render, from which source, into
// which output, with which parameters, and the choices of its caller (seed,
// memory, speed, grain). render/ reads no preferences: the caller fills
// these fields. Owns copies of everything it holds.
struct RenderRequest
{
    RenderRequest(std::shared_ptr<ProgressAbortDelegate> delegate, int32_t orientation, int32_t tileCount,
                  const MediaParams& params, bool alphaFlag, const IntRect& imageRect, const IntRect& regionRect,
                  const IntRect& requestRect, const IntRect& workRect, int32_t itemId, int32_t jobKind,
                  std::shared_ptr<VxImageBuffer> source, std::shared_ptr<VxImageBuffer> output,
                  std::shared_ptr<VxImageBuffer> mask);
    ~RenderRequest();

    // Tasks a stage cuts a block into.
    int32_t tileCount;
    // EXIF orientation code of the source (1 = upright).
    int32_t orientation;
    bool alphaFlag;
    MediaParams params;
    IntRect imageRect;
    IntRect regionRect;
    IntRect requestRect;
    IntRect workRect;
    int32_t itemId;
    int32_t jobKind;
    // Progress reports and the abort question; may be null.
    std::shared_ptr<ProgressAbortDelegate> delegate;
    std::shared_ptr<VxImageBuffer> source;
    // Made by the block driver when empty.
    std::shared_ptr<VxImageBuffer> output;
    std::shared_ptr<VxImageBuffer> mask;

    // Added to the look's RndS by the grain; negative takes the clock's
    // millisecond, so interactive renders differ from one to the next while
    // a batch can repeat itself.
    int32_t seed = -1;
    // Strip budget in bytes (kDefaultStripBytes); 0 renders every tile whole.
    size_t stripBytes = kDefaultStripBytes;
    // Physical memory the blocks are sized from; 0 measures the machine.
    uint64_t physicalMemory = 0;
    // "Favor Speed Factor", 0 (memory) to 100 (speed); clamped.
    int favorSpeed = 50;
    // "Disable Grain": no grain whatever the look says.
    bool grainDisabled = false;
};
