/*
 * Turns the outcome of each task into one of four codes and folds many such codes into the most
 * severe one.
 */
#include "render/pipeline/VxResult.h"

#include "base/core/RenderException.h"
#include "render/pipeline/RenderStageTask.h"

#include <new>

VxResult VxResult::fromCode(int code)
{
    switch (code) {
    case Done:
    case Cancelled:
    case Error: return VxResult(code);
    case OutOfMemory: return VxResult(OutOfMemory);
    case -128: // user cancel of the host
        return VxResult(Cancelled);
    case -12100: // host's out-of-memory code
        return VxResult(OutOfMemory);
    // A code outside the list, such as 2 or -7, is an error and never passes for success.
    default: return VxResult(Error);
    }
}

void reduceVxResult(VxResult& accumulated, const VxResult& next)
{
    switch (next.code()) {
    case VxResult::OutOfMemory: accumulated = VxResult::OutOfMemory; break;
    case VxResult::Error:
        // Out of memory is not overwritten here: -108 followed by -1 stays -108.
        if (accumulated.code() == VxResult::Done || accumulated.code() == VxResult::Cancelled)
            accumulated = VxResult::Error;
        break;
    case VxResult::Cancelled:
        if (accumulated.code() == VxResult::Done)
            accumulated = VxResult::Cancelled;
        break;
    default: break;
    }
}

VxResult ProcessTask::operator()(std::shared_ptr<RenderStageTask> task) const
{
    VxResult result = VxResult::Done;
    try {
        task->run();
    } catch (const RenderAbortException&) {
        result = VxResult::Cancelled;
    } catch (const std::bad_alloc&) {
        result = VxResult::OutOfMemory;
    } catch (...) {
        result = VxResult::Error;
    }
    // Gives up this call's reference before the result goes out, so a task nobody else holds is
    // destroyed here.
    task.reset();
    return result;
}
