#pragma once

#include "plugins/automation/AutomationHostInterface.h"

#include <cstdint>
#include <string>
#include <vector>

// The host suites of the automation plug-in: one module-wide holder per
// suite, acquired on first use through the basic suite of the latest call
// and kept until unload. A suite that cannot be had raises SuiteFailure.

// An unsigned plug-in architecture code raised inside the plug-in (suite
// acquisition, a missing basic suite); the entry point returns it as it is.
struct SuiteFailure
{
    std::uint32_t code;
};

// A host error of a replay step, signed as the host gave it.
struct HostStepError
{
    std::int32_t code;
};

constexpr std::uint32_t kCodeParm = 0x5061726D;          // 'Parm'
constexpr std::int32_t kCodeNotImplemented = 0x21494D50; // '!IMP'

struct SuiteHolder
{
    const void* suite = nullptr;
    std::int32_t version;
    const char* name;
    std::int32_t lastError = 0;
};

// The basic suite of the most recent call (set by the entry point).
void setBasicSuite(HostSPBasicSuite* basic);
HostSPBasicSuite* basicSuite();

HostActionDescriptorSuite& descriptorSuite();
HostActionControlSuite& controlSuite();
HostActionReferenceSuite& referenceSuite();
HostActionListSuite& listSuite();
HostDescriptorRegistrySuite& registrySuite();
HostZStringSuite& zstringSuite();

// Releases every held suite through the basic suite, in the host's order.
void releaseAllSuites();

// Owners that free the host's handle through its suite when they end.
template <typename Handle, std::int32_t (*FreeHandle)(Handle)>
class ScopedHostHandle
{
public:
    ScopedHostHandle() = default;
    ScopedHostHandle(const ScopedHostHandle&) = delete;
    ScopedHostHandle& operator=(const ScopedHostHandle&) = delete;
    ~ScopedHostHandle() { reset(); }

    Handle get() const { return m_handle; }
    Handle* out()
    {
        reset();
        return &m_handle;
    }
    // The caller owns the handle from now on.
    Handle release()
    {
        Handle h = m_handle;
        m_handle = nullptr;
        return h;
    }
    void reset()
    {
        if (m_owning && m_handle) {
            // The suite was acquired to make the handle; if it went away in
            // between there is nothing that could free it.
            try {
                FreeHandle(m_handle);
            } catch (const SuiteFailure&) {
            }
        }
        m_handle = nullptr;
    }

private:
    bool m_owning = true;
    Handle m_handle = nullptr;
};

std::int32_t freeDescriptor(HostDescriptor d);
std::int32_t freeReference(HostReference r);
std::int32_t freeList(HostList l);
using ScopedDescriptor = ScopedHostHandle<HostDescriptor, freeDescriptor>;
using ScopedReference = ScopedHostHandle<HostReference, freeReference>;
using ScopedList = ScopedHostHandle<HostList, freeList>;

// One key of a descriptor, whatever its type; extra as the type needs it
// (class, unit, enumeration type, or the text capacity in and length out).
// An absent key gives 0 and writes nothing.
std::int32_t getDescriptorValue(HostDescriptor descriptor, std::int32_t key, void* out, void* extra);

// A property of the layer at index (propertyKey != 0: its value through
// getDescriptorValue), or the whole layer descriptor (out receives a
// descriptor the caller frees).
std::int32_t getLayerProperty(std::uint32_t index, std::int32_t classId, std::int32_t propertyKey, void* out,
                              void* extra);

std::string utf16ToUtf8(const std::uint16_t* text);
std::string wideToUtf8(const wchar_t* text);
// With its terminating zero; empty for an empty text.
std::vector<std::uint16_t> utf8ToUtf16(const std::string& text);
std::string zstringToUtf8(HostZString zstring);
