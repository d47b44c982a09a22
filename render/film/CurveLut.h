#pragma once

class ProgressUpdateSink;
class VxImageBuffer;
struct RenderContext;

// Sample the tone curves of the parameter set (CErg, CEre, CEgr, CEbl and
// push processing) into a one-row lookup image holding the identity ramp.
void buildBlackAndWhiteCurveLut(RenderContext& context, ProgressUpdateSink* progress, VxImageBuffer& lut);
void buildColorCurveLut(RenderContext& context, ProgressUpdateSink* progress, VxImageBuffer& lut);

// Whether any tone curve of the parameter set (with push processing) differs
// from the identity; when none does the lookup images stay ramps and the
// main tasks skip them.
class MediaParams;
bool toneCurvesModified(const MediaParams& params);

// Map the first sample (grey) or the three colour samples of every pixel of
// image through the lookup image; alpha is left alone.
void applyBlackAndWhiteCurveLut(const VxImageBuffer& lut, VxImageBuffer& image, ProgressUpdateSink& progress);
void applyColorCurveLut(const VxImageBuffer& lut, VxImageBuffer& image, ProgressUpdateSink& progress);
