/*
 * Holds the state that the selectors and the link handlers share, and fills and clears the host's
 * suite pointers. acquireSuites and releaseSuites walk one table that ties each suite's name and
 * version to the global it fills. spBasic has to be set before either can reach the host.
 * mapHostResult stands apart and narrows host results to the few the filter reports.
 */
#include "plugins/filter/PluginState.h"

#include "ipc/core/LinkResult.h"
#include "plugins/filter/FilterGlobals.h"

FilterRecord* filterRecord = nullptr;
HostSPBasicSuite* spBasic = nullptr;
const HostChannelPortsSuite* channelPortsSuite = nullptr;
const HostDescriptorRegistrySuite* descriptorRegistrySuite = nullptr;
const HostActionDescriptorSuite* actionDescriptorSuite = nullptr;
const HostHandleSuite* handleSuite = nullptr;
const HostColorSpaceSuite* colorSpaceSuite = nullptr;
const HostZStringSuite* zstringSuite = nullptr;
std::unique_ptr<FilterGlobals> globals;
int lastSelectorResult = 0;
int sessionResult = 0;
bool showDialog = false;
bool stratofixNotYetChecked = true;
bool stratofixAvailable = false;
bool stratofixLimitedHost = false;
double progressRangeStart = 0.0;
double progressRangeEnd = 1.0;
bool scriptParametersPresent = false;
bool stratofixMarkerSeen = false;

namespace {

struct SuiteSlot
{
    const char* name;
    std::int32_t version;
    const void** pointer;
};

// The slots hold the addresses of the globals, so a write through a slot changes the global
// itself.
SuiteSlot* suiteSlots()
{
    static SuiteSlot slots[] = {
        {HOST_CHANNEL_PORTS_SUITE, 3, reinterpret_cast<const void**>(&channelPortsSuite)},
        {HOST_DESCRIPTOR_REGISTRY_SUITE, 1, reinterpret_cast<const void**>(&descriptorRegistrySuite)},
        {HOST_ACTION_DESCRIPTOR_SUITE, 2, reinterpret_cast<const void**>(&actionDescriptorSuite)},
        {HOST_HANDLE_SUITE, 2, reinterpret_cast<const void**>(&handleSuite)},
        {HOST_COLOR_SPACE_SUITE, 1, reinterpret_cast<const void**>(&colorSpaceSuite)},
        {HOST_ZSTRING_SUITE, 1, reinterpret_cast<const void**>(&zstringSuite)},
    };
    return slots;
}
// Has to match the rows in suiteSlots: a larger count reads past the table, a smaller one leaves
// the last suites null.
constexpr int suiteCount = 6;

} // namespace

void acquireSuites()
{
    if (!spBasic || !spBasic->AcquireSuite)
        return;
    SuiteSlot* slots = suiteSlots();
    for (int i = 0; i < suiteCount; ++i) {
        // A repeated call therefore asks again only for the suites that are missing.
        if (*slots[i].pointer)
            continue; // still held from this call
        const void* suite = nullptr;
        if (spBasic->AcquireSuite(slots[i].name, slots[i].version, &suite) != 0)
            suite = nullptr;
        *slots[i].pointer = suite;
    }
}

void releaseSuites()
{
    SuiteSlot* slots = suiteSlots();
    for (int i = 0; i < suiteCount; ++i) {
        // The pointer is nulled even when spBasic is gone, so code testing it sees the suite as
        // absent.
        if (*slots[i].pointer && spBasic && spBasic->ReleaseSuite)
            spBasic->ReleaseSuite(slots[i].name, slots[i].version);
        *slots[i].pointer = nullptr;
    }
}

int mapHostResult(int hostResult)
{
    // Mapping an already mapped result changes nothing: -128 becomes 1, and 1 stays 1.
    switch (hostResult) {
    case LinkResult::failed:
    case LinkResult::ok:
    case LinkResult::stopped:
    case LinkResult::memoryFull: return hostResult;
    case LinkResult::userCancelled: return LinkResult::stopped;
    case LinkResult::hostOutOfMemory: return LinkResult::memoryFull;
    default: return LinkResult::failed;
    }
}
