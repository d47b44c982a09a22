/*
 * Puts a small X11 window with wrapped text and an optional OK button on the screen and reports
 * what the user does with it. open() measures the font, wraps the text, lays everything out and
 * maps the window; drawing waits until poll() meets the Expose event, so a caller has to keep
 * calling poll(). What a window owns sits in Parts, and a non-null m_parts means open. The display
 * connection is borrowed from sharedDisplay(), so close() releases the rest but leaves it
 * connected.
 */
#include "plugins/filter/MessageWindow.h"

#include "plugins/filter/WaitDialogLayout.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes of the UTF-8 character starting at text[i].
std::size_t characterBytes(const std::string& text, std::size_t i)
{
    // The lead byte alone gives the length, and a stray continuation byte counts as one character.
    // The min keeps a sequence cut off at the end inside the text; with i below text.size() the
    // result is at least 1, so loops stepping by it end.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, text.size() - i);
}

std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += characterBytes(text, i))
        ++count;
    return count;
}

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A connection whose server has gone reads as end of file.
bool connectionAlive(Display* d)
{
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0)
        return true;
    if (fd.revents & (POLLHUP | POLLERR))
        return false;
    char c;
    // MSG_PEEK leaves the byte in the socket for Xlib, whose event stream would break without it.
    // Only 0, end of file, means dead; an error return of -1 counts as alive.
    return ::recv(fd.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

// One connection per display for the life of the process: the render
// extension keeps what it learnt of a connection past its close, and a
// second connection opened after a close is refused its requests. The
// library is never unloaded, so the connection is not left behind by code
// that went away. A server that went is let go without a close, which
// would end the host's process.
Display* sharedDisplay()
{
    static std::map<std::string, Display*> connections;
    const char* name = ::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    auto it = connections.find(name);
    if (it != connections.end()) {
        if (connectionAlive(it->second))
            return it->second;
        connections.erase(it);
    }
    // A failed attempt is not stored, so the next call tries again.
    Display* d = XOpenDisplay(name);
    if (d)
        connections[name] = d;
    return d;
}

const unsigned long kBackground = 0xF0F0F0;
const unsigned long kButtonFace = 0xE1E1E1;
const unsigned long kButtonEdge = 0x7A7A7A;

} // namespace

// Members start out null or false so that close() can release a half-built window. Positions are
// in window pixels, computed once in open() and read by paint() and insideButton().
struct MessageWindow::Parts
{
    Display* display = nullptr;
    Window window = 0;
    XftFont* font = nullptr;
    XftDraw* draw = nullptr;
    XftColor ink{};
    bool inkAllocated = false;
    GC gc = nullptr;
    Atom deleteWindow = 0;
    bool withButton = false;
    std::vector<std::string> lines;
    int charWidth = 1;
    int charHeight = 1;
    int textLeft = 0;
    int textTop = 0;
    int buttonX = 0, buttonY = 0, buttonW = 0, buttonH = 0;
    bool buttonDown = false;

    int textWidth(const std::string& s) const
    {
        XGlyphInfo extents{};
        XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(s.data()), int(s.size()), &extents);
        // This is the pen's advance, not the width of the inked pixels, so blanks at the end count
        // too.
        return extents.xOff;
    }

    // Paragraphs wrapped at `width` pixels, at a blank where there is one
    // (Japanese has none: it breaks between any two characters).
    void wrap(const std::string& text, int width)
    {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string paragraph = text.substr(start, end - start);
            // An empty paragraph keeps its blank line between the others.
            if (paragraph.empty())
                lines.emplace_back();
            while (!paragraph.empty()) {
                // fit ends the longest prefix within width, and lastBlank is the last blank in it.
                // The fit > 0 test lets the first character through even when it alone is too
                // wide; otherwise cut could be 0 and the loop would not end.
                std::size_t fit = 0, lastBlank = std::string::npos;
                for (std::size_t i = 0; i < paragraph.size();) {
                    const std::size_t next = i + characterBytes(paragraph, i);
                    if (textWidth(paragraph.substr(0, next)) > width && fit > 0)
                        break;
                    if (paragraph[i] == ' ')
                        lastBlank = i;
                    fit = next;
                    i = next;
                }
                std::size_t cut = fit;
                // For "hello world" with room for eight characters, fit is 8 and lastBlank 5: the
                // line is "hello", and the loop below drops the blank, leaving "world". A blank at
                // index 0 is no place to cut, since it would take nothing off the paragraph.
                if (fit < paragraph.size() && lastBlank != std::string::npos && lastBlank > 0)
                    cut = lastBlank;
                lines.push_back(paragraph.substr(0, cut));
                paragraph.erase(0, cut);
                while (!paragraph.empty() && paragraph[0] == ' ')
                    paragraph.erase(0, 1);
            }
            if (end == text.size())
                break;
            start = end + 1;
        }
    }

    void paint()
    {
        XClearWindow(display, window);
        int baseline = textTop + font->ascent;
        for (const std::string& line : lines) {
            XftDrawStringUtf8(draw, &ink, font, textLeft, baseline, reinterpret_cast<const FcChar8*>(line.data()),
                              int(line.size()));
            baseline += charHeight;
        }
        if (withButton) {
            XSetForeground(display, gc, kButtonFace);
            XFillRectangle(display, window, gc, buttonX, buttonY, unsigned(buttonW), unsigned(buttonH));
            XSetForeground(display, gc, kButtonEdge);
            // XDrawRectangle covers one pixel more than the width and height it is given; less 1,
            // the edge falls on the outermost pixels of the face.
            XDrawRectangle(display, window, gc, buttonX, buttonY, unsigned(buttonW - 1), unsigned(buttonH - 1));
            const std::string ok = "OK";
            const int x = buttonX + (buttonW - textWidth(ok)) / 2;
            const int y = buttonY + (buttonH - charHeight) / 2 + font->ascent;
            XftDrawStringUtf8(draw, &ink, font, x, y, reinterpret_cast<const FcChar8*>(ok.data()), int(ok.size()));
        }
        XFlush(display);
    }

    bool insideButton(int x, int y) const
    {
        // Right and bottom edges are excluded. The withButton test is needed because open()
        // computes the rectangle for a window without a button as well.
        return withButton && x >= buttonX && x < buttonX + buttonW && y >= buttonY && y < buttonY + buttonH;
    }
};

MessageWindow::MessageWindow() = default;

MessageWindow::~MessageWindow()
{
    close();
}

bool MessageWindow::isOpen() const
{
    return m_parts != nullptr;
}

unsigned long MessageWindow::windowId() const
{
    return m_parts ? m_parts->window : 0;
}

bool MessageWindow::open(const std::string& caption, const std::string& text, bool withOkButton)
{
    close();
    auto p = std::make_unique<Parts>();
    p->display = sharedDisplay();
    if (!p->display)
        return false;
    Display* d = p->display;
    const int screen = DefaultScreen(d);
    // A font that has the text's characters: the Japanese message needs one
    // that covers Japanese, and fontconfig finds it by language.
    p->font = XftFontOpenName(d, screen, isAscii(text) ? "sans-serif:size=10" : "sans-serif:size=10:lang=ja");
    if (!p->font)
        return false;
    // The text metrics the layout wants: the average width of a letter and
    // the height of a line.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The sample has 52 letters; dividing by 26, adding 1 and halving rounds the average to the
    // nearest pixel: 390 pixels give 15, then 16 / 2 = 8 for an average of 7.5.
    p->charWidth = std::max(1, (p->textWidth(letters) / 26 + 1) / 2);
    p->charHeight = std::max(1, p->font->ascent + p->font->descent);
    const int w = p->charWidth, h = p->charHeight;

    p->wrap(text, 50 * w);
    const IntRect screenRect(0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen));
    const WaitDialogLayout layout = WaitDialogLayout::compute(int(characterCount(text)), w, h, screenRect);
    // The text gets all the lines it wraps into, also where the count of
    // characters promised fewer.
    const int textHeight = std::max(layout.control.height(), int(p->lines.size()) * h);
    p->withButton = withOkButton;
    p->buttonW = std::max(10 * w, p->textWidth("OK") + 4 * w);
    p->buttonH = h + h / 2 + 4;
    const int width = layout.dialog.width();
    // With h = 16 and three lines filling 48 pixels, the button is 16 + 8 + 4 = 28 high and the
    // window 48 + 32 + 28 + 16 = 124.
    const int height = textHeight + 2 * h + (withOkButton ? p->buttonH + h : 0);
    const int left = std::max(0, screenRect.width() / 2 - width / 2);
    const int top = std::max(0, screenRect.height() / 2 - height / 2);
    p->textLeft = layout.control.left;
    p->textTop = layout.control.top;
    p->buttonX = width - p->buttonW - 4 * w;
    p->buttonY = p->textTop + textHeight + h;

    p->window = XCreateSimpleWindow(d, RootWindow(d, screen), left, top, unsigned(width), unsigned(height), 1,
                                    BlackPixel(d, screen), kBackground);
    // Selected before the window is mapped, so that the first Expose, which brings the first
    // paint, is not missed.
    XSelectInput(d, p->window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | FocusChangeMask |
                     StructureNotifyMask);

    // The caption, for window managers old and new.
    XStoreName(d, p->window, caption.c_str());
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, p->window, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.data()), int(caption.size()));
    // Whose window it is: the host's process.
    const long pid = long(::getpid());
    XChangeProperty(d, p->window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Atom dialogType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, p->window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    XClassHint classHint;
    char resName[] = "lumetra-filter";
    char resClass[] = "LumetraFilter";
    classHint.res_name = resName;
    classHint.res_class = resClass;
    XSetClassHint(d, p->window, &classHint);
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        // Equal minimum and maximum ask the window manager for a fixed size, as the layout is not
        // computed again after a resize.
        size->flags = PPosition | PSize | PMinSize | PMaxSize;
        size->x = left;
        size->y = top;
        size->width = size->min_width = size->max_width = width;
        size->height = size->min_height = size->max_height = height;
        XSetWMNormalHints(d, p->window, size);
        XFree(size);
    }
    // With this protocol the close box arrives as a ClientMessage in poll(). Without it a window
    // manager may cut the whole connection, which is shared by the windows of the process.
    p->deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, p->window, &p->deleteWindow, 1);

    p->draw = XftDrawCreate(d, p->window, DefaultVisual(d, screen), DefaultColormap(d, screen));
    p->inkAllocated = XftColorAllocName(d, DefaultVisual(d, screen), DefaultColormap(d, screen), "black", &p->ink);
    p->gc = XCreateGC(d, p->window, 0, nullptr);
    // The server holds a window by now, so a failure hands the parts to m_parts for close() to
    // release; dropping p would free only the structure.
    if (!p->draw || !p->inkAllocated) {
        m_parts = std::move(p);
        close();
        return false;
    }
    XMapRaised(d, p->window);
    XFlush(d);
    m_parts = std::move(p);
    return true;
}

void MessageWindow::close()
{
    if (!m_parts)
        return;
    Parts& p = *m_parts;
    Display* d = p.display;
    const int screen = DefaultScreen(d);
    if (p.gc)
        XFreeGC(d, p.gc);
    if (p.inkAllocated)
        XftColorFree(d, DefaultVisual(d, screen), DefaultColormap(d, screen), &p.ink);
    if (p.draw)
        XftDrawDestroy(p.draw);
    if (p.font)
        XftFontClose(d, p.font);
    if (p.window)
        XDestroyWindow(d, p.window);
    // The window leaves the screen now, not at the next request, and its
    // last events with it.
    XSync(d, True);
    m_parts.reset();
}

MessageWindow::Events MessageWindow::poll(int timeoutMs)
{
    Events events;
    if (!m_parts)
        return events;
    Parts& p = *m_parts;
    Display* d = p.display;
    // XPending is asked first because Xlib may already hold events in its own queue; the socket
    // could then stay quiet and the wait run its full time.
    if (timeoutMs > 0 && !XPending(d)) {
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        ::poll(&fd, 1, timeoutMs);
    }
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        // What is left of a window closed before this one.
        if (e.xany.window != p.window)
            continue;
        switch (e.type) {
        case Expose:
            // Expose events come in runs with count falling to 0; painting at the last one draws
            // the whole window once.
            if (e.xexpose.count == 0)
                p.paint();
            break;
        case FocusIn:
            // Focus changes caused by a keyboard grab, and focus that merely follows the pointer,
            // are not taken for the user turning to the window.
            if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyPointer)
                events.activated = true;
            break;
        case ButtonPress:
            events.activated = true;
            p.buttonDown = p.insideButton(e.xbutton.x, e.xbutton.y);
            break;
        case ButtonRelease:
            // A click counts when both press and release fall on the button; sliding off before
            // the release cancels it.
            if (p.buttonDown && p.insideButton(e.xbutton.x, e.xbutton.y))
                events.accepted = true;
            p.buttonDown = false;
            break;
        case KeyPress: {
            const KeySym key = XLookupKeysym(&e.xkey, 0);
            if (p.withButton && (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space))
                events.accepted = true;
            break;
        }
        case ClientMessage:
            if (Atom(e.xclient.data.l[0]) == p.deleteWindow) {
                if (p.withButton)
                    events.accepted = true;
                else
                    events.activated = true;
            }
            break;
        default: break;
        }
    }
    return events;
}

bool runErrorBox(const std::string& text)
{
    MessageWindow box;
    if (!box.open("Error", text, true))
        return false;
    // poll() does not close the box, so acceptance ends the loop, and 100 ms bounds each wait for
    // events. The calling thread is held until then, and the box's destructor removes the window.
    while (box.isOpen() && !box.poll(100).accepted) { }
    return true;
}
