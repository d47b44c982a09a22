#pragma once

// Older name of the colour conversion header.
#include "base/core/ColorConversion.h"
