#pragma once

#include "plugins/filter/HostInterface.h"
#include "plugins/filter/ParameterMap.h"

#include <string>

// The filter's parameters in the host's scripting descriptor: read at the
// start selector, written at the finish selector with the keys an automation
// replay needs.
void readScriptParameters(ParameterMap& map);
void writeScriptDescriptor(const ParameterMap& map);
void writeNewLayerKeys(HostDescriptor descriptor, const ParameterMap& map);

std::string wideToUtf8(const std::u16string& text);
std::u16string utf8ToWide(const std::string& text);

// Registry entries shared with the automation plug-in.
extern const char* const automationPresentKey;
extern const char* const automationLimitedHostKey;
extern const char* const automationReplayMarkerKey;
