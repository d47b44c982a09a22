#pragma once

#include "library/media/MediaItem.h"

#include <mutex>
#include <shared_mutex>

#include <atomic>
#include <cstdint>

// One picture with its size and its look. Shared with the cache workers:
// the look is guarded by the item's lock, the size is one atomic value so
// concurrent first queries store a whole, identical result.
class ImageMediaItem final : public MediaItem
{
public:
    ImageMediaItem();
    ~ImageMediaItem() = default;

    void SetPath(const QString& path);

    std::pair<int, int> GetImageSize() override;
    void SetImageSize(std::pair<int, int> size) override;
    MediaParams GetParams() const override;
    void SetParam(int keyid, QVariant value) override;
    void SetParams(MediaParamsPtr params) override;

private:
    std::atomic<uint64_t> m_size;
    MediaParamsPtr m_params;
    mutable std::shared_mutex m_lock;
};
