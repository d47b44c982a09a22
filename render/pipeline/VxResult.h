#pragma once

#include <cstdint>
#include <memory>

class RenderStageTask;

// Result code of a render: 0 done, 1 cancelled, -1 error, -108 out of memory.
class VxResult
{
public:
    enum : int32_t { Done = 0, Cancelled = 1, Error = -1, OutOfMemory = -108 };

    constexpr VxResult(int32_t code = Done)
        : m_code(code)
    {
    }
    constexpr int32_t code() const { return m_code; }
    constexpr operator int32_t() const { return m_code; }

    // Maps a status code of any origin onto the four render codes.
    static VxResult fromCode(int code);

private:
    int32_t m_code;
};

// Folds one task result into the accumulated one; severity -108 > -1 > 1 > 0,
// so the fold does not depend on the order the tasks finish in.
void reduceVxResult(VxResult& accumulated, const VxResult& next);

// Runs one task and turns its exceptions into a result code (map function of
// the block driver's map-reduce).
struct ProcessTask
{
    using result_type = VxResult;
    VxResult operator()(std::shared_ptr<RenderStageTask> task) const;
};
