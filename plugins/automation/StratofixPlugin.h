#pragma once

#include "plugins/automation/AutomationPlugin.h"

#include <cstdint>
#include <string>

// String identifiers and the filter scope this plug-in shares with the
// filter plug-in through the host.
extern const char* const kPresenceId;
extern const char* const kLimitedHostId;
extern const char* const kReplayMarkerId;
extern const char* const kOwnEventId;
extern const char* const kFilterScope;

// Raised by a replay step after it stored its host error in lastHostError;
// the history callback turns it into that error.
struct RaisedPlugin
{ };

// The automation plug-in: publishes its presence to the filter plug-in at
// start-up and, when the filter's recorded event asks for a new layer or a
// smart filter, prepares the target and replays the filter silently.
class StratofixPlugin : public AutomationPlugin
{
public:
    explicit StratofixPlugin(HostPluginRef self);
    ~StratofixPlugin() override;
    std::int32_t doIt(HostDoItMessage* message) override;
    std::int32_t startup(HostMessageData* message) override;
    std::int32_t shutdown(HostMessageData* message) override;
    std::int32_t unload(HostMessageData* message) override;

    // The notifier for 'Idle' and 'All ' (the object is the callback data).
    static void onHostEvent(std::uint32_t event, HostDescriptor descriptor, std::int32_t recordOptions, void* data);
    // Prepares the target and replays the filter; 0, or raises.
    std::int32_t replayFilter(HostDescriptor descriptor);

    std::int32_t lastHostError = 0;
    bool started = false;

private:
    void onIdle();
    void onRecordedEvent(std::uint32_t event, HostDescriptor descriptor);
    std::int32_t registerPresence();

    // Replay steps: each plays silently and raises a non-zero host error
    // (HostStepError, or RaisedPlugin for the recording ones).
    void makeNewLayer(bool below);
    void selectLayerTransparency();
    void duplicateTargetLayer();
    void layerViaCopy();
    void renameTargetLayer(const std::string& name);
    void setTargetLayerOpacity(std::int32_t percent);
    std::uint32_t smartFilterCount(std::uint32_t index);
    void deleteSmartFilter(std::uint32_t index);
    void deselect();
    std::int32_t record(std::int32_t error);

    HostPluginRef m_self;
    // What this copy registered and stored, so its shutdown removes exactly
    // that and never another copy's entries.
    bool m_idleNotifier = false;
    bool m_allNotifier = false;
    bool m_storedPresence = false;
    bool m_storedLimited = false;
};

// Host questions of start-up, memoised where the plug-in keeps the answer.
bool hostIsLimited();
bool idleSelfPlayWanted();
