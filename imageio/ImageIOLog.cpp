/*
 * Defines the folder's log category; info and debug lines stay off by default.
 */
#include "imageio/ImageIOLog.h"

Q_LOGGING_CATEGORY(lcImageIO, "lumetra.imageio", QtWarningMsg)
