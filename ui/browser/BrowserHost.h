#pragma once

#include "library/cache/MediaCacheRequest.h"
#include "library/media/MediaItem.h"

#include <QVariant>

#include <memory>

class IBrowserWindow;
class RequestClient;
class RequestServer;
class VxImageBuffer;

// What the browser reads of the running program, in one place: the host
// kind, the interface pixel ratio and the main window. Without an
// application object of the program (unit tests with a bare QApplication)
// it answers a standalone run at ratio 1 without a window.
namespace BrowserHost {
int hostKind();
double devicePixelRatio();
// The ratio truncated towards zero, at least 1: render sizes are multiplied by it.
int integerRatio();
IBrowserWindow* window();
} // namespace BrowserHost

// The render service the browser's clients post to: the media cache in the
// program, a scripted stand-in in tests.
class IBrowserRenderServer
{
public:
    virtual ~IBrowserRenderServer() = default;
    virtual RequestServer* requestServer() = 0;
    virtual bool AddRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient* client,
                            QVariant tag) = 0;
    virtual std::shared_ptr<VxImageBuffer> GetBestCachedImage(MediaItemPtr item, const MediaCacheRequest& request) = 0;

    // The process-wide media cache behind this interface.
    static IBrowserRenderServer* mediaCache();
};

// Tags are addresses carried as void* variants; results are matched by them.
inline QVariant pointerTag(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}
void* tagPointer(const QVariant& tag);
// The image buffer inside a delivered result; null for anything else.
std::shared_ptr<VxImageBuffer> resultBuffer(const QVariant& result);
