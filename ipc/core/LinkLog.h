#pragma once

// The diagnostic line of the Qt-free link code and the filter plug-in: one
// line on standard error, the text as formatted by printf. Only for what the
// user cannot be told otherwise (a plug-in inside a host has no console of
// its own, so lines are short and say where they come from).
void linkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
