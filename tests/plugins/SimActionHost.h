#pragma once

#include "HostSimulator.h"
#include "plugins/automation/AutomationHostInterface.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A smart filter entry of a smart object layer.
struct SimSmartFilter
{
    std::string eventId;  // the string identifier of the filter that made it
    SimDocument rendered; // what the filter wrote
};

// One layer of the document, bottom first.
struct SimLayer
{
    std::string name;
    double opacity = 100.0;
    bool background = false;
    bool smartObject = false;
    SimDocument pixels;
    // Newest first, as the layers panel lists them: index 1 is the filter
    // applied last. Deleting index n removes the nth entry from the top, so
    // deleteSmartFilter(count) removes the oldest one.
    std::vector<SimSmartFilter> smartFilters;
};

// A host call that fails with `code` the next `times` times it is made.
// Calls are named as in the log: "play 'CpTL'", "AddNotify 'All '",
// "store <string id>", "suite <name>", "get <reference>".
struct SimInjectedError
{
    std::string call;
    std::int32_t code;
    int times = 1;
};

// The image editor's automation side around one HostSimulator: loads copies
// of an automation plug-in, sends them their messages, keeps the notifiers,
// plays actions on an in-memory layer list, runs the filter plug-in of the
// HostSimulator when its event is played, and logs every host call so tests
// can compare the exact sequence. One per process, like HostSimulator.
//
// Log entries (one string each):
//   play <event> <descriptor>     every Play, after injected errors
//   get <reference>
//   notify+ <copy> <event> / notify- <copy> <event>
//   store <id> <descriptor> / erase <id> / fetch <id>
//   history <name> / history end <status>
//   message <caption>: <text>
//   send <copy> <caller>/<selector> -> <result>
// Events and keys print as 'abcd', or as "string id" when the host
// assigned them at run time; descriptors as {key: value, ...} in put
// order; references as ref(form, form...) with the forms
// class C, index C n, enum C T V, prop C K.
class SimActionHost
{
public:
    explicit SimActionHost(HostSimulator& filterHost);
    ~SimActionHost();
    SimActionHost(const SimActionHost&) = delete;
    SimActionHost& operator=(const SimActionHost&) = delete;

    // Loads one copy of the automation plug-in; -1 with error on failure.
    // dlopen gives one module per path, so a second copy needs a file of
    // its own (a copy in another folder).
    int loadCopy(const std::string& path, std::string& error);
    // The host's messages to a copy.
    std::int32_t send(int copy, const char* caller, const char* selector);
    std::int32_t doIt(int copy, std::uint32_t playInfo);
    std::int32_t startup(int copy) { return send(copy, "SP Interface", "Startup"); }
    std::int32_t shutdown(int copy) { return send(copy, "SP Interface", "Shutdown"); }
    // "SP Access"/"Unload", then the module is closed. Notifiers still
    // registered by it are dropped and counted in danglingNotifiers.
    std::int32_t unloadCopy(int copy);
    void* globalsOf(int copy) const { return m_copies.at(std::size_t(copy)).message.globals; }
    // What the host hands back as the plug-in's pointer (a stale one, say).
    void setGlobals(int copy, void* globals) { m_copies.at(std::size_t(copy)).message.globals = globals; }

    // The document: layers bottom first, the target layer and selection.
    std::vector<SimLayer> layers;
    int target = 0;
    // A document of one background layer holding the pixels.
    void setBackgroundDocument(const SimDocument& pixels);
    // The selection: none, or a mask over the document.
    std::optional<SimMask> selection;
    // The document as the user sees it: every layer over the bottom one by
    // its transparency and opacity (a smart object by its newest smart
    // filter), in the bottom layer's format.
    SimDocument flattened() const;
    // The user runs the filter (with its dialog) on the target layer; the
    // recorded event then goes to the 'All ' notifiers.
    int runFilterAsUser();
    // The host's idle tick to the 'Idle' notifiers.
    void sendIdle();
    // Sends an event to the 'All ' notifiers as the host does after a play.
    void sendEvent(std::uint32_t event, const SimDescriptorData* descriptor);

    // What the host answers about itself.
    std::optional<bool> limited;
    std::int32_t majorVersion = 0; // 0: the host has no version to tell
    // The filter's event string identifier (its scope string).
    std::string filterEventId = "Lumetra 6 Quarrow";

    // The descriptor the user's last run recorded (sent to the notifiers).
    SimDescriptorData recorded;

    std::vector<SimInjectedError> errors;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, std::string>> messages; // caption, text
    int danglingNotifiers = 0;
    int historyStates = 0;
    std::int32_t lastHistoryStatus = 0;
    // Automation suites acquired minus released, by name/version.
    std::map<std::string, int> suiteBalance;

    // Log entries that start with prefix, in order.
    std::vector<std::string> entries(const std::string& prefix) const;
    std::vector<std::string> plays() const { return entries("play "); }
    int notifierCount(int copy, std::uint32_t event) const;
    bool suitesBalanced() const;

    // Type identifiers of string identifiers, assigned from 0x1000 on, so
    // always below the four-character codes.
    std::uint32_t typeId(const std::string& stringId);
    std::string stringId(std::uint32_t typeId) const;

    // Printing, public for tests that build expected lines.
    std::string describe(const SimDescriptorData& d) const;
    std::string describe(const SimReferenceData& r) const;
    std::string describeKey(std::uint32_t key) const;

    // Suite implementations (public for the C trampolines).
    std::int32_t play(HostDescriptor* result, std::uint32_t event, HostDescriptor descriptor, std::int32_t option);
    std::int32_t get(HostDescriptor* result, HostReference reference);
    std::int32_t addNotify(HostPluginRef self, std::uint32_t event, HostNotifyProc proc, void* data);
    std::int32_t removeNotify(HostPluginRef self, std::uint32_t event);
    std::int32_t suspendHistory(HostReference document, HostSuspendHistoryProc proc, void* data, HostZString name);
    std::int32_t store(const char* id, HostDescriptor descriptor, bool persistent);
    std::int32_t erase(const char* id);
    std::int32_t fetch(const char* id, HostDescriptor* descriptor);
    // Consumes one injected error for the call, or 0.
    std::int32_t injected(const std::string& call);
    const void* acquire(const char* name, std::int32_t version, std::int32_t* error);
    void release(const char* name, std::int32_t version);

private:
    struct Copy
    {
        void* library = nullptr;
        HostAutomationEntryPoint entry = nullptr;
        HostMessageData message{};
        bool loaded = false;
    };
    struct Notifier
    {
        int copy;
        std::uint32_t event;
        HostNotifyProc proc;
        void* data;
    };

    int copyOf(HostPluginRef self) const;
    SimMask selectionFromAlpha(const SimLayer& layer) const;
    int playFilter(const SimDescriptorData* descriptor, std::int16_t playInfo, bool recording);
    std::int32_t playLayerEvent(std::uint32_t event, const SimDescriptorData* d);
    int layerPosition(std::uint32_t referenceIndex) const;
    int referenceIndexOf(int position) const;
    SimDescriptorData layerDescriptor(int position, std::int32_t onlyKey);
    std::string newLayerName();

    HostSimulator& m_host;
    std::vector<Copy> m_copies;
    std::vector<Notifier> m_notifiers;
    std::map<std::string, std::uint32_t> m_ids;
    std::map<std::uint32_t, std::string> m_names;
    int m_layerCounter = 0;
};
