#pragma once

#include <cstdint>

// The two fields of the product's render pipeline that the product filter sets
// when it is made: the random seed and the value that follows it. The render
// engine builds the pipeline itself; until it is embedded here, the filter
// holds these two values in its place.
struct ProductPipelineSeed
{
    int32_t randomSeed = 0;
    int32_t followingValue = 0;
};
