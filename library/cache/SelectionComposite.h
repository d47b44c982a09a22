#pragma once

#include "base/core/VxImageBuffer.h"

// A look rendered from the document of a plug-in session reaches the
// document only inside the host's selection: the plug-in mixes each pixel it
// writes back with the pixel it replaces by the selection's weight. Views
// show the render the same way, so what the preview shows is what Apply
// writes.

// Mixes `rendered` with `source` by `mask` wherever they overlap: a mask
// sample of full value keeps the rendered pixel, 0 gives back the source
// pixel, values between mix; pixels outside the mask's rectangle are not
// selected. The mask holds one sample per pixel in the source's coordinates
// (255, 32768 or 1.0 is full). Returns false and changes nothing when the
// buffers do not share a sample layout.
bool applySelectionToRender(VxImageBuffer& rendered, const VxImageBuffer& source, const VxImageBuffer& mask);
