#pragma once

#include "render/passes/ClarityStats.h"
#include "render/pipeline/PipelineState.h"

#include <vector>

class LumetraRenderPipeline;

// The per-band records of the global statistics stage, kept in the product
// pipeline under kStatsTileRecordsKey: one per band of the current render,
// in band order, written by the stage's tasks, read by the main tasks.
class StatsTileRecords : public PipelineState
{
public:
    std::vector<ClarityStats> statsTileRecords;
};

constexpr const char* kStatsTileRecordsKey = "statsTileRecords";

// The records of the current render, or null before the stage has run.
const std::vector<ClarityStats>* findStatsTileRecords(const LumetraRenderPipeline& pipeline);
