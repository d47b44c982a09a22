/*
 * Fetches the ICC profile published as a property on the X root window, over an xcb connection
 * opened and closed within the call. An empty array stands for every failure, from an unset
 * DISPLAY to an oversized property.
 */
#include "imageio/X11DisplayProfile.h"

#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace {

// Profiles are a few kilobytes; anything near this is not one.
constexpr uint32_t kMaxProfileBytes = 64u << 20;

struct Connection
{
    xcb_connection_t* c = nullptr;
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

} // namespace

QByteArray readX11DisplayProfile()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QByteArray();
    int screenNumber = 0;
    Connection connection;
    connection.c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through an error state, not null; the destructor disconnects
    // such a connection too.
    if (!connection.c || xcb_connection_has_error(connection.c))
        return QByteArray();
    xcb_connection_t* c = connection.c;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0 || !screens.data)
        return QByteArray();
    const xcb_window_t root = screens.data->root;

    // Screen 0 has no suffix; screen 1 reads _ICC_PROFILE_1.
    const std::string name =
        screenNumber == 0 ? std::string("_ICC_PROFILE") : "_ICC_PROFILE_" + std::to_string(screenNumber);
    // The 1 means only-if-exists: an unknown name yields XCB_ATOM_NONE instead of a new atom.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        return QByteArray();
    const xcb_atom_t property = atom->atom;
    std::free(atom);
    if (property == XCB_ATOM_NONE)
        return QByteArray();

    // The length counts 32-bit units, so 64 MiB becomes 16777216.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxProfileBytes / 4), nullptr);
    if (!reply)
        return QByteArray();
    QByteArray bytes;
    const int length = xcb_get_property_value_length(reply);
    // Nonzero bytes_after means a truncated value, which is dropped whole.
    if (reply->format == 8 && reply->bytes_after == 0 && length > 0)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    std::free(reply);
    return bytes;
}
