/*
 * Turns the host's selection into the plug-in's own mask and describes the host's pixels as a
 * PixelFormat. readSelectionMask is the entry: with a host mask it fetches 8-bit samples through
 * readHostMask and converts them to the document's sample size, otherwise it fills a mask for the
 * filtered rectangle. A null mask with the fully selected flag set stands for the whole image.
 * Host access goes through the shared filterRecord, which must be set first.
 */
#include "plugins/filter/HostPixelReaders.h"

#include "ipc/core/BandPixels.h"
#include "ipc/core/LinkResult.h"
#include "plugins/filter/FilterRecordAccess.h"
#include "plugins/filter/PluginState.h"

#include <algorithm>
#include <cstring>
#include <new>

int readHostMask(std::unique_ptr<VxImageBuffer>& view, const IntRect& rect)
{
    resetRequests();
    setMaskRect(rect);
    const int status = advanceState();
    int result = 0;
    if (status != 0) {
        result = mapHostResult(status);
    } else if (!filterRecord->maskData) {
        result = LinkResult::failed; // a host that says yes but hands over nothing
    } else {
        // The row stride is never less than the width: a host that leaves maskRowBytes at 0 for a
        // mask 300 wide gets 300, so rows do not collapse onto each other.
        const int rowBytes = std::max<int>(filterRecord->maskRowBytes, rect.width());
        view.reset(new VxImageBuffer(filterRecord->maskData, rect, rowBytes, 1, selectionMaskFormat()));
    }
    resetRequests();
    return result;
}

namespace {

template <typename T>
T convertMaskSample(std::uint8_t v);
template <>
std::uint8_t convertMaskSample<std::uint8_t>(std::uint8_t v)
{
    return v;
}
template <>
std::uint16_t convertMaskSample<std::uint16_t>(std::uint8_t v)
{
    // Scales 0..255 to 0..32768, not to 65535; adding 128 rounds to the nearest value. So 1 gives
    // 129, 128 gives 16448 and 255 gives exactly 32768. The value for 255 has to equal
    // fullySelectedSample, since buildMask compares without tolerance.
    return std::uint16_t((std::uint32_t(v) * 32768u + 128u) / 255u);
}
template <>
float convertMaskSample<float>(std::uint8_t v)
{
    return float(v) / 255.0f;
}

// Expects a view with one byte per sample, whatever T is.
template <typename T>
int buildMask(std::unique_ptr<VxImageBuffer>& selectionMask, const VxImageBuffer& view, bool& fullySelected)
{
    IntRect region = view.rect;
    if (region == imageRect()) {
        // The whole image is filtered: keep only the bounds of the selection.
        int l = region.right, t = region.bottom, r = region.left, b = region.top;
        for (int y = view.rect.top; y < view.rect.bottom; ++y) {
            const std::uint8_t* row = view.pixelAddress(view.rect.left, y);
            for (int x = 0; x < view.rect.width(); ++x)
                if (row[x]) {
                    l = std::min(l, view.rect.left + x);
                    r = std::max(r, view.rect.left + x + 1);
                    t = std::min(t, y);
                    b = std::max(b, y + 1);
                }
        }
        region = r > l ? IntRect(l, t, r, b) : IntRect(0, 0, 0, 0);
    }
    selectionMask.reset(new VxImageBuffer(selectionMaskFormat(), region, int(sizeof(T))));
    const IntRect overlap = view.rect.intersected(region);
    if (!overlap.isEmpty()) {
        for (int y = overlap.top; y < overlap.bottom; ++y) {
            const std::uint8_t* src = view.pixelAddress(overlap.left, y);
            T* dst = selectionMask->samplesAt<T>(overlap.left, y);
            for (int x = 0; x < overlap.width(); ++x)
                dst[x] = convertMaskSample<T>(src[x]);
        }
    }
    // The flag speaks of the kept region, not of the image: a hard-edged rectangle inside a larger
    // image gives true, so the mask's rect still matters.
    fullySelected = true;
    for (int y = region.top; y < region.bottom && fullySelected && !region.isEmpty(); ++y) {
        const T* row = selectionMask->samplesAt<T>(region.left, y);
        for (int x = 0; x < region.width(); ++x)
            if (row[x] != fullySelectedSample<T>()) {
                fullySelected = false;
                break;
            }
    }
    return 0;
}

template <typename T>
int fillMask(std::unique_ptr<VxImageBuffer>& selectionMask, const IntRect& rect)
{
    // No buffer is made for the whole image; readSelectionMask has already cleared the pointer,
    // and null then means no restriction.
    if (rect == imageRect())
        return 0;
    selectionMask.reset(new VxImageBuffer(selectionMaskFormat(), rect, int(sizeof(T))));
    fillFullySelected(*selectionMask);
    return 0;
}

} // namespace

int buildSelectionMask(std::unique_ptr<VxImageBuffer>& selectionMask, const VxImageBuffer& view,
                       bool& selectionFullySelected, int bps)
{
    try {
        switch (bps) {
        case 1: return buildMask<std::uint8_t>(selectionMask, view, selectionFullySelected);
        case 2: return buildMask<std::uint16_t>(selectionMask, view, selectionFullySelected);
        case 4: return buildMask<float>(selectionMask, view, selectionFullySelected);
        default: return LinkResult::failed;
        }
    } catch (const std::bad_alloc&) {
        // Drops a partly built mask, so callers do not find one beside an error code.
        selectionMask.reset();
        return LinkResult::memoryFull;
    }
}

int fillSelectionMask(std::unique_ptr<VxImageBuffer>& selectionMask, const IntRect& rect, int bps)
{
    try {
        switch (bps) {
        case 1: return fillMask<std::uint8_t>(selectionMask, rect);
        case 2: return fillMask<std::uint16_t>(selectionMask, rect);
        case 4: return fillMask<float>(selectionMask, rect);
        default: return LinkResult::failed;
        }
    } catch (const std::bad_alloc&) {
        selectionMask.reset();
        return LinkResult::memoryFull;
    }
}

int readSelectionMask(std::unique_ptr<VxImageBuffer>& selectionMask, bool& selectionFullySelected,
                      bool& maskFromTransparency)
{
    resetRequests();
    maskFromTransparency = false;
    if (filterRecord->haveMask) {
        std::unique_ptr<VxImageBuffer> view;
        const int result = readHostMask(view, filterRect());
        if (result != 0)
            return result;
        return buildSelectionMask(selectionMask, *view, selectionFullySelected, bytesPerSample());
    }
    selectionFullySelected = true;
    selectionMask.reset();
    const int bps = bytesPerSample();
    // Sizes other than 1, 2 or 4 bytes have no mask sample type.
    if (bps != 1 && bps != 2 && bps != 4)
        return LinkResult::failed;
    return fillSelectionMask(selectionMask, filterRect(), bps);
}

PixelFormat hostPixelFormat()
{
    const FilterRecord* r = filterRecord;
    int model = PixelFormat::ModelRGB;
    // Modes not listed, such as indexed and multichannel, keep the RGB model.
    switch (r->imageMode) {
    case 1:
    case 10:
    case 17: model = PixelFormat::ModelGray; break;
    case 4:
    case 13: model = PixelFormat::ModelCMYK; break;
    case 8:
    case 15: model = PixelFormat::ModelDuotone; break;
    case 9:
    case 12: model = PixelFormat::ModelLab; break;
    default: break;
    }
    int channels = r->inLayerPlanes + r->inNonLayerPlanes;
    if (channels == 0) {
        switch (r->imageMode) {
        case 1:
        case 8: channels = 1; break;
        case 4: channels = 4; break;
        case 7: channels = r->planes; break;
        default: channels = 3;
        }
    }
    // Alpha follows the output side: transparency that can be read but not written is left out.
    // Three colour planes with writable transparency give 4 samples per pixel, and without it 3.
    const bool alpha = r->outTransparencyMask == 1;
    PixelFormat f(model, channels, alpha, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    f.samplesPerPixel = channels + (alpha ? 1 : 0);
    if (iccProfileSize() != 0) {
        f.iccProfile = std::make_shared<IccProfileBytes>(iccProfileBytes());
        f.workingSpace = PixelFormat::SpaceEmbeddedProfile;
    }
    return f;
}
