/*
 * Gives the plug-in one view of the host's filter record, whichever coordinate size the host uses.
 * Rectangles are read and written through helpers that ask uses32BitCoordinates on each call, so
 * callers work in IntRect alone. A request to the host is built in the shared filterRecord:
 * resetRequests clears the old one, the setters fill in planes and rectangles, and advanceState
 * hands it over. Most helpers dereference the record without a test, so it must be set before they
 * are used.
 */
#include "plugins/filter/FilterRecordAccess.h"

#include "plugins/filter/FilterGlobals.h"
#include "plugins/filter/PluginState.h"

#include <cstring>

IntRect fromHostRect(const HostRect16& r)
{
    return IntRect(r.left, r.top, r.right, r.bottom);
}
IntRect fromHostRect(const HostRect32& r)
{
    return IntRect(r.left, r.top, r.right, r.bottom);
}
// The host's structures run top, left, bottom, right, while IntRect takes left first. Coordinates
// are cut to 16 bits, so this form holds only values from -32768 to 32767.
HostRect16 toHostRect16(const IntRect& r)
{
    return HostRect16{std::int16_t(r.top), std::int16_t(r.left), std::int16_t(r.bottom), std::int16_t(r.right)};
}
HostRect32 toHostRect32(const IntRect& r)
{
    return HostRect32{r.top, r.left, r.bottom, r.right};
}

// The large-document block may be present with its flag unset; then the 16-bit fields are the ones
// in force.
bool uses32BitCoordinates()
{
    return filterRecord && filterRecord->bigDocumentData && filterRecord->bigDocumentData->PluginUsing32BitCoordinates;
}

// Tells whether the host supplies the callbacks and suites this code depends on. propertyProcs is
// not among them, which is why hostPropertyNonZero tests for it itself.
bool hostProcsAvailable()
{
    const FilterRecord* r = filterRecord;
    return r && r->handleProcs && r->abortProc && r->progressProc && r->bufferProcs && r->displayPixels &&
           r->advanceState && r->colorServices;
}

IntSize imageSize()
{
    // The host's points name the horizontal part h and the vertical part v, hence h as the width.
    if (uses32BitCoordinates())
        return IntSize{filterRecord->bigDocumentData->imageSize32.h, filterRecord->bigDocumentData->imageSize32.v};
    return IntSize{filterRecord->imageSize.h, filterRecord->imageSize.v};
}

IntRect imageRect()
{
    IntSize s = imageSize();
    return IntRect(0, 0, s.width, s.height);
}

IntRect wholeRect()
{
    if (uses32BitCoordinates())
        return IntRect(0, 0, filterRecord->bigDocumentData->wholeSize32.h,
                       filterRecord->bigDocumentData->wholeSize32.v);
    return IntRect(0, 0, filterRecord->wholeSize.h, filterRecord->wholeSize.v);
}

IntRect filterRect()
{
    return uses32BitCoordinates() ? fromHostRect(filterRecord->bigDocumentData->filterRect32)
                                  : fromHostRect(filterRecord->filterRect);
}
IntRect inRect()
{
    return uses32BitCoordinates() ? fromHostRect(filterRecord->bigDocumentData->inRect32)
                                  : fromHostRect(filterRecord->inRect);
}
IntRect outRect()
{
    return uses32BitCoordinates() ? fromHostRect(filterRecord->bigDocumentData->outRect32)
                                  : fromHostRect(filterRecord->outRect);
}
IntRect maskRect()
{
    return uses32BitCoordinates() ? fromHostRect(filterRecord->bigDocumentData->maskRect32)
                                  : fromHostRect(filterRecord->maskRect);
}

// The mask's own rectangle takes precedence over the filter rectangle once a mask has been built.
IntRect selectionBounds()
{
    if (globals && globals->selectionMask)
        return globals->selectionMask->rect;
    return filterRect();
}

// Adds up layer, transparency and other planes: 3 + 1 + 0 gives 4. When the host leaves all three
// at 0, the plain plane count is used. The request handlers take this number minus 1 as the last
// plane.
int inputPlaneCount()
{
    const FilterRecord* r = filterRecord;
    int n = r->inLayerPlanes + r->inTransparencyMask + r->inNonLayerPlanes;
    return n != 0 ? n : r->planes;
}
int outputPlaneCount()
{
    const FilterRecord* r = filterRecord;
    int n = r->outLayerPlanes + r->outTransparencyMask + r->outNonLayerPlanes;
    return n != 0 ? n : r->planes;
}

int bytesPerSample()
{
    // A depth of 0 is taken as 8 bits; 16 gives 2 bytes and 32 gives 4.
    int depth = filterRecord->depth == 0 ? 8 : filterRecord->depth;
    return depth / 8;
}

// Covers cases 2, 5 and 7, while filterCaseTransparentNoSelection covers 4 and 6. The sets do not
// overlap, and for other cases both answer false.
bool filterCaseHasSelection()
{
    int c = filterRecord->filterCase;
    return c == 2 || c == 5 || c == 7;
}
bool filterCaseTransparentNoSelection()
{
    int c = filterRecord->filterCase;
    return c == 4 || c == 6;
}

// Keeps the high byte of each 16-bit component without rounding: 0x80FF becomes 0x80.
void foregroundColor8(std::uint8_t rgb[3])
{
    rgb[0] = std::uint8_t(filterRecord->foreground.red >> 8);
    rgb[1] = std::uint8_t(filterRecord->foreground.green >> 8);
    rgb[2] = std::uint8_t(filterRecord->foreground.blue >> 8);
}
void backgroundColor8(std::uint8_t rgb[3])
{
    rgb[0] = std::uint8_t(filterRecord->background.red >> 8);
    rgb[1] = std::uint8_t(filterRecord->background.green >> 8);
    rgb[2] = std::uint8_t(filterRecord->background.blue >> 8);
}

std::intptr_t hostWindow()
{
    return filterRecord && filterRecord->platformData ? filterRecord->platformData->hwnd : 0;
}

// A missing property suite, a failed query and a value of 0 all give false, so callers cannot tell
// "no" from "unknown".
bool hostPropertyNonZero(std::int32_t key)
{
    if (!filterRecord || !filterRecord->propertyProcs || !filterRecord->propertyProcs->getPropertyProc)
        return false;
    std::intptr_t value = 0;
    if (filterRecord->propertyProcs->getPropertyProc(hostCode("8BIM"), key, 0, &value, nullptr) != 0)
        return false;
    return value != 0;
}
bool playedBackInAction()
{
    return hostPropertyNonZero(hostCode("plip"));
}
bool inSmartLayer()
{
    return hostPropertyNonZero(hostCode("liss"));
}

std::int32_t iccProfileSize()
{
    if (!filterRecord || !filterRecord->iCCprofileData || !filterRecord->handleProcs)
        return 0;
    return handleSize(filterRecord->iCCprofileData);
}

// Returns a copy, so the handle is locked only during this call. The result is empty when there is
// no profile or the lock yields no pointer; the unlock follows in either case.
std::vector<std::uint8_t> iccProfileBytes()
{
    std::vector<std::uint8_t> bytes;
    const std::int32_t size = iccProfileSize();
    if (size <= 0)
        return bytes;
    void* p = filterRecord->handleProcs->lockProc(filterRecord->iCCprofileData, false);
    if (p) {
        bytes.resize(std::size_t(size));
        std::memcpy(bytes.data(), p, std::size_t(size));
    }
    filterRecord->handleProcs->unlockProc(filterRecord->iCCprofileData);
    return bytes;
}

// Writes only the rectangle of the coordinate size in force, the same one inRect reads back; the
// other keeps its old value.
void setInRect(const IntRect& rect)
{
    if (uses32BitCoordinates())
        filterRecord->bigDocumentData->inRect32 = toHostRect32(rect);
    else
        filterRecord->inRect = toHostRect16(rect);
}
void setOutRect(const IntRect& rect)
{
    if (uses32BitCoordinates())
        filterRecord->bigDocumentData->outRect32 = toHostRect32(rect);
    else
        filterRecord->outRect = toHostRect16(rect);
}
void setMaskRect(const IntRect& rect)
{
    if (uses32BitCoordinates())
        filterRecord->bigDocumentData->maskRect32 = toHostRect32(rect);
    else
        filterRecord->maskRect = toHostRect16(rect);
}

// Clears what an earlier request left behind, so the next advanceState does not repeat it. Input
// and output become empty and both rates return to 1.0 in 16.16 fixed point. The plane numbers are
// not reset, so a new request has to set its own.
void resetRequests()
{
    if (!filterRecord)
        return;
    setInRect(IntRect(0, 0, 0, 0));
    filterRecord->inputRate = 0x10000;
    setOutRect(IntRect(0, 0, 0, 0));
    // The corner always comes from the 16-bit filter rectangle.
    const HostRect16& f = filterRecord->filterRect;
    // Left equals right and top equals bottom, so the mask request is empty although it sits at
    // the filter rectangle's corner.
    setMaskRect(IntRect(f.left, f.top, f.left, f.top));
    filterRecord->maskRate = 0x10000;
}

// Only prepares the record for the top left pixel of plane 0; the host acts on it when
// advanceState is called.
void requestSinglePixel()
{
    resetRequests();
    filterRecord->inLoPlane = filterRecord->inHiPlane = 0;
    setInRect(IntRect(0, 0, 1, 1));
}

int advanceState()
{
    return filterRecord->advanceState();
}

// The three handle helpers use handleProcs without a test; callers check it first, as
// iccProfileSize does.
HostHandle newHandle(std::int32_t size)
{
    return filterRecord->handleProcs->newProc(size);
}
void disposeHandle(HostHandle handle)
{
    filterRecord->handleProcs->disposeProc(handle);
}
std::int32_t handleSize(HostHandle handle)
{
    return filterRecord->handleProcs->getSizeProc(handle);
}
