#pragma once

#include "plugins/filter/ParameterMap.h"

#include <functional>
#include <string>

// The start, continue and finish selectors of a filter run.
int doFilterStart();
int doFilterContinue();
int doFilterFinish();

bool dialogWanted();
bool isStratofixAvailable();
bool requireEditableTransparency(bool quiet);
// Best effort msgExit while the link is open; never throws.
void tellProgramToGo();

// The plug-in's error message. There is no host window to own a message box
// on Linux: the text goes to the sink (standard error unless a test set one).
void showErrorBox(const std::string& message);
void setErrorBoxSink(std::function<void(const std::string&)> sink);

// The plug-in's parameter map during the start selector.
extern ParameterMap parameterMap;
