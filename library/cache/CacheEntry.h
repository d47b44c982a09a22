#pragma once

#include "base/core/IntRect.h"
#include "base/core/VxImageBuffer.h"

#include <QHash>

#include <atomic>
#include <cstdint>
#include <memory>

// Ages in the image store come from one process-wide counter bumped by every
// store and hit: unlike the time of day it never runs backwards (midnight),
// and unlike a millisecond clock it orders two uses in the same millisecond.
class AccessStamp
{
public:
    AccessStamp() = default;
    AccessStamp(const AccessStamp& other)
        : m_value(other.m_value.load(std::memory_order_relaxed))
    {
    }
    AccessStamp& operator=(const AccessStamp& other)
    {
        m_value.store(other.m_value.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    // Hits renew stamps while holding the cache lock only for reading, so
    // through const access to the store.
    void touch() const { m_value.store(next(), std::memory_order_relaxed); }
    uint64_t value() const { return m_value.load(std::memory_order_relaxed); }

private:
    static uint64_t next();
    mutable std::atomic<uint64_t> m_value{0};
};

// A variant's key: its load rectangle in inclusive form.
struct CacheKey
{
    CacheKey() = default;
    explicit CacheKey(const IntRect& r)
        : x1(r.left)
        , y1(r.top)
        , x2(r.right - 1)
        , y2(r.bottom - 1)
    {
    }

    bool operator==(const CacheKey& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }

    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;
};

inline uint qHash(const CacheKey& key, uint seed = 0)
{
    return (uint(key.y2 - key.y1) * 47u + uint(key.x2) * 80u - uint(key.x1) * 42u + 90u) ^ seed;
}

// Bytes an image occupies in the store: rows padded to 4 bytes.
int64_t cachedByteCount(const VxImageBuffer& image);

struct CachedImage
{
    IntRect extent;
    AccessStamp lastAccess;
    std::shared_ptr<VxImageBuffer> image;
    std::shared_ptr<VxImageBuffer> mask;
};

struct CacheEntry
{
    int64_t bytes = 0;
    AccessStamp lastAccess;
    QHash<CacheKey, CachedImage> variants;
};
