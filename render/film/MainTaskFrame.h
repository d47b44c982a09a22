#pragma once

#include "base/core/IntRect.h"
#include "base/core/ProgressUpdateSink.h"
#include "render/film/CenterPoint.h"

#include <memory>

class AbortTester;
class LumetraRenderPipeline;
class MediaParams;
class TileRenderStageTask;
class OverlayLayerState;
class VxImageBuffer;
struct RenderContext;

// Stands in for the progress sink of a task run without one.
struct NullProgressSink : ProgressUpdateSink
{
    void update(double) override {}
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

MainTaskFrame prepareMainTaskFrame(TileRenderStageTask& task);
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
    MainTaskOverlays(const LumetraRenderPipeline& pipeline, const MediaParams& params);

    void compositeEffects(const RenderContext& ctx, ProgressUpdateSink* progress, VxImageBuffer& work,
                          AbortTester& abort) const;
    void compositeBorder(const RenderContext& ctx, ProgressUpdateSink* progress, VxImageBuffer& work,
                         AbortTester& abort) const;

private:
    const OverlayLayerState* m_layers = nullptr;
    bool m_enabled = false;
    CenterPoint m_centre;
    float m_opacity = 1.0f;
    float m_protect = 0.0f;
};
