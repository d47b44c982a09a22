#pragma once

#include "base/core/IntRect.h"

#include <string>

// The small window that keeps the host waiting while the user works in the
// program's window: its layout as a pure function and its texts as data
// (the window itself is a MessageWindow).
struct WaitDialogLayout
{
    IntRect control; // the message text
    IntRect dialog;  // the whole window, centred on the host window

    // charCount characters of average width charWidth and height charHeight,
    // wrapped at 50 characters a line, over the host window `parent`.
    static WaitDialogLayout compute(int charCount, int charWidth, int charHeight, const IntRect& parent);

    // "en" (also the fallback) or "ja".
    static std::string message(const std::string& language);
    // "ja" when the first locale variable that is set (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG, as the C library's message lookup takes them)
    // names Japanese, else "en".
    static std::string interfaceLanguage();
    static std::string caption() { return "Lumetra 6"; }
};
