/*
 * Turns a pending abort into a RenderAbortException that unwinds the render.
 */
#include "render/pipeline/AbortTester.h"

#include "render/pipeline/RenderException.h"

AbortTester::~AbortTester() = default;

void AbortTester::throwIfAborted()
{
    if (isAborted())
        throw RenderAbortException();
}
