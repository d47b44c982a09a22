#pragma once

#include "base/core/IntRect.h"

#include <string>

// The small window that keeps the host waiting while the user works in the
// program's window. On Linux there is no host window to lay it over, so the
// wait runs headless; its layout stays a pure function and its texts data.
struct WaitDialogLayout
{
    IntRect control; // the message text
    IntRect dialog;  // the whole window, centred on the host window

    // charCount characters of average width charWidth and height charHeight,
    // wrapped at 50 characters a line, over the host window `parent`.
    static WaitDialogLayout compute(int charCount, int charWidth, int charHeight, const IntRect& parent);

    // "en" (also the fallback) or "ja".
    static std::string message(const std::string& language);
    static std::string caption() { return "Lumetra 6"; }
};
