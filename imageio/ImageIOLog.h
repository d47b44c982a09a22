#pragma once

#include <QLoggingCategory>

// The image-file folder's log category ("lumetra.imageio"). What the codec
// libraries say about a file goes here: their warnings at debug level and
// their errors at info level, so a batch keeps the program's own line per
// image, and QT_LOGGING_RULES="lumetra.imageio.debug=true" shows the detail.
Q_DECLARE_LOGGING_CATEGORY(lcImageIO)
