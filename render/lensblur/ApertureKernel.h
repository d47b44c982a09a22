#pragma once

#include "base/core/SingleChannelImage.h"

#include <memory>
#include <vector>

class KernelShapeDescriptor;

// One blur layer: its kernel radius in pixels and the depth it stands for.
struct DepthLayer
{
    float radius = 0.0f;
    float depth = 0.0f;
};

// The aperture of one blur (or one selector thumbnail): shape, radius, edge,
// ring, zoom and the depth layers it is drawn at. Drawing prepares the shape
// again, so one kernel is used by one thread at a time.
class ApertureKernel
{
public:
    ApertureKernel() = default;

    void setShape(std::shared_ptr<KernelShapeDescriptor> shape, float edgeSoftness, float ringSize, float ringDepth,
                  float radius, float zoomFactor);

    // Centred thumbnail drawing, values 0..1, not normalised.
    void renderPreview(float depth, float stretchWeight, float stretchAngle, SingleChannelImage<float>& image);
    // Wrap-around layout with the centre on the image's first pixel, unit
    // sum (the identity when nothing was drawn). True when the radius used,
    // (1 - depth) x radius, is at least 0.5 pixel. Extents that would not
    // fit the image are cut to it.
    bool renderKernel(float depth, float stretchWeight, float stretchAngle, SingleChannelImage<float>& image);
    // Half extents (pixels) of the kernel drawn at depth with this stretch.
    void kernelExtent(float depth, float stretchWeight, float stretchAngle, int& ex, int& ey) const;
    int zoomSteps() const;

    // Replaces the depth layers by those chosen from the depth map's
    // histogram; levelFactor >= 1 gives more layers.
    void computeDepthLayers(const SingleChannelImage<float>& depthMap, float levelFactor);

    std::vector<DepthLayer> depthLayers;
    std::shared_ptr<KernelShapeDescriptor> shape;
    float radius = 0.0f;
    float edgeSoftness = 0.0f;
    float ringSize = 0.0f;
    float ringDepth = 0.0f;
    float zoomFactor = 1.0f;
};

// Layers chosen from a depth histogram for a kernel of radius r (the work of
// computeDepthLayers, reusable when the histogram is shared by many tasks).
std::vector<DepthLayer> chooseDepthLayers(const SingleChannelImage<float>& depthMap, float radius, float levelFactor);

// Bounding box of (0, 0, w, h) turned by angle about (0, 0): its width and
// height.
void rotatedExtent(int w, int h, double angle, int& ex, int& ey);
