#pragma once

#include "base/core/IntRect.h"
#include "render/passes/ClarityStats.h"
#include "render/passes/GlobalStatsSettings.h"
#include "render/pipeline/RenderStageTask.h"

#include <memory>

class AbortTester;
class ProgressUpdateSink;
class VxImageBuffer;

// Measures one band of the working image into its record.
class GlobalStatsRenderStageTask : public RenderStageTask
{
public:
    GlobalStatsRenderStageTask(RenderStage* stage, RenderContext* context, std::shared_ptr<VxImageBuffer> band,
                               ClarityStats* record);
    ~GlobalStatsRenderStageTask() override;
    void run() override;

    // Non-owning view of the band; the record belongs to the pipeline.
    std::shared_ptr<VxImageBuffer> band;
    ClarityStats* record;
};

// The body of run: gathers one band into its record and normalises it.
void gatherGlobalStatistics(GlobalStatsRenderStageTask* task, RenderContext* context, ProgressUpdateSink* range,
                            const VxImageBuffer& band, ClarityStats& record, int step);

// Sparse-grid sums of an 8-bit (M = 255) or 16-bit (M = 32768) band, not yet
// normalised, and its detail level; returns the sample count.
int gatherImageStatistics8(const VxImageBuffer& band, ClarityStats& record, int step, GlobalStatsSettings& settings,
                           AbortTester* abortTester, ProgressUpdateSink* range);
int gatherImageStatistics16(const VxImageBuffer& band, ClarityStats& record, int step, GlobalStatsSettings& settings,
                            AbortTester* abortTester, ProgressUpdateSink* range);

// Root mean square of grey minus its edge-preserving smoothing over a float
// RGB image.
float measureDetailRms(GlobalStatsSettings& settings, const VxImageBuffer& image);

// The settings of the detail filter: sigma 21, range sigma 0.2.
GlobalStatsSettings detailFilterSettings();

// Sampling step of the stage for a working image.
int globalStatsStep(const IntRect& workRect);
