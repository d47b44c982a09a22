#pragma once

#include <memory>
#include <string>

// A small top-level window of the plug-in's own: a caption, a wrapped text
// and, for an error, an OK button. Drawn with Xlib and Xft on a connection
// of its own, so nothing of the host's toolkit is touched from the host's
// thread. It stands over nothing: the host's window handle is not a window
// this connection may safely name.
class MessageWindow
{
public:
    MessageWindow();
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Shows the window on the display the environment names, centred on
    // the screen; false when there is no display (the caller then has only
    // its log).
    bool open(const std::string& caption, const std::string& text, bool withOkButton);
    bool isOpen() const;
    void close();

    struct Events
    {
        // The user turned to this window (it got the focus or a click, or
        // its close box was used while it has no button).
        bool activated = false;
        // OK, Return, Escape or the close box of a window with a button.
        bool accepted = false;
    };
    // Handles what has arrived, waiting at most timeoutMs for the first event.
    Events poll(int timeoutMs = 0);

    // The X window's id, 0 when closed (tests look it up).
    unsigned long windowId() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Shows the plug-in's error box (caption "Error", one OK button) and waits
// for the user; false, without waiting, when there is no display.
bool runErrorBox(const std::string& text);
