/*
 * Gives stages their defaults: no extra input and a cost of 1.
 */
#include "render/pipeline/RenderStage.h"

RenderStage::~RenderStage() = default;

void RenderStage::growRequiredRect(IntRect&, const IntRect&, RenderContext*, WorkSize&, IntRect&)
{
}

double RenderStage::cost(RenderContext*)
{
    return 1.0;
}
