#pragma once

// Base of the per-render state that a later pass keeps in the product
// pipeline (overlay layers, blur regions, per-tile statistics records). The
// setup stage's builders or a stage's createTasks make it on the driver's
// thread; tasks only read it.
class PipelineState
{
public:
    virtual ~PipelineState();
};
