#pragma once

#include "plugins/automation/AutomationHostInterface.h"

#include <cstdint>

// Result codes of the component entry point.
constexpr std::int32_t kResultBadMessage = 0x214D5347;   // '!MSG'
constexpr std::int32_t kResultOutOfMemory = 0x214D454D;  // '!MEM'
constexpr std::int32_t kResultBadParameter = 0x5041524D; // 'PARM'

// The object that lives between the host's calls. Each operation takes the
// message record and returns 0 on success.
class AutomationPlugin
{
public:
    virtual ~AutomationPlugin();
    virtual std::int32_t doIt(HostDoItMessage* message);
    virtual std::int32_t startup(HostMessageData* message);
    virtual std::int32_t shutdown(HostMessageData* message);
    // Gives every host suite back.
    virtual std::int32_t unload(HostMessageData* message);
    virtual std::int32_t reload(HostMessageData* message);
    virtual std::int32_t about(HostMessageData* message);
    // Routes a caller and selector pair to the operation above.
    virtual std::int32_t dispatchMessage(const char* caller, const char* selector, void* message);
};

// The entry point's work: creates the object on the first call, routes the
// call and deletes the object at unload. No exception leaves it.
std::int32_t automationPluginMain(const char* caller, const char* selector, void* message);

extern "C" __attribute__((visibility("default"))) std::int32_t AutoPluginMain(const char* caller, const char* selector,
                                                                              void* message);
