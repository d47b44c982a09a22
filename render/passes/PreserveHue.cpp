#include "render/passes/PreserveHue.h"

// preserveHue is defined in its header so that the per-pixel loops of the
// tone passes can inline it.
