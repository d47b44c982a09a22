#pragma once

#include "BrowserTestWindow.h"
#include "FakeRenderServer.h"

#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "library/media/MediaCollection.h"
#include "params/SettingKeys.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A test window over a scene that posts to a FakeRenderServer, with the
// view at a fixed size and the media library emptied around each test.
class BrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearLibrary();
        TestApplication::instance()->host.kind = IHostAdapter::Standalone;
        savedDuration = transitionDuration;
    }

    void TearDown() override
    {
        TestApplication::instance()->window.reset();
        window = nullptr;
        // Previews replaced by a selection go later; they must go while
        // their render server still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearLibrary();
        transitionDuration = savedDuration;
        QCoreApplication::processEvents();
    }

    static void clearLibrary()
    {
        MediaListPtr all = DBManager::instance()->GetItems(MediaItem::AnyKind, 0);
        for (const MediaItemPtr& item : *all)
            DBManager::instance()->RemoveItem(item);
    }

    // An image item for an empty file of the run's folder; its size is
    // given, so nothing is ever decoded.
    std::shared_ptr<ImageMediaItem> addImage(int width, int height, const QString& name = QString())
    {
        const QString path = files.filePath(name.isEmpty() ? QStringLiteral("photo%1.jpg").arg(++fileCount) : name);
        QFile(path).open(QIODevice::WriteOnly);
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(path);
        item->SetImageSize({width, height});
        DBManager::instance()->AddItem(item);
        return item;
    }

    // Builds the window with the view at width x height; the scene is
    // initialised from the library as the event loop would.
    void makeWindow(int width, int height, bool initialise = true)
    {
        auto* scene = new MainScene(&server);
        window = new BrowserTestWindow(scene);
        TestApplication::instance()->window.reset(window);
        window->mainWidget()->view()->setFixedSize(width, height);
        window->show();
        settle(0);
        if (initialise)
            QMetaObject::invokeMethod(scene, "InitializeScene");
        settle(0);
    }

    MainScene* scene() const { return window->scene(); }
    BrowserItem* browser() const { return scene()->browserItem(); }
    MainView* view() const { return window->mainWidget()->view(); }

    // Runs the event loop for ms milliseconds (at least once).
    static void settle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (ms > 0)
                QTest::qSleep(1);
        } while (clock.elapsed() < ms);
    }

    // Waits for the thumbnail refresh and hands every job its picture.
    void renderThumbnails()
    {
        waitForThumbnails();
        server.deliverAll();
    }

    // Delivers the events posted so far, and those they post, so that a
    // wait sees every timer they start.
    static void flushEvents()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void waitForState(int state)
    {
        waitUntil([&] { return scene()->currentState() == state; });
    }

    // Each runs the event loop until one of the browser's timers has done
    // its work: a loaded machine runs them late, so a fixed wait raced them.
    // The preview's geometry debounce (10 ms ticks until 50 ms are still):
    void waitForGeometry()
    {
        flushEvents();
        waitUntil([this] { return !scene()->previewItem() || !scene()->previewItem()->isGeometryPending(); });
    }
    // The thumbnail refresh 50 ms after the last scroll or layout:
    void waitForThumbnails()
    {
        flushEvents();
        waitUntil([this] { return !browser()->isThumbnailUpdatePending(); });
    }
    // The redraw of the parameter changes of one 10 ms burst:
    void waitForRedraw()
    {
        flushEvents();
        waitUntil([this] { return !scene()->isRedrawPending(); });
    }

    QTemporaryDir files;
    int fileCount = 0;
    FakeRenderServer server;
    BrowserTestWindow* window = nullptr;
    int savedDuration = 200;
};
