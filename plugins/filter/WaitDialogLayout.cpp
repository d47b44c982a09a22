/*
 * Works out the rectangles of the wait dialog from character metrics and picks its text by the
 * user's language. Nothing is stored between calls; interfaceLanguage supplies the code that
 * message expects, and a code other than "ja" gets the English text.
 */
#include "plugins/filter/WaitDialogLayout.h"

#include <cstdlib>
#include <cstring>

WaitDialogLayout WaitDialogLayout::compute(int charCount, int charWidth, int charHeight, const IntRect& parent)
{
    WaitDialogLayout layout;
    // At least 1, since the width is a divisor below.
    const int w = charWidth > 0 ? charWidth : 1;
    const int h = charHeight;
    // Lines of 50 characters, plus one.
    const int textHeight = h * ((w * charCount) / (w * 50) + 1);
    layout.control = IntRect(4 * w, h, 4 * w + 50 * w, h + textHeight);
    const int dialogWidth = 58 * w;
    const int dialogHeight = textHeight + 2 * h;
    // Centred on the parent; a dialog wider than the parent sticks out on both sides.
    const int left = parent.left + (parent.width() - dialogWidth) / 2;
    const int top = parent.top + (parent.height() - dialogHeight) / 2;
    layout.dialog = IntRect(left, top, left + dialogWidth, top + dialogHeight);
    return layout;
}

std::string WaitDialogLayout::message(const std::string& language)
{
    if (language == "ja")
        return "Quarrow "
               "\u306e\u30d7\u30e9\u30b0\u30a4\u30f3\u304c\u4ed6\u306e\u30a6\u30a3\u30f3\u30c9\u30a6\u3067\u5b9f"
               "\u884c\u4e2d\u3067\u3059\u3002 \u30db\u30b9\u30c8 \u30a2\u30d7\u30ea\u30b1\u30fc\u30b7\u30e7\u30f3"
               "\u306b\u623b\u308b\u306b\u306f\u3001Quarrow \u306e\u30a6\u30a3\u30f3\u30c9\u30a6\u3067 [OK] \u307e"
               "\u305f\u306f [\u30ad\u30e3\u30f3\u30bb\u30eb] \u3092\u62bc\u3057\u3066\u304f\u3060\u3055\u3044\u3002";
    return "The Quarrow plug-in is running in a different window.\nTo return to Photoshop, please go to the Quarrow "
           "Window and press OK or cancel.";
}

std::string WaitDialogLayout::interfaceLanguage()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is not empty decides alone: LC_ALL=C gives English even when
        // LANG is ja_JP.
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0 ? "ja" : "en";
    }
    return "en";
}
