#pragma once

#include <QLoggingCategory>

// The program's side of the plug-in link logs here ("lumetra.ipc").
Q_DECLARE_LOGGING_CATEGORY(lcLink)
