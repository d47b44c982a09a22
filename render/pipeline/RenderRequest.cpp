/*
 * Gathers the inputs of a render into one object. Parameters and rectangles are copied, while the
 * images and the delegate are held through shared pointers, so their pixels stay shared with the
 * caller.
 */
#include "render/pipeline/RenderRequest.h"

#include "base/core/VxImageBuffer.h"
#include "params/SettingKeys.h"
#include "base/core/ProgressAbortDelegate.h"

RenderRequest::RenderRequest(std::shared_ptr<ProgressAbortDelegate> delegate, int32_t orientation, int32_t tileCount,
                             const MediaParams& params, bool alphaFlag, const IntRect& imageRect,
                             const IntRect& regionRect, const IntRect& requestRect, const IntRect& workRect,
                             int32_t itemId, int32_t jobKind, std::shared_ptr<VxImageBuffer> source,
                             std::shared_ptr<VxImageBuffer> output, std::shared_ptr<VxImageBuffer> mask)
    : tileCount(tileCount)
    , orientation(orientation)
    , alphaFlag(alphaFlag)
    , params(params)
    , imageRect(imageRect)
    , regionRect(regionRect)
    , requestRect(requestRect)
    , workRect(workRect)
    , itemId(itemId)
    , jobKind(jobKind)
    , delegate(std::move(delegate))
    , source(std::move(source))
    , output(std::move(output))
    , mask(std::move(mask))
{
    // The orientation argument overrides whatever the parameter set carried. `this->` is needed
    // because the const argument of the same name hides the member.
    this->params.setValue(kKeyInputOrientation, orientation);
}

RenderRequest::~RenderRequest()
{
    // Images are let go before the delegate, independent of the member order.
    mask.reset();
    output.reset();
    source.reset();
    delegate.reset();
}
