#pragma once

#include "base/core/IntRect.h"
#include "render/pipeline/RenderRequest.h"
#include "render/pipeline/VxResult.h"

#include <memory>

class MediaParams;
class ProgressAbortDelegate;
class RenderPipeline;
class VxImageBuffer;
struct RenderRequest;

// Runs one request through one pipeline, block by block and stage by stage;
// writes the request's output when it was empty.
VxResult renderInBlocks(RenderRequest& request, std::shared_ptr<RenderPipeline> pipeline);

// The media cache's entry for every render of a photograph with a parameter
// set: the rendered image, or an empty pointer when the render did not
// finish with 0. Fills a request from its arguments and the program's render
// preferences (RenderPreferences).
std::shared_ptr<VxImageBuffer> renderLumetraImage(std::shared_ptr<ProgressAbortDelegate> delegate, int tileCount,
                                                  const MediaParams& params, bool alphaFlag, bool extraFlag,
                                                  bool resetFlag, const IntRect& imageRect, const IntRect& regionRect,
                                                  const IntRect& requestRect, const IntRect& workRect, int itemId,
                                                  int jobKind, std::shared_ptr<VxImageBuffer> source,
                                                  const IntRect& outputRect, std::shared_ptr<VxImageBuffer> mask);

// Same, returning the driver's result code as well (tests, exporter).
std::shared_ptr<VxImageBuffer> renderLumetraImage(std::shared_ptr<ProgressAbortDelegate> delegate, int tileCount,
                                                  const MediaParams& params, bool alphaFlag, bool extraFlag,
                                                  bool resetFlag, const IntRect& imageRect, const IntRect& regionRect,
                                                  const IntRect& requestRect, const IntRect& workRect, int itemId,
                                                  int jobKind, std::shared_ptr<VxImageBuffer> source,
                                                  const IntRect& outputRect, std::shared_ptr<VxImageBuffer> mask,
                                                  VxResult* result);

// The render of a filled request into a new image over `outputRect` (the
// request's output is made here); a grey source is rendered as RGB.
std::shared_ptr<VxImageBuffer> renderLumetraImage(RenderRequest request, const IntRect& outputRect,
                                                  VxResult* result = nullptr);
