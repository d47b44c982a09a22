/*
 * Gives stages access to the render's shared lens-blur state, keeping the key and type in one
 * place.
 */
#include "render/lensblur/LensBlurState.h"

#include "render/pipeline/LumetraRenderPipeline.h"

LensBlurState& LensBlurState::of(LumetraRenderPipeline& pipeline)
{
    return pipeline.state<LensBlurState>(kKey);
}

const LensBlurState* LensBlurState::find(const LumetraRenderPipeline& pipeline)
{
    return pipeline.findState<LensBlurState>(kKey);
}
