#include "render/pipeline/MainRenderStages.h"

#include "render/film/BlackAndWhiteMainRenderStageTask.h"
#include "render/film/ColorFilmMainRenderStageTask.h"
#include "render/pipeline/EffectMargin.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/TileTasks.h"

std::vector<std::shared_ptr<RenderStageTask>> ColorFilmMainRenderStage::createTasks(int tileCount, RenderContext* ctx)
{
    return createTileTasks<ColorFilmMainRenderStageTask>(this, tileCount, ctx);
}

void ColorFilmMainRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext* ctx, WorkSize&,
                                                IntRect& out)
{
    out = rect.inflated(effectMargin(*ctx->params, ctx->requestRect));
}

double ColorFilmMainRenderStage::cost(RenderContext*)
{
    return 1.0;
}

std::vector<std::shared_ptr<RenderStageTask>> BlackAndWhiteMainRenderStage::createTasks(int tileCount,
                                                                                        RenderContext* ctx)
{
    return createTileTasks<BlackAndWhiteMainRenderStageTask>(this, tileCount, ctx);
}

void BlackAndWhiteMainRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext* ctx, WorkSize&,
                                                    IntRect& out)
{
    out = rect.inflated(effectMargin(*ctx->params, ctx->requestRect));
}

double BlackAndWhiteMainRenderStage::cost(RenderContext*)
{
    return 1.0;
}
