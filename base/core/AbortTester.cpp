/*
 * Turns a positive answer from isAborted() into an exception that unwinds the work.
 */
#include "base/core/AbortTester.h"

#include "base/core/RenderException.h"

AbortTester::~AbortTester() = default;

void AbortTester::throwIfAborted()
{
    if (isAborted())
        throw RenderAbortException();
}
