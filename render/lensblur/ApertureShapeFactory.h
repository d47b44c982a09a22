#pragma once

#include <QString>

class ApertureKernel;

// Zoom control value to the kernel's zoom factor: 1 + 4 zoom / 100.
float bokehZoomFactor(float zoom);

// Fills kernel with the shape named by kernelId ("Internal&Circle",
// "Internal&Heart", "Internal&3 Blades" .. "Internal&11 Blades"; anything
// else is the circle) at the given radius. The kernel keeps its previous
// shape if building the new one runs out of memory.
void createApertureKernel(const QString& kernelId, float radius, int curvature, int rotation, int creamy, int zoom,
                          bool useOrbiskKernels, ApertureKernel& kernel);
