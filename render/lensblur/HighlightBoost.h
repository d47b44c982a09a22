#pragma once

#include "base/core/SingleChannelImage.h"

#include <memory>
#include <vector>

using PlaneList = std::vector<std::shared_ptr<SingleChannelImage<float>>>;

// Multiplies the brightest out-of-focus pixels of the colour planes by up to
// gain before the blur, so that blurred highlights keep their brightness.
// Works on the overlap of the first plane and the depth map.
void boostHighlights(const PlaneList& channels, const SingleChannelImage<float>& depthMap, float threshold,
                     float kneeWidth, float gain);
