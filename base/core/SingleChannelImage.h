/*
 * Gives the typed image base a fixed one-sample pixel format and the pixel walkers that go with
 * it. Each constructor hands its memory choice to the base: allocate, wrap a pointer or view
 * another buffer. The nested iterators hold no logic of their own; they pick a traversal through
 * the boolean arguments of Walker and pass it the image's address.
 */
#pragma once

#include <memory>

#include "base/core/Image.h"

// One-channel image (maps, masks, one-channel work images). Constructed from
// a rectangle it owns packed rows: width x sizeof(T) bytes, no padding.
template <typename T>
class SingleChannelImage : public Image<T>
{
public:
    static PixelFormat singleChannelFormat()
    {
        return PixelFormat(PixelFormat::ModelUnspecified, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    }

    // Five pixels of a two-byte T take 10 bytes a row here, while the padded VxImageBuffer
    // constructors would use 12. An inverted rectangle counts as width 0, so the row size can't go
    // negative.
    explicit SingleChannelImage(const IntRect& rect)
        : Image<T>(typename VxImageBuffer::AllocateTag(), singleChannelFormat(), rect,
                   int64_t(rect.width() > 0 ? rect.width() : 0) * int64_t(sizeof(T)))
    {
    }
    // Wraps one-channel memory the caller owns (the plug-in's masks).
    SingleChannelImage(void* data, const IntRect& rect, int rowBytes)
        : Image<T>(data, rect, rowBytes, singleChannelFormat())
    {
    }
    // Non-owning view of a one-channel buffer.
    explicit SingleChannelImage(const VxImageBuffer& other)
        : Image<T>(other)
    {
    }
    SingleChannelImage(const SingleChannelImage& other)
        : Image<T>(other)
    {
    }

    // Adds nothing to IteratorBase but a distinct type, which both writable walkers pass to Walker
    // as its first argument.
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

    class LeftToRightTopToBottomIterator : public image_iteration::Walker<IteratorInterface, T, false, false>
    {
    public:
        explicit LeftToRightTopToBottomIterator(SingleChannelImage& image)
            : image_iteration::Walker<IteratorInterface, T, false, false>(&image)
        {
        }
        // The pointer is dereferenced at once, so it must not be null; the same holds for the
        // pointer forms below.
        explicit LeftToRightTopToBottomIterator(SingleChannelImage* image)
            : LeftToRightTopToBottomIterator(*image)
        {
        }
    };

    // Takes a const image and walks const T, so pixels can be read but not written through it.
    class LeftToRightTopToBottomConstIterator
        : public image_iteration::Walker<ConstIteratorInterface, const T, false, true>
    {
    public:
        explicit LeftToRightTopToBottomConstIterator(const SingleChannelImage& image)
            : image_iteration::Walker<ConstIteratorInterface, const T, false, true>(&image)
        {
        }
        explicit LeftToRightTopToBottomConstIterator(const SingleChannelImage* image)
            : LeftToRightTopToBottomConstIterator(*image)
        {
        }
    };

    // Differs from the first walker only in the third Walker argument, which is true here.
    class TopToBottomLeftToRightIterator : public image_iteration::Walker<IteratorInterface, T, true, false>
    {
    public:
        explicit TopToBottomLeftToRightIterator(SingleChannelImage& image)
            : image_iteration::Walker<IteratorInterface, T, true, false>(&image)
        {
        }
        explicit TopToBottomLeftToRightIterator(SingleChannelImage* image)
            : TopToBottomLeftToRightIterator(*image)
        {
        }
    };
};

template <typename T>
using SingleChannelImagePtr = std::shared_ptr<SingleChannelImage<T>>;
