// Choosing a look in the product window: the whole set reaches every
// control of the pane (Strips included) and the dependent controls follow.
// It has to fit into one frame (16 ms) so stepping through the looks with
// the keys keeps up. Two factory looks, black-and-white and colour, take
// turns, so the film-mode panels switch on every step.
// LUMETRA_BENCH_LOOKS names another folder of factory looks.
#include "library/cache/MediaCache.h"
#include "params/IGeneralFilter.h"
#include "params/MediaParams.h"
#include "ui/window/LumetraWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

QString looksFolder()
{
    const QString given = qEnvironmentVariable("LUMETRA_BENCH_LOOKS");
    return given.isEmpty() ? QStringLiteral(LUMETRA_BENCH_LOOKS) : given;
}

struct Window
{
    Window()
    {
        QSettings().setValue(QStringLiteral("FilterDialog/Lumetra/Show Strip Tab"), true);
        // The usage-report question is answered, or its dialog would wait
        // for a click and the benchmark would never end.
        QSettings().setValue(QStringLiteral("FilterDialog/AnalyticsEnabled"), false);
        window = std::make_unique<LumetraWindow>();
        window->prepareToShow();
        window->show();
        QCoreApplication::processEvents();
        for (const char* name : {"Black and White__Classic Pan 400 Film Border.f1s",
                                 "Color Negative__Cinema Negative 500 Film Border.f1s"}) {
            MediaParams look;
            if (!MediaParams::load(looksFolder() + QLatin1Char('/') + QLatin1String(name), look))
                continue;
            looks.push_back(std::make_shared<MediaParams>(look.completedWithDefaults()));
        }
    }
    std::unique_ptr<LumetraWindow> window;
    std::vector<MediaParamsPtr> looks;
};

Window& window()
{
    static Window w;
    return w;
}

void BM_ChooseLook(benchmark::State& state)
{
    Window& w = window();
    if (w.looks.size() != 2) {
        state.SkipWithError("factory looks not found (build the factory data or set LUMETRA_BENCH_LOOKS)");
        return;
    }
    size_t turn = 0;
    for (auto _ : state) {
        // What the preset browser does when a look is clicked.
        emit w.window->newParameters(std::make_shared<MediaParams>(*w.looks[turn++ % 2]));
    }
    state.counters["controlled keys"] = double(w.window->registeredKeys().size());
}
BENCHMARK(BM_ChooseLook)->Unit(benchmark::kMillisecond);

void BM_CopyCurrentParametersToControls(benchmark::State& state)
{
    Window& w = window();
    if (w.looks.size() != 2) {
        state.SkipWithError("factory looks not found (build the factory data or set LUMETRA_BENCH_LOOKS)");
        return;
    }
    size_t turn = 0;
    for (auto _ : state) {
        *w.window->currentParameters() = *w.looks[turn++ % 2];
        w.window->CopyCurrentParametersToControls();
    }
    state.counters["keys"] = double(w.looks[0]->count());
}
BENCHMARK(BM_CopyCurrentParametersToControls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads and writes preferences; keep the user's own apart.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    QApplication app(argc, argv);
    IGeneralFilter* module = createGeneralFilter(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window().window.reset();
    MediaCache::instance()->shutdown();
    destroyGeneralFilter(module);
    return 0;
}
