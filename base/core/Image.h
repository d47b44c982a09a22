#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "base/core/ImageIterators.h"
#include "base/core/PixelFormat.h"
#include "base/core/VxImageBuffer.h"

// One pixel's samples with the format that says what they mean: the colour
// channels first, then alpha when the format has one.
template <typename T>
struct PixelValue
{
    PixelFormat format;
    T samples[8] = {};

    PixelValue() = default;
    PixelValue(const PixelFormat& f, std::initializer_list<T> values)
        : format(f)
    {
        int i = 0;
        for (T v : values)
            if (i < 8)
                samples[i++] = v;
    }
};

// A buffer whose samples are of type T (unsigned char, unsigned short or
// float). Adds no data: either an owning image or a typed view of an
// existing buffer for the duration of a call.
template <typename T>
class Image : public VxImageBuffer
{
public:
    using Sample = T;

    // Owning, rows padded to 4 bytes, pixels not initialised.
    Image(const PixelFormat& format, const IntRect& rect)
        : VxImageBuffer(format, rect, int(sizeof(T)))
    {
    }
    // Wraps memory the caller owns.
    Image(void* data, const IntRect& rect, int rowBytes, const PixelFormat& format)
        : VxImageBuffer(data, rect, rowBytes, int(sizeof(T)), format)
    {
    }
    // Non-owning typed view of a buffer of this sample size.
    explicit Image(const VxImageBuffer& other)
        : VxImageBuffer(other)
    {
    }
    Image(const Image& other)
        : VxImageBuffer(other)
    {
    }
    // Non-owning view of part of a buffer.
    Image(const VxImageBuffer& parent, const IntRect& rect)
        : VxImageBuffer(parent, rect)
    {
    }

    T* samples() const { return static_cast<T*>(data); }
    T* pixelPtr(int px, int py) const
    {
        return static_cast<T*>(data) + std::ptrdiff_t(py - rect.top) * rowStep +
               std::ptrdiff_t(px - rect.left) * pixelStep;
    }

    // Sets every pixel of rect (inside the image, not clipped) to value: its
    // colour channels, and alpha when both the image and the value have it.
    void fill(const PixelValue<T>& value, const IntRect& r)
    {
        if (r.isEmpty())
            return;
        const int channels = std::min(format.channels, value.format.channels);
        const bool alpha = format.hasAlpha && value.format.hasAlpha;
        const T alphaValue = value.samples[value.format.channels < 8 ? value.format.channels : 7];
        for (int py = r.top; py < r.bottom; ++py) {
            T* p = pixelPtr(r.left, py);
            for (int px = r.left; px < r.right; ++px, p += pixelStep) {
                for (int c = 0; c < channels; ++c)
                    p[format.colorIndex(c)] = value.samples[c];
                if (alpha)
                    p[format.alphaIndex()] = alphaValue;
            }
        }
    }

    class IteratorInterface : public image_iteration::IteratorBase<T>
    {
    public:
        using image_iteration::IteratorBase<T>::IteratorBase;
    };
    class ConstIteratorInterface : public image_iteration::IteratorBase<const T>
    {
    public:
        using image_iteration::IteratorBase<const T>::IteratorBase;
    };

    // The format copy lets users address colour channels and alpha by the
    // format's index rules (format.colorIndex, format.alphaIndex).
    class LeftToRightTopToBottomIterator : public image_iteration::Walker<IteratorInterface, T, false, false>
    {
    public:
        explicit LeftToRightTopToBottomIterator(Image& image)
            : image_iteration::Walker<IteratorInterface, T, false, false>(&image)
            , format(image.format)
        {
        }
        explicit LeftToRightTopToBottomIterator(Image* image)
            : LeftToRightTopToBottomIterator(*image)
        {
        }
        PixelFormat format;
    };

    class LeftToRightTopToBottomConstIterator
        : public image_iteration::Walker<ConstIteratorInterface, const T, false, true>
    {
    public:
        explicit LeftToRightTopToBottomConstIterator(const Image& image)
            : image_iteration::Walker<ConstIteratorInterface, const T, false, true>(&image)
            , format(image.format)
        {
        }
        explicit LeftToRightTopToBottomConstIterator(const Image* image)
            : LeftToRightTopToBottomConstIterator(*image)
        {
        }
        PixelFormat format;
    };

    class TopToBottomLeftToRightIterator : public image_iteration::Walker<IteratorInterface, T, true, false>
    {
    public:
        explicit TopToBottomLeftToRightIterator(Image& image)
            : image_iteration::Walker<IteratorInterface, T, true, false>(&image)
            , format(image.format)
        {
        }
        explicit TopToBottomLeftToRightIterator(Image* image)
            : TopToBottomLeftToRightIterator(*image)
        {
        }
        PixelFormat format;
    };

protected:
    Image(AllocateTag tag, const PixelFormat& format, const IntRect& rect, int64_t rowBytes)
        : VxImageBuffer(tag, format, rect, int(sizeof(T)), rowBytes)
    {
    }
};

using ImageF = Image<float>;
using Image8 = Image<unsigned char>;
using Image16 = Image<unsigned short>;
template <typename T>
using ImagePtr = std::shared_ptr<Image<T>>;
