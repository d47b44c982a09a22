#pragma once

// Shared by the sources of MainScene only. A plug-in session edits its one
// image in the preview: it never shows the strip nor goes back to the grid.

#include "ui/browser/BrowserHost.h"

#include "ipc/host/IHostAdapter.h"

inline bool pluginMode()
{
    return BrowserHost::hostKind() == IHostAdapter::PluginSession;
}
