/*
 * Lets scene tests run without a real thumbnail server or installed looks. The fake server only
 * records requests and keeps them in pending until they are cancelled; bufferResult and tagOf
 * build the values a test needs to answer one. BrowserFolders points the environment variable and
 * the shared host at temporary folders, and SceneTest joins server, library, scene and view.
 * Animations need the event loop, which waitFor and openAll turn.
 */
#include "BrowserTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "base/core/VxImageBuffer.h"
#include "library/cache/MediaCacheJobEntry.h"
#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/IGeneralFilter.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsScene.h"
#include "tests/support/UserFolderHost.h"

namespace {

using BrowserTestHost = UserFolderHost;

BrowserTestHost& host()
{
    static BrowserTestHost instance;
    static const bool installed = (setFilterHost(&instance), true);
    (void)installed;
    return instance;
}

bool sameTag(const QVariant& a, const QVariant& b)
{
    // Tags are compared by the address they carry; two tags without a pointer both read as null
    // and count as equal.
    return a.value<void*>() == b.value<void*>();
}

} // namespace

void FakeThumbnailServer::cancelRequests(RequestClient*)
{
    ++cancelAllCount;
    // posted is left as it is, so a test can still see requests that were cancelled.
    pending.clear();
}

void FakeThumbnailServer::cancelRequest(RequestClient*, const QVariant& tag)
{
    cancelledTags.append(tag);
    // Backwards, so that removing an entry doesn't shift those still to be visited.
    for (int i = pending.size() - 1; i >= 0; --i) {
        if (sameTag(pending[i].tag, tag))
            pending.removeAt(i);
    }
}

void FakeThumbnailServer::addRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient*,
                                     const QVariant& tag)
{
    pending.append({item, request, tag});
    posted.append({item, request, tag});
}

QList<FakeThumbnailServer::Posted> FakeThumbnailServer::pendingFor(const void* item) const
{
    QList<Posted> found;
    for (const Posted& p : pending) {
        if (p.tag.value<void*>() == item)
            found.append(p);
    }
    return found;
}

BrowserFolders::BrowserFolders()
{
    factoryData = m_dir.path() + QStringLiteral("/factory");
    const QString user = m_dir.path() + QStringLiteral("/user");
    factoryRoot = factoryData + QStringLiteral("/Lumetra");
    userRoot = user + QStringLiteral("/Quarrow/Lumetra 6/Lumetra");
    QDir().mkpath(factoryRoot);
    QDir().mkpath(userRoot);
    qputenv("LUMETRA_FACTORY_DIR", factoryData.toUtf8());
    host().user = user;
    if (!GeneralFilter::current)
        createGeneralFilter(0);
}

BrowserFolders::~BrowserFolders()
{
    qunsetenv("LUMETRA_FACTORY_DIR");
}

void writeLook(const QString& path, const QString& name, const QString& category, int filterMode, const QString& extra,
               const QString& description)
{
    // The first arg call fills %1 to %3 in one pass, the later ones %4 and %5. Text is inserted
    // unescaped, so callers pass it ready for XML, and extra holds whole param lines.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<setting set=\"Lumetra 6\" filter=\"Lumetra\" vxxml_version=\"1\">\n"
                                        "    <languages>\n"
                                        "        <lang locale=\"en_us\" name=\"%1\" category=\"%2\" desc=\"%3\"/>\n"
                                        "    </languages>\n"
                                        "    <parameters>\n"
                                        "        <param keyid=\"1181306191\">%4</param>\n"
                                        "%5"
                                        "    </parameters>\n"
                                        "</setting>\n")
                             .arg(name, category, description)
                             .arg(filterMode)
                             .arg(extra);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

std::shared_ptr<ImageMediaItem> photoOfSize(int width, int height)
{
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(QStringLiteral("/nonexistent/photo.jpg"));
    // No file is read here: the size is set by hand, so code that needs only the dimensions gets
    // them without an image.
    item->SetImageSize({width, height});
    return item;
}

std::shared_ptr<VxImageBuffer> rgbBuffer(int width, int height)
{
    auto buffer =
        std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelRGB, 3, false), IntRect(0, 0, width, height), 1);
    // Filled row by row, since a row may be longer in memory than its pixels; a width of 10 sets
    // 30 bytes per row.
    for (int y = 0; y < height; ++y)
        memset(buffer->pixelAddress(0, y), 100, size_t(width) * 3);
    return buffer;
}

QVariant bufferResult(int width, int height)
{
    return QVariant::fromValue(rgbBuffer(width, height));
}

QVariant tagOf(const void* item)
{
    // Stored as void*, the type that sameTag and pendingFor read back.
    return QVariant::fromValue(const_cast<void*>(item));
}

bool waitFor(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds succeeds without handling any event. The clock is checked
    // between rounds of up to 10 ms, so the wait can overrun ms slightly.
    while (!pred()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void openAll(SettingsScene& scene)
{
    for (CategoryObject* category : scene.categories)
        category->expand();
    // Expanding may animate, so the scene is given time to come to rest. The extra round below
    // handles events posted by the last step.
    waitFor([&] { return !scene.isAnimating(); });
    QCoreApplication::processEvents();
}

SettingThumbnail* itemOf(SettingsScene& scene, const QString& key)
{
    return scene.settingItems.value(key).second;
}

CategoryObject* categoryOf(SettingsScene& scene, const QString& title)
{
    for (CategoryObject* category : scene.categories) {
        if (category->title == title)
            return category;
    }
    return nullptr;
}

SceneTest::SceneTest()
{
    library = std::make_unique<SettingsManager>();
    scene = std::make_unique<SettingsScene>(&server, library.get());
    view = std::make_unique<QGraphicsView>(scene.get());
    view->resize(320, 2000);
}

SceneTest::~SceneTest()
{
    // The view refers to the scene, and the scene to the server and library, so they go in that
    // order, before the remaining members.
    view.reset();
    scene.reset();
}

void SceneTest::layOut(int columns, int width, int imageWidth, int imageHeight)
{
    scene->numberColumns = columns;
    scene->setAvailableWidth(width);
    // A width of 0 or less leaves the scene without a new photo. Columns, width and photo go in
    // before the size is computed, and the layout comes last.
    if (imageWidth > 0)
        scene->requestThumbnails(photoOfSize(imageWidth, imageHeight));
    scene->computeThumbnailSize();
    scene->layoutCategories();
}

SettingThumbnail* SceneTest::add(const QString& key, const QString& category, const QString& name, bool user,
                                 bool recent, int mode)
{
    scene->addSetting(key, category, name, QString());
    scene->setSettingData(key, kDataFavorite, false);
    scene->setSettingData(key, kDataUser, user);
    scene->setSettingData(key, kDataFilterMode, mode);
    scene->setSettingData(key, kDataRecent, recent);
    scene->setSettingData(key, kDataSettingKey, key);
    return itemOf(*scene, key);
}
