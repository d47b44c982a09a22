#pragma once

#include "plugins/filter/HostInterface.h"

#include <cstdint>

// The image editor's side of an automation plug-in as this plug-in uses it:
// the message record of the component entry point and the action suites
// beyond the descriptor, registry and string suites it shares with the
// filter plug-in (plugins/filter/HostInterface.h). The editor does not exist
// on Linux; this layer is ours, holds only what the plug-in touches, and the
// host simulator in the tests implements it.

extern "C" {

typedef struct HostPluginRecord* HostPluginRef;

// Every message starts with this record.
struct HostMessageData
{
    std::int32_t checkValue;
    HostPluginRef self; // the host's reference to this plug-in
    void* globals;      // kept by the host between calls
    HostSPBasicSuite* basic;
};

// Play options of "Do It" and of the action control suite's Play.
enum HostPlayOption : std::int32_t {
    HostPlayNoDialog = 0,
    HostPlayDisplayDialogs = 1,
    HostPlaySilent = 2,
};

struct HostActionParameters
{
    std::uint32_t playInfo;
    std::uint32_t recordInfo;
    HostDescriptor descriptor; // may be null
};

// The "Do It" message: the common record, then the action parameters.
struct HostDoItMessage
{
    HostMessageData d;
    HostActionParameters* actionParameters;
};

typedef void (*HostNotifyProc)(std::uint32_t event, HostDescriptor descriptor, std::int32_t recordOptions, void* data);
typedef std::int32_t (*HostSuspendHistoryProc)(void* data);

#define HOST_ACTION_CONTROL_SUITE "bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee"
#define HOST_ACTION_REFERENCE_SUITE "df135117-c769-11d0-8079-00c04fd7ec47"
#define HOST_ACTION_LIST_SUITE "df135116-c769-11d0-8079-00c04fd7ec47"

struct HostActionControlSuite
{
    // The result descriptor (may stay null) belongs to the caller.
    std::int32_t (*Play)(HostDescriptor* result, std::uint32_t event, HostDescriptor descriptor,
                         std::int32_t playOption);
    std::int32_t (*Get)(HostDescriptor* result, HostReference reference);
    std::int32_t (*StringIDToTypeID)(const char* stringId, std::uint32_t* typeId);
    // Writes at most length bytes including the terminator.
    std::int32_t (*TypeIDToStringID)(std::uint32_t typeId, char* stringId, std::uint32_t length);
    std::int32_t (*AddNotify)(HostPluginRef self, std::uint32_t event, HostNotifyProc proc, void* data);
    std::int32_t (*RemoveNotify)(HostPluginRef self, std::uint32_t event);
    // Runs proc once; every host step it takes forms one history state.
    std::int32_t (*SuspendHistory)(HostReference document, HostSuspendHistoryProc proc, void* data, HostZString name);
};

struct HostActionReferenceSuite
{
    std::int32_t (*Make)(HostReference* reference);
    std::int32_t (*Free)(HostReference reference);
    std::int32_t (*PutClass)(HostReference reference, std::int32_t desiredClass);
    std::int32_t (*PutIndex)(HostReference reference, std::int32_t desiredClass, std::uint32_t index);
    std::int32_t (*PutEnumerated)(HostReference reference, std::int32_t desiredClass, std::int32_t type,
                                  std::int32_t value);
    std::int32_t (*PutProperty)(HostReference reference, std::int32_t desiredClass, std::int32_t key);
};

struct HostActionListSuite
{
    std::int32_t (*Free)(HostList list);
    std::int32_t (*GetCount)(HostList list, std::uint32_t* count);
};

// The component entry point.
typedef std::int32_t (*HostAutomationEntryPoint)(const char* caller, const char* selector, void* message);

} // extern "C"
