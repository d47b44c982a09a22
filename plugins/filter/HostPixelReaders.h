#pragma once

#include "base/core/IntRect.h"
#include "base/core/PixelFormat.h"
#include "base/core/VxImageBuffer.h"
#include "ipc/core/BandPixels.h" // selectionMaskFormat, the format of the masks made here

#include <memory>

// The host's selection, read once per run into a one-channel buffer at the
// document's depth, and the host's pixel format.
int readSelectionMask(std::unique_ptr<VxImageBuffer>& selectionMask, bool& selectionFullySelected,
                      bool& maskFromTransparency);
// Asks the host for its 8-bit mask over rect; the view wraps the host's memory.
int readHostMask(std::unique_ptr<VxImageBuffer>& view, const IntRect& rect);
// Bytes per sample 1, 2 or 4: converts the host's 8-bit view.
int buildSelectionMask(std::unique_ptr<VxImageBuffer>& selectionMask, const VxImageBuffer& view,
                       bool& selectionFullySelected, int bytesPerSample);
int fillSelectionMask(std::unique_ptr<VxImageBuffer>& selectionMask, const IntRect& rect, int bytesPerSample);
PixelFormat hostPixelFormat();
