// A conventional filter that inverts the colour planes band by band, leaving
// the selection to the host (autoMask). It exercises the host simulator the
// way a plug-in that does its own pixel work would: rectangles in both
// coordinate forms, suites acquired and released per call, a scratch handle
// per call and a parameters handle that counts the runs.

#include "plugins/filter/HostInterface.h"

#include <cstdint>
#include <cstring>

namespace {

// The height of one request. A filter rectangle of 150 rows is handled in three continue calls, of
// 64, 64 and 22 rows.
constexpr int bandRows = 64;

// Paired by index with suiteVersions. The entry point loops over four entries, so a new suite
// needs a change to both tables, the local array and both loops.
const char* const suiteNames[] = {HOST_DESCRIPTOR_REGISTRY_SUITE, HOST_ACTION_DESCRIPTOR_SUITE, HOST_HANDLE_SUITE,
                                  HOST_ZSTRING_SUITE};
const std::int32_t suiteVersions[] = {1, 2, 2, 1};

// Right and bottom are exclusive. The field order differs from the host's rectangles, which are
// filled top, left, bottom, right, so values are converted by name and not copied across.
struct Rect
{
    std::int32_t left, top, right, bottom;
};

// False until the start selector sets the flag, so the flag must be set before any rectangle is
// read or requested.
bool big(const FilterRecord* r)
{
    return r->bigDocumentData && r->bigDocumentData->PluginUsing32BitCoordinates;
}

Rect filterRect(const FilterRecord* r)
{
    if (big(r)) {
        const HostRect32& f = r->bigDocumentData->filterRect32;
        return Rect{f.left, f.top, f.right, f.bottom};
    }
    return Rect{r->filterRect.left, r->filterRect.top, r->filterRect.right, r->filterRect.bottom};
}

Rect outRect(const FilterRecord* r)
{
    if (big(r)) {
        const HostRect32& f = r->bigDocumentData->outRect32;
        return Rect{f.left, f.top, f.right, f.bottom};
    }
    return Rect{r->outRect.left, r->outRect.top, r->outRect.right, r->outRect.bottom};
}

// Input and output get the same rectangle, which lets invert() walk both buffers with one set of
// row and sample counts.
void request(FilterRecord* r, const Rect& band)
{
    if (big(r)) {
        r->bigDocumentData->inRect32 = HostRect32{band.top, band.left, band.bottom, band.right};
        r->bigDocumentData->outRect32 = r->bigDocumentData->inRect32;
    } else {
        r->inRect = HostRect16{std::int16_t(band.top), std::int16_t(band.left), std::int16_t(band.bottom),
                               std::int16_t(band.right)};
        r->outRect = r->inRect;
    }
}

std::int16_t colourPlanes(const FilterRecord* r)
{
    // When both counts are zero, the fallback takes at most three planes, so four planes give 3
    // and a single plane gives 1.
    std::int16_t n = std::int16_t(r->inLayerPlanes + r->inNonLayerPlanes);
    return n > 0 ? n : std::int16_t(r->planes > 3 ? 3 : r->planes);
}

Rect band(const FilterRecord* r, std::int32_t top)
{
    Rect f = filterRect(r);
    // The last band is clipped: with a bottom of 150, a top of 128 gives 150 and not 192.
    std::int32_t bottom = top + bandRows < f.bottom ? top + bandRows : f.bottom;
    return Rect{f.left, top, f.right, bottom};
}

void invert(FilterRecord* r)
{
    Rect o = outRect(r);
    // The high plane is inclusive, so planes 0 to 2 count as three.
    const int planes = r->outHiPlane - r->outLoPlane + 1;
    const int bps = r->depth == 16 ? 2 : 1;
    if (!r->inData || !r->outData)
        return;
    for (std::int32_t y = 0; y < o.bottom - o.top; ++y) {
        // Rows are stepped by the host's own row bytes, which may differ between the two buffers
        // and from the packed row length.
        const std::uint8_t* in = static_cast<const std::uint8_t*>(r->inData) + std::intptr_t(y) * r->inRowBytes;
        std::uint8_t* out = static_cast<std::uint8_t*>(r->outData) + std::intptr_t(y) * r->outRowBytes;
        const std::int64_t count = std::int64_t(o.right - o.left) * planes;
        if (bps == 1) {
            for (std::int64_t i = 0; i < count; ++i)
                out[i] = std::uint8_t(255 - in[i]);
        } else {
            for (std::int64_t i = 0; i < count; ++i) {
                std::uint16_t v;
                std::memcpy(&v, in + 2 * i, 2);
                // White is 32768 here, so 0 becomes 32768 and 32768 becomes 0. Larger inputs are
                // clamped first, since the subtraction would otherwise go negative and wrap. The
                // memcpy calls avoid assuming that the buffers are aligned for 16-bit access.
                v = std::uint16_t(32768 - (v > 32768 ? 32768 : v));
                std::memcpy(out + 2 * i, &v, 2);
            }
        }
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void LumetraEntryPoint(std::int16_t selector, FilterRecord* record,
                                                                         std::intptr_t* data, std::int16_t* result)
{
    if (selector == SelectorAbout)
        return;
    // An entry stays null when its suite was not acquired, and the release loop at the end skips
    // it, so acquisitions and releases match on each call.
    const void* suites[4] = {};
    HostSPBasicSuite* basic = record->sSPBasic;
    if (basic)
        for (int i = 0; i < 4; ++i)
            if (basic->AcquireSuite(suiteNames[i], suiteVersions[i], &suites[i]) != 0)
                suites[i] = nullptr;
    HostHandle scratch = record->handleProcs->newProc(256);

    *result = 0;
    // The cases leave by break and never by return, so that the scratch handle and the suites are
    // released below, after a cancel as well.
    switch (selector) {
    case SelectorStart: {
        if (record->bigDocumentData)
            record->bigDocumentData->PluginUsing32BitCoordinates = 1;
        record->inLoPlane = record->outLoPlane = 0;
        // Planes are interleaved from 0 to this inclusive index. Stopping at the colour planes
        // keeps transparency out of the request.
        record->inHiPlane = record->outHiPlane = std::int16_t(colourPlanes(record) - 1);
        *data = filterRect(record).top;
        // The host keeps *data between calls, and it holds the top row of the band being
        // requested.
        request(record, band(record, std::int32_t(*data)));
        break;
    }
    case SelectorContinue: {
        if (record->abortProc()) {
            *result = HostUserCanceled;
            break;
        }
        invert(record);
        Rect f = filterRect(record);
        *data += bandRows;
        record->progressProc(std::int32_t(*data - f.top), f.bottom - f.top);
        // An empty rectangle tells the host that no more data is wanted. For rows 0 to 150, *data
        // goes to 64, 128 and then 192, which ends the run.
        if (*data >= f.bottom)
            request(record, Rect{0, 0, 0, 0});
        else
            request(record, band(record, std::int32_t(*data)));
        break;
    }
    case SelectorFinish: {
        // Without a stored handle the count starts from 0 and this run stores 1. A four-byte
        // handle is read, disposed of and replaced by a new one, which is left in the record for
        // the host to keep.
        std::int32_t runs = 0;
        if (record->parameters && record->handleProcs->getSizeProc(record->parameters) == 4) {
            std::memcpy(&runs, record->handleProcs->lockProc(record->parameters, false), 4);
            record->handleProcs->unlockProc(record->parameters);
            record->handleProcs->disposeProc(record->parameters);
        }
        ++runs;
        record->parameters = record->handleProcs->newProc(4);
        std::memcpy(record->handleProcs->lockProc(record->parameters, false), &runs, 4);
        record->handleProcs->unlockProc(record->parameters);
        break;
    }
    default: break;
    }

    record->handleProcs->disposeProc(scratch);
    if (basic)
        for (int i = 0; i < 4; ++i)
            if (suites[i])
                basic->ReleaseSuite(suiteNames[i], suiteVersions[i]);
}
