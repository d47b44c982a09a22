#pragma once

#include "base/core/IntRect.h"
#include "params/MediaParams.h"

#include <memory>

#include <QString>

// What a client wants from the media cache for one media item.
// Kinds: 0 export, 2 and 3 preview, 4 preset browser, 5 film strip, 6 navigator.
struct MediaCacheRequest
{
    enum Kind { Export = 0, Preview = 2, PreviewAlternate = 3, PresetThumbnail = 4, FilmStrip = 5, Navigator = 6 };

    MediaCacheRequest() = default;
    MediaCacheRequest(int width, int height, const IntRect& targetRect, bool applySetting, int kind, bool fit);

    int width = 0;
    int height = 0;
    IntRect targetRect;
    bool applySetting = false;
    int kind = Preview;
    QString settingKey;
    bool fit = true;
    IntRect scaledBounds;
    int maxSampleValue = -1;
    // The look to render, read by the requester on the GUI thread. When set
    // the worker renders with it and never reads the preset library, whose
    // maps may change while the job runs.
    std::shared_ptr<const MediaParams> settingParams;
};

// The geometry a request asks for on an image of size W x H.
struct RequestGeometry
{
    IntRect target;
    IntRect extent;
    double scale = 0.0;
};

RequestGeometry resolveRequestGeometry(const MediaCacheRequest& request, int imageWidth, int imageHeight);
