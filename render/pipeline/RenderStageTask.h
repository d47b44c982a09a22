#pragma once

#include <memory>

class ProgressUpdateSink;
class RenderStage;
class VxImageBuffer;
struct RenderContext;

// The work of one stage for one tile (or one block) of a render.
class RenderStageTask
{
public:
    RenderStageTask(RenderStage* stage, RenderContext* context)
        : stage(stage)
        , context(context)
    {
    }
    virtual ~RenderStageTask();

    // Does the work; cancellation and failure leave it as exceptions.
    virtual void run() = 0;
    virtual std::shared_ptr<ProgressUpdateSink> progress() const { return m_progress; }
    virtual void setProgress(std::shared_ptr<ProgressUpdateSink> sink) { m_progress = std::move(sink); }

    RenderStage* stage;
    RenderContext* context;

protected:
    std::shared_ptr<ProgressUpdateSink> m_progress;
};

// A task that writes one tile: a view of the context's output.
class TileRenderStageTask : public RenderStageTask
{
public:
    using RenderStageTask::RenderStageTask;
    ~TileRenderStageTask() override;

    std::shared_ptr<VxImageBuffer> tile;
};
