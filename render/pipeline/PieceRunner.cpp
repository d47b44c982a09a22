#include "render/pipeline/PieceRunner.h"

#include <algorithm>

namespace {

class SerialPieces : public PieceRunner
{
public:
    void run(size_t count, const std::function<void(size_t)>& piece) override
    {
        for (size_t i = 0; i < count; ++i)
            piece(i);
    }
    size_t threads() const override { return 1; }
};

// Pieces a thread: few enough that a piece is far longer than taking it,
// enough that the last ones to finish are short. At eight, in a look with
// every pass that reads neighbours, each step's owner waited for the last
// pieces of its step for 7.5% of the render; at sixteen, for 5%.
constexpr long kPiecesPerThread = 16;

} // namespace

PieceRunner& serialPieces()
{
    static SerialPieces serial;
    return serial;
}

void forEachRun(PieceRunner& runner, long count, long step, const std::function<void(long, long)>& work)
{
    if (count <= 0)
        return;
    step = std::max(1L, step);
    const long threads = long(runner.threads());
    if (threads <= 1) {
        work(0, count);
        return;
    }
    const long steps = (count + step - 1) / step;
    const long pieces = std::min(steps, threads * kPiecesPerThread);
    // Whole steps a piece, the first `extra` pieces one more.
    const long each = steps / pieces;
    const long extra = steps % pieces;
    runner.run(size_t(pieces), [&](size_t i) {
        const long p = long(i);
        const long first = (p * each + std::min(p, extra)) * step;
        const long end = std::min(count, first + (each + (p < extra ? 1 : 0)) * step);
        work(first, end);
    });
}

void forEachRowBand(PieceRunner& runner, const IntRect& area, int step, const std::function<void(const IntRect&)>& work)
{
    if (area.isEmpty())
        return;
    forEachRun(runner, area.height(), step, [&](long first, long end) {
        work(IntRect(area.left, area.top + int(first), area.right, area.top + int(end)));
    });
}
