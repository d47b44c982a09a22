#pragma once

#include "plugins/filter/HostInterface.h"

#include <memory>

class FilterGlobals;

// What the plug-in keeps between selectors, process-wide: one filter run at
// a time, all on the host's calling thread.
extern FilterRecord* filterRecord;
extern HostSPBasicSuite* spBasic;
extern const HostChannelPortsSuite* channelPortsSuite;
extern const HostDescriptorRegistrySuite* descriptorRegistrySuite;
extern const HostActionDescriptorSuite* actionDescriptorSuite;
extern const HostHandleSuite* handleSuite;
extern const HostColorSpaceSuite* colorSpaceSuite;
extern const HostZStringSuite* zstringSuite;
extern std::unique_ptr<FilterGlobals> globals;
extern int lastSelectorResult;

// Written by the link handlers, read by the selectors.
extern int sessionResult;
extern bool showDialog;

// Automation-availability cache, kept for the life of the library.
extern bool stratofixNotYetChecked;
extern bool stratofixAvailable;
extern bool stratofixLimitedHost;

// From the scripting descriptor.
extern double progressRangeStart;
extern double progressRangeEnd;
extern bool scriptParametersPresent;
extern bool stratofixMarkerSeen;

// Acquires the six suites from spBasic in their order; a failed one stays null.
void acquireSuites();
// Releases every suite still held and nulls its pointer.
void releaseSuites();

// Maps a host result onto the filter's: -1, 0, 1 and -108 kept, -128 to 1,
// -12100 to -108, anything else -1.
int mapHostResult(int hostResult);
