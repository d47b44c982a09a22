#pragma once

// What the media cache and export tests share: a client that records its
// deliveries, a wait that keeps the event loop turning, an answerer for the
// message boxes a save shows, and small fixtures.

#include "library/cache/MediaCache.h"
#include "library/cache/RequestClient.h"
#include "library/exchange/Exporter.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

// Records every delivery with the thread it arrived on.
class Recorder : public RequestClient
{
public:
    struct Delivery
    {
        std::shared_ptr<VxImageBuffer> image;
        QVariant tag;
        bool onGuiThread;
    };

    Recorder() { MediaCache::instance()->AddClient(this); }

    void deliver(QVariant result, QVariant tag) override
    {
        deliveries.append({result.value<std::shared_ptr<VxImageBuffer>>(), tag,
                           QThread::currentThread() == QCoreApplication::instance()->thread()});
    }

    QList<Delivery> deliveries;
};

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline std::shared_ptr<ImageMediaItem> itemFor(const QString& path, int id)
{
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(path);
    item->id = id; // the cache keys its store by id; the library is not needed here
    return item;
}

inline QString writeJpeg(const QTemporaryDir& dir, const QString& name, int w, int h, Qt::GlobalColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "JPEG", 90);
    return path;
}

// Adds a photograph for each path to the library, as an import does, and
// gives them in that order.
inline MediaListPtr addToLibrary(const QStringList& paths)
{
    auto items = std::make_shared<MediaList>();
    for (const QString& path : paths) {
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(path);
        DBManager::instance()->AddItem(item);
        items->append(item);
    }
    return items;
}

// Answers every message box the run shows and keeps their texts; the
// progress dialog, modal too, is left alone.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                // Marked on the box itself: a later box may take a gone one's address.
                if (!box || !box->isVisible() || box->property("answered").toBool())
                    continue;
                box->setProperty("answered", true);
                texts.append(box->text());
                box->accept();
            }
        });
        m_poll.start();
    }
    QStringList texts;

private:
    QTimer m_poll;
};

// Has the exporter save to `folder`, not beside the photographs, with the
// suffix "-x", as the dialog's Save to Folder does.
inline void chooseSaveFolder(Exporter& exporter, const QString& folder)
{
    exporter.setSaveOptionsChooser([folder](MediaListPtr, MediaListPtr, SaveOptions& options) {
        options.saveToOriginalFolder = false;
        options.saveFolder = folder;
        options.suffix = "-x";
        return true;
    });
}
