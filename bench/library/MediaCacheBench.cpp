// Thumbnails per second through the media cache, and the latency of a
// preview re-render that hits the image store against the first render.
// LUMETRA_BENCH_JPEGS names a folder of JPEGs to use (for example 24 MP
// camera files); without it, 24 MP test pictures are made once in /tmp.
#include "library/cache/MediaCache.h"
#include "library/cache/RequestClient.h"
#include "library/media/ImageMediaItem.h"
#include "params/IGeneralFilter.h"
#include "params/SettingKeys.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

namespace {

// Times the media cache from request to delivery, for a batch of thumbnails and for a single
// preview. Each benchmark builds media items, hands them to the shared cache with a counting
// client, and runs the event loop until enough deliveries have been counted. Item ids decide
// whether earlier work can be reused: a fresh id forces a new read, while a repeated item can hit
// the store. The main function creates the filter module before the runs and shuts the cache down
// before destroying it.
class Counter : public RequestClient
{
public:
    Counter() { MediaCache::instance()->AddClient(this); }
    void deliver(QVariant, QVariant) override { ++delivered; }
    int delivered = 0;
};

// Runs pending Qt events between short sleeps, so deliveries that arrive through this thread's
// event loop are counted. There is no timeout: count must not exceed the deliveries the requests
// produce. A sleep can add about 0.2 ms to a measured latency.
void waitFor(const Counter& counter, int count)
{
    while (counter.delivered < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

QStringList pictures()
{
    // Filled on the first call, which both benchmarks make before their timed loops, so drawing
    // and saving pictures is not measured.
    static QStringList paths;
    if (!paths.isEmpty())
        return paths;
    QString folder = qEnvironmentVariable("LUMETRA_BENCH_JPEGS");
    if (folder.isEmpty()) {
        folder = QDir::tempPath() + "/lumetra-bench-jpegs";
        QDir().mkpath(folder);
        for (int i = 0; i < 8; ++i) {
            const QString path = QString("%1/p%2.jpg").arg(folder).arg(i);
            // Pictures from an earlier run are kept; delete the folder after changing how they are
            // drawn.
            if (QFile::exists(path))
                continue;
            QImage image(6000, 4000, QImage::Format_RGB888);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 6000, 4000);
            // Hues run from 0 to 7 * 40 = 280, inside the 0 to 359 that fromHsv accepts.
            gradient.setColorAt(0, QColor::fromHsv(i * 40, 200, 240));
            gradient.setColorAt(1, Qt::black);
            painter.fillRect(image.rect(), gradient);
            painter.end();
            image.save(path, "JPEG", 90);
        }
    }
    // Sorting by name makes the preview benchmark, which takes the first entry, use the same
    // picture each run. A folder named by the user must hold at least one match.
    for (const QString& name : QDir(folder).entryList({"*.jpg", "*.jpeg"}, QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    return paths;
}

// Shared by both benchmarks, so an id is not used twice in one process.
int g_nextId = 1;

std::shared_ptr<ImageMediaItem> itemFor(const QString& path)
{
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(path);
    item->id = g_nextId++; // fresh ids: every iteration reads the files again
    return item;
}

void BM_FilmStripThumbnails(benchmark::State& state)
{
    const QStringList paths = pictures();
    for (auto _ : state) {
        Counter counter;
        for (const QString& path : paths) {
            MediaCacheRequest request(160, 120, IntRect(0, 0, 160, 120), false, MediaCacheRequest::FilmStrip, true);
            MediaCache::instance()->AddRequest(itemFor(path), request, &counter, QVariant(path));
        }
        // The whole batch is queued before the wait, so this measures throughput rather than the
        // latency of one thumbnail.
        waitFor(counter, paths.size());
    }
    state.counters["thumbnails/s"] =
        benchmark::Counter(double(paths.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilmStripThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewRerender(benchmark::State& state)
{
    const bool storeHit = state.range(0) != 0;
    const QString path = pictures().first();
    auto item = itemFor(path);
    item->SetParam(kKeyFilterMode, kModeBlackAndWhite);
    MediaCacheRequest request(1200, 800, IntRect(0, 0, 1200, 800), true, MediaCacheRequest::Preview, false);
    request.scaledBounds = IntRect(0, 0, 1200, 800);
    Counter warm;
    // The untimed render must finish before the loop starts, or the first timed request could
    // arrive before the store holds its result.
    if (storeHit) {
        MediaCache::instance()->AddRequest(item, request, &warm, QVariant(0));
        waitFor(warm, 1);
    }
    for (auto _ : state) {
        // A new id keeps the previous pass's result from answering this one; the clock stops while
        // the item is built.
        if (!storeHit) {
            state.PauseTiming();
            item = itemFor(path);
            item->SetParam(kKeyFilterMode, kModeBlackAndWhite);
            state.ResumeTiming();
        }
        Counter counter;
        MediaCache::instance()->AddRequest(item, request, &counter, QVariant(1));
        waitFor(counter, 1);
    }
}
BENCHMARK(BM_PreviewRerender)->Arg(0)->Arg(1)->ArgNames({"storeHit"})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IGeneralFilter* module = createGeneralFilter(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The cache stops while the module and the application still exist, so its remaining work does
    // not outlive them.
    MediaCache::instance()->shutdown();
    destroyGeneralFilter(module);
    return 0;
}
