/*
 * Defines the logging category that the header declares.
 */
#include "render/pipeline/RenderLog.h"

Q_LOGGING_CATEGORY(lcRender, "lumetra.render")
