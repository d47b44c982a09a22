/*
 * Receives the host's calls and routes each caller and selector pair to a virtual operation of one
 * long-lived object. The host keeps that object in the message's globals field: it is built when
 * the field is null and deleted after a successful unload. A file-wide flag records the deletion,
 * so a stale pointer is turned away. Failures inside the routing come back as result codes.
 */
#include "plugins/automation/AutomationPlugin.h"

#include "plugins/automation/HostSuites.h"
#include "plugins/automation/StratofixPlugin.h"

#include <new>

namespace {

// Set at load and whenever the object is deleted, so a call that still
// carries the old pointer is refused instead of touching freed memory.
bool g_pluginDeleted = true;

// Throws when the comparison is unavailable, so that a missing suite is not mistaken for an
// unknown message; automationPluginMain turns the throw into a result code.
bool equal(const char* a, const char* b)
{
    HostSPBasicSuite* basic = basicSuite();
    if (!basic || !basic->IsEqual)
        throw SuiteFailure{kCodeParm};
    return basic->IsEqual(a, b) != 0;
}

} // namespace

AutomationPlugin::~AutomationPlugin()
{
    releaseAllSuites();
}
std::int32_t AutomationPlugin::doIt(HostDoItMessage*)
{
    return 0;
}
std::int32_t AutomationPlugin::startup(HostMessageData*)
{
    return 0;
}
std::int32_t AutomationPlugin::shutdown(HostMessageData*)
{
    return 0;
}
std::int32_t AutomationPlugin::unload(HostMessageData*)
{
    releaseAllSuites();
    return 0;
}
std::int32_t AutomationPlugin::reload(HostMessageData*)
{
    return 0;
}
std::int32_t AutomationPlugin::about(HostMessageData*)
{
    return 0;
}

std::int32_t AutomationPlugin::dispatchMessage(const char* caller, const char* selector, void* message)
{
    auto* data = static_cast<HostMessageData*>(message);
    if (equal(caller, "SP Access")) {
        if (equal(selector, "Unload"))
            return unload(data);
        if (equal(selector, "Reload"))
            return reload(data);
    } else if (equal(caller, "SP Interface")) {
        if (equal(selector, "About"))
            return about(data);
        if (equal(selector, "Startup"))
            return startup(data);
        if (equal(selector, "Shutdown"))
            return shutdown(data);
    } else if (equal(caller, "PS Photoshop")) {
        // The cast fits only this pair: a "Do It" record starts with the common record and adds
        // the action parameters.
        if (equal(selector, "Do It"))
            return doIt(static_cast<HostDoItMessage*>(message));
    }
    return kResultBadMessage;
}

std::int32_t automationPluginMain(const char* caller, const char* selector, void* message)
{
    auto* data = static_cast<HostMessageData*>(message);
    if (!data || !caller || !selector)
        return kResultBadParameter;
    // Has to precede the routing, because equal compares the strings through this suite.
    setBasicSuite(data->basic);
    if (!data->globals) {
        StratofixPlugin* plugin = new (std::nothrow) StratofixPlugin(data->self);
        if (!plugin)
            return kResultOutOfMemory;
        data->globals = plugin;
        g_pluginDeleted = false;
    } else if (g_pluginDeleted) {
        return kResultBadParameter;
    }
    auto* plugin = static_cast<AutomationPlugin*>(data->globals);
    try {
        // A nonzero result ends the call here, so an unload that fails keeps the object and
        // globals for later calls.
        if (std::int32_t result = plugin->dispatchMessage(caller, selector, message))
            return result;
        if (equal(caller, "SP Access") && equal(selector, "Unload")) {
            delete plugin;
            // With globals null again, a later call builds a fresh object.
            data->globals = nullptr;
            g_pluginDeleted = true;
        }
        return 0;
    } catch (const SuiteFailure& failure) {
        return std::int32_t(failure.code);
    } catch (...) {
        return kResultBadParameter;
    }
}

extern "C" std::int32_t AutoPluginMain(const char* caller, const char* selector, void* message)
{
    return automationPluginMain(caller, selector, message);
}
