/*
 * Numbers the uses of stored images from 1 and works out the bytes an image counts for in the
 * cache's total.
 */
#include "library/cache/CacheEntry.h"

uint64_t AccessStamp::next()
{
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

int64_t cachedByteCount(const VxImageBuffer& image)
{
    if (image.rect.isEmpty())
        return 0;
    int64_t rowBytes = int64_t(image.rect.width()) * image.bytesPerSample * image.format.samplesPerPixel;
    // A row of 15 bytes counts as 16.
    rowBytes = (rowBytes + 3) & ~int64_t(3);
    return rowBytes * image.rect.height();
}
