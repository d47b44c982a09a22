#include "render/pipeline/RenderStageTask.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"

RenderStageTask::~RenderStageTask() = default;

TileRenderStageTask::~TileRenderStageTask()
{
    // The tile goes before the progress sink.
    tile.reset();
}
