// Latency from a parameter change to the new preview on screen: a 24 MP
// photograph fitted into a 1500-pixel view, its source already in the media
// cache, next to the first render (decode, scale and render). The time
// includes the browser's 10 ms redraw throttle and the repaint of the view.
// LUMETRA_BENCH_JPEG names a photograph to use instead of the made one.
#include "ui/browser/BrowserHost.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include "library/cache/MediaCache.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "params/IGeneralFilter.h"
#include "params/SettingKeys.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

// The made photograph stays in the temp folder and later runs reuse it, so a change to the drawing
// below shows only after that file is deleted.
QString photograph()
{
    const QString given = qEnvironmentVariable("LUMETRA_BENCH_JPEG");
    if (!given.isEmpty())
        return given;
    const QString path = QDir::tempPath() + "/lumetra-bench-browser-24mp.jpg";
    if (QFile::exists(path))
        return path;
    // Gradients and fine noise, so the JPEG decodes like a photograph.
    QImage image(6000, 4000, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(230, 200, 160));
    gradient.setColorAt(0.5, QColor(40, 90, 140));
    gradient.setColorAt(1, QColor(20, 20, 20));
    painter.fillRect(image.rect(), gradient);
    // The painter has to let go of the image before its rows are written directly.
    painter.end();
    // A fixed seed gives the same noise whenever the picture is made.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); y += 2) {
        uchar* row = image.scanLine(y);
        // x counts bytes, not pixels. As 7 is no multiple of 3, bytes 0, 7 and 14 fall on red,
        // green and blue in turn. The cap stops bright values from wrapping: 250 + 20 stays 255
        // instead of becoming 14.
        for (int x = 0; x < image.width() * 3; x += 7)
            row[x] = uchar(std::min(255, row[x] + int(random.bounded(24))));
    }
    image.save(path, "JPEG", 92);
    return path;
}

struct Browser
{
    MainView view;
    MainScene* scene = nullptr;
    int renders = 0;
    double firstRenderMs = 0;
};

// Built on the first call and kept until the process ends, so the first render happens once and
// every later call finds the source already loaded.
Browser& browser()
{
    static Browser* b = [] {
        auto* br = new Browser;
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(photograph());
        item->SetParam(kKeyFilterMode, kModeColorFilm);
        DBManager::instance()->AddItem(item);
        br->view.setFrameShape(QFrame::NoFrame);
        br->view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        br->view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        br->scene = new MainScene(IBrowserRenderServer::mediaCache());
        br->scene->setView(&br->view);
        br->view.setScene(br->scene);
        // Both wait loops watch this counter. It rises only when the scene announces a new image,
        // which needs the event loop to run.
        QObject::connect(br->scene, &MainScene::NewRenderedImageOfSelectedItem, [br] { ++br->renders; });
        QElapsedTimer clock;
        clock.start();
        br->view.resize(1500, 1000);
        br->view.show();
        br->scene->viewResized();
        while (br->renders == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QThread::usleep(100);
        }
        // repaint() paints before it returns, so the clock also covers the drawing; update() would
        // only queue it.
        br->view.viewport()->repaint();
        br->firstRenderMs = clock.nsecsElapsed() / 1e6;
        return br;
    }();
    return *b;
}

void BM_ParameterChangeToPreview(benchmark::State& state)
{
    Browser& b = browser();
    std::vector<double> samples;
    // Odd steps set the exposure to 0.5 and even ones to -0.5, so each iteration changes the value
    // from the one before.
    int step = 0;
    for (auto _ : state) {
        // Read before the change is sent, so a render announced during that very call still ends
        // the wait.
        const int before = b.renders;
        QElapsedTimer clock;
        clock.start();
        // What a slider does while the user drags it: one value change.
        b.scene->OnUIParameterChanged(kKeyExposure, (++step % 2) ? 0.5 : -0.5);
        while (b.renders == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(50);
        }
        b.view.viewport()->repaint();
        const double seconds = clock.nsecsElapsed() / 1e9;
        // The benchmark is registered with UseManualTime, so this value in seconds is what gets
        // reported. The bookkeeping after it costs nothing in the result.
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
    }
    std::sort(samples.begin(), samples.end());
    PreviewItem* preview = b.scene->previewItem();
    // With 40 samples this takes index 20, the upper of the two middle values. The median keeps a
    // few slow frames from shifting the figure.
    state.counters["median_ms"] = samples.empty() ? 0 : samples[samples.size() / 2];
    state.counters["first_render_ms"] = b.firstRenderMs;
    // The size of the preview is reported next to the times, so a run that rendered at another
    // size can be told apart.
    state.counters["preview_w"] = preview ? preview->processedWholePixmap().width() : 0;
    state.counters["preview_h"] = preview ? preview->processedWholePixmap().height() : 0;
}
BENCHMARK(BM_ParameterChangeToPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is constructed, so this has to come first. A value
    // already set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    IGeneralFilter* module = createGeneralFilter(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The cache is shut down while the filter module and the application still exist; keep this
    // order.
    MediaCache::instance()->shutdown();
    destroyGeneralFilter(module);
    return 0;
}
