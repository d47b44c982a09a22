#pragma once

#include <cstdint>

// The two fields of the product's render pipeline that the product filter sets
// when it is made: the random seed and the value that follows it. The filter
// keeps these two values, not a pipeline of its own, and that is for good:
// the parameter library sits below the render engine and cannot hold one of
// its objects, and every render builds a fresh pipeline from its request, so
// a pipeline kept in the filter would serve no render.
struct ProductPipelineSeed
{
    int32_t randomSeed = 0;
    int32_t followingValue = 0;
};
