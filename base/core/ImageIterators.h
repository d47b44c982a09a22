#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/IntRect.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"

// The walking machinery shared by the iterator classes nested in Image<T>
// and SingleChannelImage<T>. Users name the nested classes, not these.
namespace image_iteration {

// Abstract iterator over the pixels of one image; PixelT is T or const T.
template <typename PixelT>
class IteratorBase
{
public:
    explicit IteratorBase(const VxImageBuffer* walkedImage)
        : walked(walkedImage)
    {
    }
    virtual ~IteratorBase() = default;

    // Over the whole image.
    virtual void start(ProgressUpdateSink* sink = nullptr, double from = 0.0, double to = 1.0)
    {
        start(walked->rect, sink, from, to);
    }
    // Over rect, which must lie inside the image (not checked).
    virtual void start(const IntRect& rect, ProgressUpdateSink* sink = nullptr, double from = 0.0, double to = 1.0) = 0;
    virtual void next() = 0;
    virtual bool notDone() const = 0;
    virtual bool atLineStart() const = 0;

    IntRect rect;
    int x = 0;
    int y = 0;
    PixelT* pixel = nullptr;

protected:
    const VxImageBuffer* walked;
    std::ptrdiff_t step = 0;        // samples between neighbours along the walk
    std::ptrdiff_t lineAdvance = 0; // extra samples at the end of a row or column
    uint32_t visited = 0;
    uint32_t total = 0;
    ProgressUpdateSink* sink = nullptr;
    double from = 0.0;
    double to = 1.0;
    bool valid = false;

    void report()
    {
        if (sink)
            sink->update(from + (to - from) * double(visited) / double(total));
    }
};

// Row order (left to right, top to bottom), or column order when
// ColumnOrder is set (top to bottom, then left to right).
template <typename Base, typename PixelT, bool ColumnOrder, bool IsConst>
class Walker : public Base
{
public:
    explicit Walker(const VxImageBuffer* image)
        : Base(image)
    {
    }
    using Base::start;

    void start(const IntRect& r, ProgressUpdateSink* s = nullptr, double f = 0.0, double t = 1.0) override
    {
        if (!IsConst || !r.isEmpty())
            this->rect = r;
        if (r.isEmpty()) {
            this->x = r.left;
            this->y = r.bottom;
            if (ColumnOrder) {
                // Column order ends on x; put it past the last column.
                this->x = r.right > r.left ? r.right : r.left;
                this->y = r.top;
            }
            this->valid = false;
            this->visited = 0;
            this->total = 0;
            return;
        }
        const VxImageBuffer* img = this->walked;
        this->x = r.left;
        this->y = r.top;
        this->pixel = static_cast<PixelT*>(img->data) + std::ptrdiff_t(r.top - img->rect.top) * img->rowStep +
                      std::ptrdiff_t(r.left - img->rect.left) * img->pixelStep;
        if (ColumnOrder) {
            this->step = img->rowStep;
            this->lineAdvance = std::ptrdiff_t(img->pixelStep) - std::ptrdiff_t(img->rowStep) * r.height();
        } else {
            this->step = img->pixelStep;
            this->lineAdvance = std::ptrdiff_t(img->rowStep) - std::ptrdiff_t(img->pixelStep) * r.width();
        }
        this->visited = 0;
        this->total = uint32_t(r.width()) * uint32_t(r.height());
        this->sink = s;
        this->from = f;
        this->to = t;
        this->valid = true;
    }

    void next() override
    {
        ++this->visited;
        this->pixel += this->step;
        if (ColumnOrder) {
            ++this->y;
            if (this->y < this->rect.bottom)
                return;
            this->y = this->rect.top;
            ++this->x;
            this->pixel += this->lineAdvance;
            if (this->x >= this->rect.right)
                this->valid = false;
        } else {
            ++this->x;
            if (this->x < this->rect.right)
                return;
            this->x = this->rect.left;
            ++this->y;
            this->pixel += this->lineAdvance;
            if (this->y >= this->rect.bottom)
                this->valid = false;
        }
        this->report();
    }

    bool notDone() const override
    {
        if (IsConst)
            return this->valid;
        return ColumnOrder ? this->x < this->rect.right : this->y < this->rect.bottom;
    }

    bool atLineStart() const override { return ColumnOrder ? this->y == this->rect.top : this->x == this->rect.left; }
};

} // namespace image_iteration
