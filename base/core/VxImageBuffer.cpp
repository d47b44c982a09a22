/*
 * Sets up pixel memory and the strides used to walk it, either by allocating one block for all
 * rows or by pointing at memory held elsewhere. The allocating constructors work out a row size
 * and leave the rest to allocate, which checks sizes, obtains the block and derives the steps.
 * Copies and sub-rectangle views take over the strides and leave ownership behind, so only the
 * allocating object releases the block. Resampling picks a sample type from the sample size and
 * hands over to the typed image code.
 */
#include "base/core/VxImageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

#include "base/core/Image.h"
#include "base/core/PixelBlocks.h"
#include "base/core/RegionCopy.h"

namespace {

// The mapped size reported through mappedBytes tells the destructor how to release the block; 0
// means the C heap. The zeroed flag matters only for heap blocks. A failed mapping returns null
// and does not fall back to the heap.
void* allocatePixels(size_t size, bool zeroed, size_t& mappedBytes)
{
    mappedBytes = 0;
    if (size >= pixelblocks::kMappedBytes) {
        void* p = pixelblocks::map(size);
        if (p)
            mappedBytes = size;
        return p;
    }
    return zeroed ? std::calloc(size, 1) : std::malloc(size);
}

} // namespace

int32_t VxImageBuffer::maxValueForBytesPerSample(int bps)
{
    switch (bps) {
    case 1: return 255;
    case 2: return 32768;
    default: return 0;
    }
}

int64_t VxImageBuffer::packedRowBytes(const IntRect& r, int bps, const PixelFormat& f)
{
    const int64_t w = std::max<int64_t>(0, r.width());
    return w * int64_t(bps) * int64_t(f.samplesPerPixel);
}

// Needs rowBytes, bytesPerSample and format to be set first. With 3 two-byte samples and rows of
// 32 bytes, pixelBytes is 6, pixelStep 3, rowStep 16 and diagonalStep 19.
void VxImageBuffer::setSteps()
{
    pixelBytes = bytesPerSample * format.samplesPerPixel;
    if (bytesPerSample > 0) {
        pixelStep = pixelBytes / bytesPerSample;
        rowStep = rowBytes / bytesPerSample;
    }
    diagonalStep = pixelStep + rowStep;
}

VxImageBuffer::VxImageBuffer(void* data_, const IntRect& rect_, int rowBytes_, int bytesPerSample_,
                             const PixelFormat& format_)
    : data(data_)
    , bytesPerSample(bytesPerSample_)
    , rect(rect_)
    , ownsData(false)
    , format(format_)
{
    const int64_t packed = packedRowBytes(rect, bytesPerSample, format);
    // A row size below the packed size is raised to it: 10 pixels of 3 one-byte samples turn 0
    // into 30, while 32 is kept.
    rowBytes = int32_t(std::max<int64_t>(rowBytes_, packed));
    setSteps();
    maxValue = maxValueForBytesPerSample(bytesPerSample);
}

void VxImageBuffer::allocate(int64_t rowBytes64, bool zeroed)
{
    const int64_t rows = std::max<int64_t>(0, rect.height());
    // Strides are stored in 32 bits, so a longer row is refused here instead of being cut off by
    // the cast below.
    if (rowBytes64 > std::numeric_limits<int32_t>::max())
        throw std::bad_alloc();
    const int64_t total = rowBytes64 * rows;
    if (total < 0 || uint64_t(total) > uint64_t(std::numeric_limits<std::ptrdiff_t>::max()))
        throw std::bad_alloc();
    rowBytes = int32_t(rowBytes64);
    // One block for all rows, left uninitialised unless asked (callers fill
    // it).
    data = allocatePixels(size_t(std::max<int64_t>(total, 1)), zeroed, m_mappedBytes);
    // At least one byte is requested even for an empty rectangle, so null here means failure and
    // not an empty image.
    if (!data)
        throw std::bad_alloc();
    ownsData = true;
    setSteps();
    maxValue = maxValueForBytesPerSample(bytesPerSample);
}

VxImageBuffer::VxImageBuffer(const PixelFormat& format_, const IntRect& rect_, int bytesPerSample_)
    : bytesPerSample(bytesPerSample_)
    , rect(rect_)
    , format(format_)
{
    const int64_t packed = packedRowBytes(rect, bytesPerSample, format);
    // Rounds up to a multiple of 4: 5 pixels of 3 one-byte samples are 15 bytes packed and 16 as
    // stored.
    allocate((packed + 3) / 4 * 4);
}

VxImageBuffer::VxImageBuffer(ZeroedTag, const PixelFormat& format_, const IntRect& rect_, int bytesPerSample_)
    : bytesPerSample(bytesPerSample_)
    , rect(rect_)
    , format(format_)
{
    const int64_t packed = packedRowBytes(rect, bytesPerSample, format);
    allocate((packed + 3) / 4 * 4, true);
}

VxImageBuffer::VxImageBuffer(AllocateTag, const PixelFormat& format_, const IntRect& rect_, int bytesPerSample_,
                             int64_t rowBytes_)
    : bytesPerSample(bytesPerSample_)
    , rect(rect_)
    , format(format_)
{
    allocate(rowBytes_);
}

// The mapped size stays 0 and ownsData false, so destroying the twin leaves the pixels alone. The
// owner must outlive it.
VxImageBuffer::VxImageBuffer(const VxImageBuffer& other)
    : data(other.data)
    , rowBytes(other.rowBytes)
    , pixelBytes(other.pixelBytes)
    , bytesPerSample(other.bytesPerSample)
    , rect(other.rect)
    , ownsData(false)
    , pixelStep(other.pixelStep)
    , rowStep(other.rowStep)
    , diagonalStep(other.diagonalStep)
    , format(other.format)
    , maxValue(other.maxValue)
{
}

// The rectangle uses the parent's coordinates. With a parent starting at (10, 20), a view starting
// at (12, 21) points one row and two pixels into the block. Keeping the parent's rowBytes makes
// each step down skip the pixels outside the view.
VxImageBuffer::VxImageBuffer(const VxImageBuffer& parent, const IntRect& rect_)
    : data(parent.pixelAddress(rect_.left, rect_.top))
    , rowBytes(parent.rowBytes)
    , pixelBytes(parent.pixelBytes)
    , bytesPerSample(parent.bytesPerSample)
    , rect(rect_)
    , ownsData(false)
    , pixelStep(parent.pixelStep)
    , rowStep(parent.rowStep)
    , diagonalStep(parent.diagonalStep)
    , format(parent.format)
    , maxValue(parent.maxValue)
{
}

VxImageBuffer::~VxImageBuffer()
{
    if (!ownsData)
        return;
    // A mapped block must go back through unmap with the size it was mapped with; free accepts
    // only heap blocks.
    if (m_mappedBytes > 0)
        pixelblocks::unmap(data, m_mappedBytes);
    else
        std::free(data);
}

void VxImageBuffer::resampleTo(const VxImageBuffer& source, const IntRect& sourceRect, const IntRect& destRect,
                               int filter)
{
    // Both sides are read as the same sample type below, so their sizes must agree.
    if (source.bytesPerSample != bytesPerSample)
        throw std::invalid_argument("resampling: source and destination sample sizes differ");
    if (bytesPerSample == 1) {
        Image<unsigned char> dest(*this);
        const Image<unsigned char> src(source);
        resampleImage(dest, src, sourceRect, destRect, filter);
    } else if (bytesPerSample == 2) {
        Image<unsigned short> dest(*this);
        const Image<unsigned short> src(source);
        resampleImage(dest, src, sourceRect, destRect, filter);
    } else {
        throw std::invalid_argument("resampling: only 8-bit and 16-bit buffers can be resampled");
    }
}
