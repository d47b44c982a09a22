#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/IntRect.h"
#include "base/core/PixelFormat.h"

// Interleaved pixels of 1, 2 or 4 (float) bytes per sample covering an
// image-coordinate rectangle. Either owns its rows or views memory owned
// elsewhere (another buffer, a shared-memory block); a view does not keep
// that memory alive.
class VxImageBuffer
{
public:
    void* data = nullptr; // first sample of pixel (rect.left, rect.top)
    int32_t rowBytes = 0;
    int32_t pixelBytes = 0;
    int32_t bytesPerSample = 1;
    IntRect rect;
    bool ownsData = false;
    int32_t pixelStep = 0;    // in samples
    int32_t rowStep = 0;      // in samples
    int32_t diagonalStep = 0; // pixelStep + rowStep
    PixelFormat format;
    int32_t maxValue = 0; // 255, 32768 (not 65535) or 0 for float

    // Wraps memory the caller owns; rowBytes 0 asks for packed rows.
    VxImageBuffer(void* data, const IntRect& rect, int rowBytes, int bytesPerSample, const PixelFormat& format);
    // Allocates rows padded to 4 bytes; the pixels are not initialised.
    VxImageBuffer(const PixelFormat& format, const IntRect& rect, int bytesPerSample);
    // As above with every byte zero. Large buffers get fresh pages the
    // system clears as they are first touched, by whoever fills them, so
    // nothing is written up front.
    struct ZeroedTag
    { };
    VxImageBuffer(ZeroedTag, const PixelFormat& format, const IntRect& rect, int bytesPerSample);
    // Non-owning twin sharing other's pixels.
    VxImageBuffer(const VxImageBuffer& other);
    // Non-owning view of the part rect of parent (not clipped).
    VxImageBuffer(const VxImageBuffer& parent, const IntRect& rect);
    VxImageBuffer& operator=(const VxImageBuffer&) = delete;
    virtual ~VxImageBuffer();

    int32_t width() const { return rect.width(); }
    int32_t height() const { return rect.height(); }
    // Total bytes of the rows, in 64 bits.
    int64_t byteCount() const { return int64_t(rowBytes) * int64_t(rect.height() > 0 ? rect.height() : 0); }

    unsigned char* bytes() const { return static_cast<unsigned char*>(data); }
    unsigned char* pixelAddress(int x, int y) const
    {
        return bytes() + int64_t(y - rect.top) * rowBytes + int64_t(x - rect.left) * pixelBytes;
    }
    template <typename T>
    T* samplesAt(int x, int y) const
    {
        return reinterpret_cast<T*>(pixelAddress(x, y));
    }

    // Fills this buffer from source: sourceRect (source coordinates) is laid
    // onto destRect (this buffer's coordinates). Equal sizes copy with layout
    // conversion; otherwise filter (a ResampleFilter code) picks the kernel.
    // Throws std::invalid_argument for float buffers, mismatched sample sizes
    // or layouts, rectangles of zero width or height and unknown filter codes,
    // before writing. An inverted destination rectangle mirrors.
    void resampleTo(const VxImageBuffer& source, const IntRect& sourceRect, const IntRect& destRect, int filter);

    static int32_t maxValueForBytesPerSample(int bytesPerSample);
    // Packed row size of rect with this format, in 64 bits.
    static int64_t packedRowBytes(const IntRect& rect, int bytesPerSample, const PixelFormat& format);

protected:
    void setSteps();
    // For owning subclasses with their own row size (single-channel images).
    struct AllocateTag
    { };
    VxImageBuffer(AllocateTag, const PixelFormat& format, const IntRect& rect, int bytesPerSample, int64_t rowBytes);
    void allocate(int64_t rowBytes, bool zeroed = false);

private:
    size_t m_mappedBytes = 0; // of an owned block mapped from the system
};

using VxImageBufferPtr = std::shared_ptr<VxImageBuffer>;
