#pragma once

#include <QList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <memory>

#include "library/cache/MediaCacheRequest.h"
#include "library/media/ImageMediaItem.h"
#include "ui/presets/IPresetBrowserHost.h"
#include "ui/presets/ThumbnailServer.h"

class CategoryObject;
class SettingThumbnail;
class SettingsScene;

// Records what the browser asks of the media cache; renders nothing.
class FakeThumbnailServer : public ThumbnailServer
{
public:
    struct Posted
    {
        MediaItemPtr item;
        MediaCacheRequest request;
        QVariant tag;
    };

    void addClient(RequestClient*) override { ++clients; }
    void cancelRequests(RequestClient*) override;
    void cancelRequest(RequestClient*, const QVariant& tag) override;
    void addRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient*, const QVariant& tag) override;
    std::shared_ptr<VxImageBuffer> bestCachedImage(MediaItemPtr, const MediaCacheRequest&) override { return cached; }

    // Requests posted and not cancelled since, in order.
    QList<Posted> pending;
    QList<Posted> posted;
    QList<QVariant> cancelledTags;
    int cancelAllCount = 0;
    int clients = 0;
    std::shared_ptr<VxImageBuffer> cached;

    QList<Posted> pendingFor(const void* item) const;
};

class FakeBrowserHost : public IPresetBrowserHost
{
public:
    int hostKind() const override { return kind; }
    void urlsDropped(const QList<QUrl>& urls) override { dropped += urls; }
    int spareWidth() const override { return spare; }
    // The selection, and each set shown on a photograph of it, given to the
    // photograph as the image browser gives it.
    MediaListPtr selectedImages() const override { return selected; }
    void showParameters(const ImageSets& sets) override
    {
        for (const auto& [image, params] : sets)
            image->SetParams(std::make_shared<MediaParams>(params));
        shown += sets;
    }

    int kind = 1;
    int spare = 1000;
    QList<QUrl> dropped;
    MediaListPtr selected;
    ImageSets shown;
};

// Temporary factory and user folders with the host and filter module
// pointed at them.
class BrowserFolders
{
public:
    BrowserFolders();
    ~BrowserFolders();

    QString factoryRoot;
    QString userRoot;
    QString factoryData;

private:
    QTemporaryDir m_dir;
};

// A setting document; extra holds further "<param>" lines.
void writeLook(const QString& path, const QString& name, const QString& category, int filterMode,
               const QString& extra = QString(), const QString& description = QStringLiteral("A look"));

// A photograph item of the given size without a file.
std::shared_ptr<ImageMediaItem> photoOfSize(int width, int height);
// An RGB 8-bit buffer of the given size, filled with grey.
std::shared_ptr<VxImageBuffer> rgbBuffer(int width, int height);
QVariant bufferResult(int width, int height);
QVariant tagOf(const void* item);

// Lets queued work and animations run until pred holds or the time is up.
bool waitFor(const std::function<bool()>& pred, int ms = 3000);
// Opens every category and waits until no animation runs.
void openAll(SettingsScene& scene);
SettingThumbnail* itemOf(SettingsScene& scene, const QString& key);
CategoryObject* categoryOf(SettingsScene& scene, const QString& title);

#include <QGraphicsView>
#include <gtest/gtest.h>

#include "library/presets/SettingsManager.h"
#include "ui/presets/SettingsScene.h"

// A scene with a fake cache and an empty library of its own, shown in a
// view; layOut() gives it a width and a photograph so grids are laid out.
class SceneTest : public ::testing::Test
{
protected:
    SceneTest();
    ~SceneTest() override;

    void layOut(int columns = 2, int width = 300, int imageWidth = 600, int imageHeight = 400);
    SettingThumbnail* add(const QString& key, const QString& category, const QString& name, bool user = false,
                          bool recent = false, int mode = 0);

    BrowserFolders folders;
    FakeThumbnailServer server;
    std::unique_ptr<SettingsManager> library;
    std::unique_ptr<SettingsScene> scene;
    std::unique_ptr<QGraphicsView> view;
};
