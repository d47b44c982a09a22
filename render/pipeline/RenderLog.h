#pragma once

#include <QLoggingCategory>

// The render folder's log category ("lumetra.render"): problems a render
// works around (a texture that cannot load, a colour transform skipped).
Q_DECLARE_LOGGING_CATEGORY(lcRender)
