#pragma once

#include "base/core/IntRect.h"
#include "plugins/filter/HostInterface.h"

#include <cstdint>
#include <vector>

// Every read and write of the host's filter record, over the process-wide
// filterRecord. Rectangles here are {left, top, right, bottom}; the record's
// are {top, left, bottom, right}, in the 32-bit big-document fields when the
// plug-in uses 32-bit coordinates, else in the 16-bit fields.

struct IntSize
{
    std::int32_t width = 0;
    std::int32_t height = 0;
};

bool uses32BitCoordinates();
bool hostProcsAvailable();
IntSize imageSize();
IntRect imageRect();
IntRect wholeRect();
IntRect filterRect();
IntRect inRect();
IntRect outRect();
IntRect maskRect();
IntRect selectionBounds();
int inputPlaneCount();
int outputPlaneCount();
int bytesPerSample();
bool filterCaseHasSelection();
bool filterCaseTransparentNoSelection();
void foregroundColor8(std::uint8_t rgb[3]);
void backgroundColor8(std::uint8_t rgb[3]);
std::intptr_t hostWindow();
// A simple host property ('8BIM' signature, index 0); false when missing.
bool hostPropertyNonZero(std::int32_t key);
bool playedBackInAction();
bool inSmartLayer();
std::int32_t iccProfileSize();
std::vector<std::uint8_t> iccProfileBytes();

void setInRect(const IntRect& rect);
void setOutRect(const IntRect& rect);
void setMaskRect(const IntRect& rect);
void resetRequests();
void requestSinglePixel();
int advanceState();
HostHandle newHandle(std::int32_t size);
void disposeHandle(HostHandle handle);
std::int32_t handleSize(HostHandle handle);

// Record conversions, exposed for the tests.
IntRect fromHostRect(const HostRect16& r);
IntRect fromHostRect(const HostRect32& r);
HostRect16 toHostRect16(const IntRect& r);
HostRect32 toHostRect32(const IntRect& r);
