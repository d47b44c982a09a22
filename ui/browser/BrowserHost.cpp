/*
 * Gives the browser its view of the running program and wraps the process-wide media cache as a
 * render server. Each query looks the application object up anew and falls back to a fixed answer
 * when there is none of the program's type. Two helpers unpack the variants that carry request
 * tags and rendered results.
 */
#include "ui/browser/BrowserHost.h"

#include "ui/browser/IBrowserWindow.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "base/core/VxImageBuffer.h"
#include "ipc/host/IHostAdapter.h"
#include "library/cache/MediaCache.h"

#include <QMetaType>
#include <QWidget>

#include <cmath>

namespace {

BaseGraphicsApplication* application()
{
    // Null for a plain QApplication, and also before any application object exists.
    return qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
}

class MediaCacheRenderServer final : public IBrowserRenderServer
{
public:
    RequestServer* requestServer() override { return MediaCache::instance(); }
    bool AddRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient* client, QVariant tag) override
    {
        return MediaCache::instance()->AddRequest(item, request, client, tag, nullptr);
    }
    std::shared_ptr<VxImageBuffer> GetBestCachedImage(MediaItemPtr item, const MediaCacheRequest& request) override
    {
        return MediaCache::instance()->GetBestCachedImage(item, request);
    }
};

} // namespace

namespace BrowserHost {

int hostKind()
{
    BaseGraphicsApplication* app = application();
    IHostAdapter* adapter = app ? app->hostAdapter() : nullptr;
    return adapter ? adapter->hostKind() : int(IHostAdapter::Standalone);
}

double devicePixelRatio()
{
    BaseGraphicsApplication* app = application();
    return app ? app->devicePixelRatio() : 1.0;
}

int integerRatio()
{
    // A ratio of 1.5 gives 1 and 2.0 gives 2; 0.75 would truncate to 0 and is raised to 1.
    return std::max(1, int(devicePixelRatio()));
}

IBrowserWindow* window()
{
    BaseGraphicsApplication* app = application();
    if (!app)
        return nullptr;
    return dynamic_cast<IBrowserWindow*>(app->mainWindowPtr().get());
}

} // namespace BrowserHost

IBrowserRenderServer* IBrowserRenderServer::mediaCache()
{
    // Built at the first call and shared by all callers, who must not delete it.
    static MediaCacheRenderServer server;
    return &server;
}

void* tagPointer(const QVariant& tag)
{
    if (tag.userType() == QMetaType::VoidStar)
        return tag.value<void*>();
    // A tag of another type is converted in a copy, since convert changes the variant it is called
    // on.
    QVariant copy = tag;
    if (copy.convert(QMetaType::VoidStar))
        return copy.value<void*>();
    return nullptr;
}

std::shared_ptr<VxImageBuffer> resultBuffer(const QVariant& result)
{
    // Registered once; the id is then compared exactly, so a variant of another type gives null
    // instead of a converted value.
    static const int type = qRegisterMetaType<std::shared_ptr<VxImageBuffer>>("std::shared_ptr<VxImageBuffer>");
    if (result.userType() == type)
        return result.value<std::shared_ptr<VxImageBuffer>>();
    return nullptr;
}
