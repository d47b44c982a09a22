#pragma once

#include "base/core/IntRect.h"
#include "params/MediaParams.h"

#include <cstdint>
#include <memory>

class ProgressAbortDelegate;
class VxImageBuffer;

// What to render, from which source, into which output, with which
// parameters. Owns copies of everything it holds.
struct RenderRequest
{
    RenderRequest(std::shared_ptr<ProgressAbortDelegate> delegate, int32_t orientation, int32_t tileCount,
                  const MediaParams& params, bool alphaFlag, bool extraFlag, bool resetFlag,
                  const IntRect& imageRect, const IntRect& regionRect, const IntRect& requestRect,
                  const IntRect& workRect, int32_t itemId, int32_t jobKind, std::shared_ptr<VxImageBuffer> source,
                  std::shared_ptr<VxImageBuffer> output, std::shared_ptr<VxImageBuffer> mask);
    ~RenderRequest();

    int32_t tileCount;
    // EXIF orientation code of the source (1 = upright).
    int32_t orientation;
    bool alphaFlag;
    bool extraFlag;
    bool resetFlag;
    MediaParams params;
    IntRect imageRect;
    IntRect regionRect;
    IntRect requestRect;
    IntRect workRect;
    int32_t itemId;
    int32_t jobKind;
    std::shared_ptr<ProgressAbortDelegate> delegate;
    std::shared_ptr<VxImageBuffer> source;
    // Made by the block driver when empty.
    std::shared_ptr<VxImageBuffer> output;
    std::shared_ptr<VxImageBuffer> mask;
};
