/*
 * Looks up the band records in the pipeline's keyed state; the returned pointer borrows from that
 * state.
 */
#include "render/passes/StatsTileRecords.h"

#include "render/pipeline/LumetraRenderPipeline.h"

const std::vector<ClarityStats>* findStatsTileRecords(const LumetraRenderPipeline& pipeline)
{
    const StatsTileRecords* state = pipeline.findState<StatsTileRecords>(kStatsTileRecordsKey);
    return state ? &state->statsTileRecords : nullptr;
}
