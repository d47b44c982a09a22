/*
 * Defines the logging category that the header only declares.
 */
#include "ipc/host/LinkLogging.h"

Q_LOGGING_CATEGORY(lcLink, "lumetra.ipc")
