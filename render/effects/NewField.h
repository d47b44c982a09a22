#pragma once

// Common root of the two-dimensional random fields (gradient noise here, the
// fractal sum of octaves in the lens blur), so owners can hold either kind.
class NewField
{
public:
    virtual ~NewField();
};
