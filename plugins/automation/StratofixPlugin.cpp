#include "plugins/automation/StratofixPlugin.h"

#include "plugins/automation/HostSuites.h"
#include "plugins/automation/StratofixResources.h"

const char* const kPresenceId = "13EA872F-9089-Lumetra 6-4cda-B2A0-C3E62A4EF52B";
const char* const kLimitedHostId = "1111z5uz-2u42-4ve0-80de-r15azo04551z";
const char* const kReplayMarkerId = "Running from Lumetra 6 Stratofix";
const char* const kOwnEventId = "Lumetra 6 Stratofix";
const char* const kFilterScope = "Lumetra 6 Quarrow";

namespace {

constexpr std::uint32_t kIdleEvent = std::uint32_t(hostCode("Idle"));
constexpr std::uint32_t kAllEvents = std::uint32_t(hostCode("All "));
// Idle events after which the plug-in stops listening to them.
constexpr int kIdleEventsHeard = 6;

int g_idleCount = 0;
bool g_selfPlayKnown = false;
bool g_selfPlayWanted = false;
bool g_firstDoIt = true;

struct HostFacts
{
    bool limited = false;
    std::int32_t majorVersion = 0; // 0 when the host does not say
};

// The application's "limited" flag and major version. A host call that
// fails leaves the answer "not limited"; a version not read counts as 0.
HostFacts askHost()
{
    HostFacts facts;
    HostActionReferenceSuite& refs = referenceSuite();
    HostActionControlSuite& control = controlSuite();
    bool limitedKnown = false;
    bool limited = false;
    std::uint32_t limitedKey = 0;
    if (control.StringIDToTypeID("limited", &limitedKey) != 0)
        return facts;
    {
        ScopedReference ref;
        ScopedDescriptor result;
        if (refs.Make(ref.out()) || refs.PutProperty(ref.get(), hostCode("Prpr"), std::int32_t(limitedKey)) ||
            refs.PutEnumerated(ref.get(), hostCode("capp"), hostCode("Ordn"), hostCode("Trgt")) ||
            control.Get(result.out(), ref.get()))
            return facts;
        bool has = false;
        if (descriptorSuite().HasKey(result.get(), std::int32_t(limitedKey), &has))
            return facts;
        if (has) {
            if (descriptorSuite().GetBoolean(result.get(), std::int32_t(limitedKey), &limited))
                return facts;
            limitedKnown = true;
        }
    }
    std::int32_t major = 0;
    {
        ScopedReference ref;
        ScopedDescriptor result;
        if (refs.Make(ref.out()) || refs.PutProperty(ref.get(), hostCode("Prpr"), hostCode("HstV")) ||
            refs.PutEnumerated(ref.get(), hostCode("capp"), hostCode("Ordn"), hostCode("Trgt")) ||
            control.Get(result.out(), ref.get()))
            return facts;
        bool has = false;
        if (descriptorSuite().HasKey(result.get(), hostCode("HstV"), &has))
            return facts;
        if (has) {
            ScopedDescriptor version;
            std::int32_t classId = 0;
            if (descriptorSuite().GetObject(result.get(), hostCode("HstV"), &classId, version.out()))
                return facts;
            if (descriptorSuite().HasKey(version.get(), hostCode("VrsM"), &has))
                return facts;
            if (has && descriptorSuite().GetInteger(version.get(), hostCode("VrsM"), &major))
                return facts;
        }
    }
    facts.majorVersion = major;
    facts.limited = limitedKnown ? limited : (major == 1 || major == 2);
    return facts;
}

} // namespace

bool hostIsLimited()
{
    return askHost().limited;
}

bool idleSelfPlayWanted()
{
    if (!g_selfPlayKnown) {
        const HostFacts facts = askHost();
        g_selfPlayWanted = !facts.limited && facts.majorVersion < 12;
        g_selfPlayKnown = true;
    }
    return g_selfPlayWanted;
}

StratofixPlugin::StratofixPlugin(HostPluginRef self)
    : m_self(self)
{
}

StratofixPlugin::~StratofixPlugin() = default;

std::int32_t StratofixPlugin::unload(HostMessageData* message)
{
    return AutomationPlugin::unload(message);
}

std::int32_t StratofixPlugin::startup(HostMessageData*)
{
    if (started)
        return 0;
    HostActionControlSuite& control = controlSuite();
    // A start-up that failed before may have left its idle notifier.
    if (!m_idleNotifier)
        m_idleNotifier = control.AddNotify(m_self, kIdleEvent, onHostEvent, this) == 0;
    if (std::int32_t err = control.AddNotify(m_self, kAllEvents, onHostEvent, this))
        return err;
    m_allNotifier = true;
    started = true;

    {
        ScopedDescriptor other;
        if (registrySuite().Get(kPresenceId, other.out()) == 0 && other.get()) {
            showMessageBox(loadMessageString(0), loadMessageString(3), 0);
            // This copy stays loaded but idle: were its notifiers left in
            // place, every recorded event would be replayed twice.
            control.RemoveNotify(m_self, kAllEvents);
            m_allNotifier = false;
            if (m_idleNotifier)
                control.RemoveNotify(m_self, kIdleEvent);
            m_idleNotifier = false;
            started = false;
            return -1;
        }
    }

    ScopedDescriptor presence;
    if (descriptorSuite().Make(presence.out()) || descriptorSuite().PutBoolean(presence.get(), hostCode("NLal"), true))
        return 0;
    std::int32_t result = registrySuite().Register(kPresenceId, presence.get(), false);
    m_storedPresence = result == 0;
    if (hostIsLimited()) {
        result = registrySuite().Register(kLimitedHostId, presence.get(), false);
        m_storedLimited = result == 0;
    }
    return result;
}

std::int32_t StratofixPlugin::shutdown(HostMessageData*)
{
    // Everything this copy registered goes, so the host never calls into a
    // module it is about to unload.
    HostActionControlSuite& control = controlSuite();
    if (m_allNotifier)
        control.RemoveNotify(m_self, kAllEvents);
    if (m_idleNotifier)
        control.RemoveNotify(m_self, kIdleEvent);
    m_allNotifier = m_idleNotifier = false;
    if (m_storedPresence)
        registrySuite().Erase(kPresenceId);
    if (m_storedLimited)
        registrySuite().Erase(kLimitedHostId);
    m_storedPresence = m_storedLimited = false;
    return 0;
}

std::int32_t StratofixPlugin::doIt(HostDoItMessage* message)
{
    if (g_firstDoIt) {
        idleSelfPlayWanted();
        g_firstDoIt = false;
    }
    if (message && message->actionParameters && message->actionParameters->playInfo == HostPlayDisplayDialogs)
        showMessageBox(loadMessageString(0), loadMessageString(4), 0);
    return 0;
}

void StratofixPlugin::onIdle()
{
    if (g_idleCount == 0 && idleSelfPlayWanted()) {
        ScopedDescriptor descriptor;
        std::uint32_t event = 0;
        if (descriptorSuite().Make(descriptor.out()) ||
            descriptorSuite().PutBoolean(descriptor.get(), hostCode("boom"), true) ||
            controlSuite().StringIDToTypeID(kOwnEventId, &event))
            return;
        ScopedDescriptor result;
        if (controlSuite().Play(result.out(), event, descriptor.get(), HostPlaySilent))
            return; // not counted: the next idle event tries again
    }
    if (g_idleCount == kIdleEventsHeard - 1 && m_idleNotifier) {
        controlSuite().RemoveNotify(m_self, kIdleEvent);
        m_idleNotifier = false;
    }
    ++g_idleCount;
}

void StratofixPlugin::onHostEvent(std::uint32_t event, HostDescriptor descriptor, std::int32_t, void* data)
{
    auto* plugin = static_cast<StratofixPlugin*>(data);
    if (!plugin)
        return;
    // Nothing may cross back into the host from a notifier.
    try {
        if (event == kIdleEvent)
            plugin->onIdle();
        else
            plugin->onRecordedEvent(event, descriptor);
    } catch (...) {
    }
}
