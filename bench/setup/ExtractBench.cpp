// How the unpacking of a payload archive grows with its entry count: one
// archive of small factory-like entries, checked and written whole into a
// fresh folder each run. Twice the entries should take about twice the time.
#include "setup/engine/InstallJob.h"
#include "setup/engine/Payload.h"
#include "setup/engine/SetupEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

namespace {

// Entry names count up from 0, so no two are the same, and each entry holds the same 200 bytes.
// Archives of different sizes therefore differ only in their number of entries.
void writeArchive(const QString& path, int entries)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    const QByteArray data(200, 's');
    for (int i = 0; i < entries; ++i) {
        zip_fileinfo info{};
        // The fields run from seconds to year with the month counted from 0, so this is noon on 1
        // January 2020.
        info.tmz_date = {0, 0, 12, 1, 0, 2020};
        const QByteArray name = QStringLiteral("Textures/t%1.f1s").arg(i).toUtf8();
        zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, without which a reader could not find the entries.
    zipClose(zip, nullptr);
}

void ExtractArchive(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString payloadFolder = dir.path() + QStringLiteral("/payload");
    QDir().mkpath(payloadFolder);
    writeArchive(payloadFolder + QStringLiteral("/settings.zip"), int(state.range(0)));
    const SetupEnvironment env = SetupEnvironment::fromSystem(dir.path() + QStringLiteral("/root"));
    RegistryStore registry(env);
    const PayloadSource payload(payloadFolder);
    int run = 0;
    for (auto _ : state) {
        // The counter gives dest0, dest1 and so on, so no run meets the files of an earlier one.
        const QString dest = dir.path() + QStringLiteral("/dest%1").arg(run++);
        QDir().mkpath(dest);
        InstallJob job(env, registry, payload);
        job.Init(nullptr);
        benchmark::DoNotOptimize(
            ExtractZipResource(QStringLiteral("settings.zip"), nullptr, job, dest, nullptr, ExtractForceOverwrite));
        // Deleting the tree also takes longer with more entries, so it stays outside the measured
        // time.
        state.PauseTiming();
        QDir(dest).removeRecursively();
        state.ResumeTiming();
    }
    // Two iterations of 4000 entries count as 8000 items. If the time grows in step with the
    // entries, both arguments show about the same items per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(ExtractArchive)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
