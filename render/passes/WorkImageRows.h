#pragma once

#include "base/core/VxImageBuffer.h"

#include <cstdint>

// Row access to the colour samples of a float work image: row(y) points at
// red of pixel (left, y); green and blue follow, and the next pixel is
// `step` samples further. Alpha, wherever it lies, is never addressed.
class WorkImageRows
{
public:
    explicit WorkImageRows(const VxImageBuffer& image)
        : left(image.rect.left)
        , top(image.rect.top)
        , width(image.rect.isEmpty() ? 0 : image.rect.width())
        , height(image.rect.isEmpty() ? 0 : image.rect.height())
        , step(image.pixelStep)
        , m_base(static_cast<float*>(image.data) + image.format.colorIndex(0))
        , m_rowStep(image.rowStep)
    {
    }

    float* row(int y) const { return m_base + int64_t(y - top) * m_rowStep; }
    float* at(int x, int y) const { return row(y) + int64_t(x - left) * step; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    const int left;
    const int top;
    const int width;
    const int height;
    const int step;

private:
    float* m_base;
    int64_t m_rowStep;
};
