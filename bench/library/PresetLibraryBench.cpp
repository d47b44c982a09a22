// Start-up of the preset library with 476 looks (400 factory, 76 user):
// with a valid manifest (one small XML file read, the folders checked on a
// thread of their own) against a rebuild that reads every setting document.
// The looks are written by bench/library/make-looks.sh.
#include "library/presets/ISettingsScene.h"
#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/IGeneralFilter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "tests/support/UserFolderHost.h"

#ifndef LUMETRA_SOURCE_DIR
// Compares two ways of starting the settings manager on a temporary library. The library is built
// once per process, by a script that writes the looks and by pointing the filter host and the
// environment at the new folders. Each timed pass creates a manager, attaches a scene that merely
// records keys, and waits for the folder check; one variant deletes the manifest first. Counters
// report the settings listed and the documents read. With the fallback below, the script is looked
// for from the working directory.
#define LUMETRA_SOURCE_DIR "."
#endif

namespace {

constexpr int kFactoryLooks = 400;
constexpr int kUserLooks = 76;

using BenchHost = UserFolderHost;

// Shows the settings in the order they arrive.
class ListScene : public ISettingsScene
{
public:
    void clearSettings() override { keys.clear(); }
    void addSetting(const QString& key, const QString&, const QString&, const QString&) override { keys << key; }
    void setSettingData(const QString&, int, const QVariant&) override { }
    void removeSetting(const QString& key) override { keys.removeAll(key); }
    void selectSetting(const QString&) override { }
    void clearSelection() override { }
    QString currentKey() const override { return QString(); }
    QStringList settingKeysInOrder() const override { return keys; }
    void showAll() override { }
    void showUser() override { }
    void refreshThumbnail(const QString&) override { }
    QStringList keys;
};

// Owns the temporary folders and the host, whose address is handed to the filter code, so the
// object must outlive every manager. The function below keeps it in a static for that reason.
struct Library
{
    QTemporaryDir dir;
    BenchHost host;
    QString manifest;

    Library()
    {
        const QString factory = dir.path() + "/factory";
        host.user = dir.path() + "/user";
        // Folders and host are set before the module or a manager is created, so both start with
        // the temporary library in place.
        qputenv("LUMETRA_FACTORY_DIR", factory.toUtf8());
        setFilterHost(&host);
        const QString script = QStringLiteral(LUMETRA_SOURCE_DIR "/bench/library/make-looks.sh");
        QProcess::execute("sh", {script, factory + "/Lumetra", QString::number(kFactoryLooks)});
        QProcess::execute("sh", {script, host.user + "/Quarrow/Lumetra 6/Lumetra", QString::number(kUserLooks)});
        // The module is process-wide, so one that already exists is kept.
        if (!GeneralFilter::current)
            createGeneralFilter(0);
        manifest = host.user + "/Quarrow/Lumetra 6/Lumetra/manifest.xml";
    }
};

Library& library()
{
    static Library instance;
    return instance;
}

void startOnce(benchmark::State& state, bool keepManifest)
{
    Library& lib = library();
    // Both values are overwritten on each pass, so the counters show the last pass, not a sum.
    int reads = 0;
    int settings = 0;
    {
        // One start that leaves a valid manifest behind.
        SettingsManager first;
        ListScene scene;
        first.SetSettingsScene(&scene);
    }
    for (auto _ : state) {
        // Removal is repeated on each pass because every start can leave a new manifest; it is
        // part of the measured time.
        if (!keepManifest)
            QFile::remove(lib.manifest);
        // The read count is static and keeps growing across managers, so a pass takes the
        // difference: 500 before and 976 after would mean 476 reads.
        const int before = SettingsManager::documentReads();
        SettingsManager manager;
        ListScene scene;
        manager.SetSettingsScene(&scene);
        // Waiting here puts the checking thread's work inside the pass and lets its reads finish
        // before the count is taken.
        manager.waitForVerification();
        reads = SettingsManager::documentReads() - before;
        settings = scene.keys.size();
    }
    state.counters["looks"] = settings;
    state.counters["documents read"] = reads;
}

void BM_LibraryStartWithManifest(benchmark::State& state)
{
    startOnce(state, true);
}

void BM_LibraryStartWithoutManifest(benchmark::State& state)
{
    startOnce(state, false);
}

BENCHMARK(BM_LibraryStartWithManifest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryStartWithoutManifest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before the library is first built, which happens inside the
    // first benchmark to run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
