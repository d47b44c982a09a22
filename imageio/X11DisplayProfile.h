#pragma once

#include <QByteArray>

// The ICC profile that colour-management tools (colord, dispwin and the
// desktops) publish for the X display as the _ICC_PROFILE property of its
// root window (_ICC_PROFILE_<n> for screen n). Empty when there is no X
// display (DISPLAY unset: no connection is tried), the server cannot be
// reached, or the property is missing. Opens a connection of its own, so it
// is safe on any thread.
QByteArray readX11DisplayProfile();
