/*
 * Holds the out-of-line virtual destructor through which derived per-render states are destroyed.
 */
#include "render/pipeline/PipelineState.h"

PipelineState::~PipelineState() = default;
