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

// The plug-in's error message: the plug-in's own box (MessageWindow.h),
// waiting for the user's OK, and the log. Without a display only the log
// has it. A test may take the text instead.
void showErrorBox(const std::string& message);
void setErrorBoxSink(std::function<void(const std::string&)> sink);
// The message of a failure of the link to the program (a start that could
// not launch it, a program that died or a broken link), in the user's words.
std::string linkFailureMessage(const char* what);

// The plug-in's parameter map during the start selector.
extern ParameterMap parameterMap;
