#pragma once

#include <QString>

#include <functional>

// The system's reason for an errno in words, such as "No space left on
// device": the reasons users meet most in the program's language (context
// "SystemError" of the application's catalogue), the others as the system
// words them (strerror, in the locale's language where the system has it).
// Empty for 0. Every message that tells a system error goes through here, so
// a window never mixes languages.
QString describeSystemError(int code);

// The same for programs with a catalogue of their own (the setup):
// `translate` gets the English words and returns them in its language.
using SystemErrorTranslator = std::function<QString(const char* english)>;
QString describeSystemError(int code, const SystemErrorTranslator& translate);

// The English words of the reasons said in the program's language, as
// (errno, text) pairs ending with {0, nullptr}; a catalogue of its own
// holds each of them.
struct SystemErrorWords
{
    int code;
    const char* english;
};
const SystemErrorWords* translatedSystemErrors();
