// Time until every visible thumbnail of fifty factory looks shows a 24 MP
// photograph: from the photograph becoming current to the last visible
// render on screen, with the real media cache on every core.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QProcess>
#include <QTemporaryDir>

#include "library/media/ImageMediaItem.h"
#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/IGeneralFilter.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/IPresetBrowserHost.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsScene.h"
#include "ui/presets/SettingsWidget.h"
#include "tests/support/UserFolderHost.h"

namespace {

using BenchHost = UserFolderHost;

// The least a settings widget needs as its host. No images are selected and chosen parameters go
// nowhere, because the benchmark hands the photograph straight to the widget.
class NoWindow : public IPresetBrowserHost
{
public:
    int hostKind() const override { return 1; }
    void urlsDropped(const QList<QUrl>&) override { }
    int spareWidth() const override { return 1000; }
    MediaListPtr selectedImages() const override { return nullptr; }
    void showParameters(const ImageSets&) override { }
};

QList<SettingThumbnail*> visibleItems(SettingsScene& scene)
{
    QList<SettingThumbnail*> list;
    QGraphicsView* view = scene.views().first();
    // The visible part of the scene depends on scrolling and zoom, so the viewport is mapped back
    // into scene coordinates. isVisible() alone is also true for items scrolled out of sight.
    const QRectF r = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem* candidate : scene.items(r)) {
        auto* item = dynamic_cast<SettingThumbnail*>(candidate);
        // Thumbnails whose parent is drawn at another scale are left out, as are those without a
        // parent. One cut by the edge of the view still counts, since scene.items() returns
        // whatever touches the rectangle.
        if (item && item->isVisible() && item->parentItem() && item->parentItem()->scale() == 1)
            list << item;
    }
    return list;
}

// A thumbnail is done when it asks for no render, shows no spinner and its pixmap has the scene's
// current size, so a leftover of another size does not pass. An empty list counts as not done, or
// a scene without thumbnails would end the wait at once.
bool allRendered(SettingsScene& scene)
{
    const QList<SettingThumbnail*> items = visibleItems(scene);
    for (SettingThumbnail* item : items) {
        if (item->needsRender || item->spinner || item->pixmap.size() != scene.renderSize(true))
            return false;
    }
    return !items.isEmpty();
}

// Returns both when the condition holds and when the time is up, without telling which, so a
// caller that cares has to test the condition again.
void waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_VisibleThumbnailsOfFiftyLooks(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString photoPath = dir.path() + "/photo.jpg";
    if (QProcess::execute(QStringLiteral(LUMETRA_SOURCE_DIR "/tests/ui/presets/make-test-photo.sh"), {photoPath}) !=
        0) {
        state.SkipWithError("make-test-photo.sh failed");
        return;
    }
    // The filter host is registered by pointer, so it is static and stays valid after this
    // function returns.
    static BenchHost host;
    host.user = dir.path() + "/user";
    setFilterHost(&host);
    const QString factory = dir.path() + "/factory";
    QDir().mkpath(factory + "/Lumetra");
    QFile::link(QStringLiteral(LUMETRA_FACTORY_BUILD_DIR "/Textures"), factory + "/Textures");
    const QStringList files = QDir(QStringLiteral(LUMETRA_FACTORY_BUILD_DIR "/Lumetra"))
                                  .entryList({QStringLiteral("*.f1s")}, QDir::Files, QDir::Name);
    // Spreads the choice over the sorted names: 230 files give a step of 4 and indexes 0, 4, up to
    // 196. With fewer than 100 files the step is 1, and a folder of under 50 is taken whole.
    const int step = std::max(1, int(files.size() / 50));
    int copied = 0;
    for (int i = 0; i < files.size() && copied < 50; i += step, ++copied)
        QFile::copy(QStringLiteral(LUMETRA_FACTORY_BUILD_DIR "/Lumetra/") + files[i], factory + "/Lumetra/" + files[i]);
    qputenv("LUMETRA_FACTORY_DIR", factory.toUtf8());
    if (!GeneralFilter::current)
        createGeneralFilter(0);

    SettingsManager library;
    NoWindow window;
    // Declared after the library and the window it points to, so it is destroyed before them.
    SettingsWidget widget(&window, nullptr, nullptr, &library);
    widget.resize(360, 900);
    widget.show();
    SettingsScene* scene = widget.scene();
    for (CategoryObject* category : scene->categories)
        category->expand();
    // The expanding categories have to come to rest before the clock starts, or the set of visible
    // thumbnails could change during the measurement.
    waitUntil([&] { return !scene->isAnimating(); }, 2000);

    int visible = 0;
    for (auto _ : state) {
        auto photo = std::make_shared<ImageMediaItem>();
        photo->SetPath(photoPath);
        QElapsedTimer clock;
        clock.start();
        widget.setCurrentImage(photo);
        waitUntil([&] { return allRendered(*scene); }, 120000);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        visible = visibleItems(*scene).size();
        // The wait may have ended at its limit of 120 seconds. That must show as an error, not as
        // a measured time.
        if (!allRendered(*scene))
            state.SkipWithError("not every visible thumbnail arrived");
    }
    state.counters["looks"] = copied;
    state.counters["visible"] = visible;
}

} // namespace

// One iteration only: a second would load the same path again and might find it in the cache.
BENCHMARK(BM_VisibleThumbnailsOfFiftyLooks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folder variables are set before the application exists, so settings are looked up in the
    // temporary home from the start.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    // A default QSettings takes its location from these names, so they come before any widget is
    // made.
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QApplication::setApplicationName(QStringLiteral("Lumetra 6"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
