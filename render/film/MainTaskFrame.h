#pragma once

#include "base/core/IntRect.h"
#include "base/core/ProgressUpdateSink.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class AbortTester;
class LumetraRenderPipeline;
class MainTaskPhasePool;
class MainTaskStripPool;
struct LookSettings;
struct OverlaySettings;
class TileRenderStageTask;
class OverlayLayerState;
class PixelFormat;
class VxImageBuffer;
struct RenderContext;

// Stands in for the progress sink of a task run without one.
struct NullProgressSink : ProgressUpdateSink
{
    void update(double) override { }
};

// The frame the two main tasks share: source choice, grown rectangle and
// the raw copy for tiles whose grown rectangle misses the source.
struct MainTaskFrame
{
    LumetraRenderPipeline* pipeline = nullptr;
    IntRect sourceRect;
    IntRect grown;
    int margin = 0;
};

MainTaskFrame prepareMainTaskFrame(TileRenderStageTask& task, const LookSettings& look);
// Raw bytes of (input ∩ tile) into the tile.
void copyInputIntoTile(const RenderContext& ctx, VxImageBuffer& tile);
// Fills the work image from the lens-blur planes or the block input.
void fillWorkImage(const MainTaskFrame& frame, const RenderContext& ctx, VxImageBuffer& work);
// Sets the colour samples (0..channels) of every pixel to clamp(v, 0, 1).
void clampColourSamples(VxImageBuffer& image, int channels);
// work = copy + (work - copy) * w on the first `channels` colour samples.
void blendTowardsCopy(VxImageBuffer& work, const VxImageBuffer& copy, float w, int channels);

// The overlay layers both looks lay over the work image: the texture and
// light-effect layers before the grain, the border after it (so the frame
// carries no grain).
class MainTaskOverlays
{
public:
    MainTaskOverlays(const OverlayLayerState* layers, const OverlaySettings& settings);

    void compositeEffects(const RenderContext& ctx, ProgressUpdateSink* progress, VxImageBuffer& work,
                          AbortTester& abort) const;
    void compositeBorder(const RenderContext& ctx, ProgressUpdateSink* progress, VxImageBuffer& work,
                         AbortTester& abort) const;

private:
    const OverlayLayerState* m_layers = nullptr;
    const OverlaySettings& m_settings;
};

// Strips are on (a budget is set) and the look is pointwise.
bool mainTaskRendersInStrips(const LookSettings& look);
// `area` cut into strips of whole rows whose float image (`workPixelBytes` a
// pixel) stays within `budget` bytes (at least one row a strip).
std::vector<IntRect> mainTaskStrips(const IntRect& area, size_t workPixelBytes, size_t budget);
// The strips one run of pointwise passes inside a look with spatial passes
// goes through: `area` cut to `budget` bytes of `workPixelBytes` a pixel, or
// `area` whole when `whole` is set or no budget is (0). Strips keep a few
// rows in the core's cache from the first of those passes to the last.
std::vector<IntRect> mainTaskPhaseStrips(const IntRect& area, size_t workPixelBytes, size_t budget, bool whole);
// Runs `render` over each of `strips`, reporting to `progress` after each;
// the passes inside report nothing. With a pool, tasks done with their own
// tiles help.
void renderMainTaskPhase(MainTaskPhasePool* pool, const std::vector<IntRect>& strips, ProgressUpdateSink& progress,
                         const std::function<void(const IntRect&, ProgressUpdateSink&)>& render);
// The part `strip` of a work image that covers the whole phase (a view of
// its rows), or a work image of its own for the strip when there is none.
std::shared_ptr<VxImageBuffer> workImageForStrip(const std::shared_ptr<VxImageBuffer>& whole, const PixelFormat& format,
                                                 const IntRect& strip);

// Renders `strips` of the tile `tile` of `pool` one after the other through
// `render`, reporting to `progress` after each, then the strips other tiles
// of the pool still have left, reporting none. Without a pool, just the
// strips.
void renderMainTaskStrips(MainTaskStripPool* pool, size_t tile, const std::vector<IntRect>& strips,
                          ProgressUpdateSink& progress,
                          const std::function<void(const IntRect&, ProgressUpdateSink&)>& render);
