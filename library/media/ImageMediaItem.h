#pragma once

#include "library/media/MediaItem.h"

#include <mutex>
#include <shared_mutex>

// One picture with its size and its look. Shared with the cache workers:
// the look, the size and the status are guarded by the item's lock, so
// concurrent first size queries each store a whole, identical result.
class ImageMediaItem final : public MediaItem
{
public:
    struct SizeAndStatus
    {
        int width;
        int height;
        int status;
    };

    ImageMediaItem();
    ~ImageMediaItem() = default;

    void SetPath(const QString& path);

    std::pair<int, int> GetImageSize() override;
    void SetImageSize(std::pair<int, int> size) override;
    MediaParams GetParams() const override;
    void SetParam(int keyid, QVariant value) override;
    void SetParams(MediaParamsPtr params) override;
    void SetReadFailure(const ReadImageResult& why) override;
    ReadImageResult ReadFailure() const override;

    // Both as one consistent reading, without asking the file.
    SizeAndStatus GetSizeAndStatus() const;

private:
    int m_width = -1;
    int m_height = -1;
    MediaParamsPtr m_params;
    ReadImageResult m_readFailure{GenericResultCode::Success};
    mutable std::shared_mutex m_lock;
};
