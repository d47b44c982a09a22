// A small file written through the replacer into a folder that holds many
// other files, as a batch writes its results beside the photographs. The
// cost of a write should not grow with the folder.

#include "base/qt/AtomicFileReplacer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

void BM_ReplaceInAFolderOf(benchmark::State& state)
{
    QTemporaryDir folder;
    const int others = int(state.range(0));
    for (int i = 0; i < others; ++i) {
        const QByteArray name = QFile::encodeName(folder.filePath(QString("photo-%1.jpg").arg(i)));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    const QByteArray bytes(4096, 'x');
    const QString target = folder.filePath("photo-0-Lumetra.jpg");
    // The writes of one batch, which reads its folder once.
    AtomicFileReplacer::LeftoverSearchScope batch;
    const qint64 entriesBefore = AtomicFileReplacer::folderEntriesReadForTesting();
    for (auto _ : state) {
        QString reason;
        if (!AtomicFileReplacer::writeWholeFile(target, bytes, &reason)) {
            state.SkipWithError(reason.toLocal8Bit().constData());
            break;
        }
        // A new result every time, as in a batch.
        QFile::remove(target);
    }
    state.counters["folder entries read per write"] = benchmark::Counter(
        double(AtomicFileReplacer::folderEntriesReadForTesting() - entriesBefore), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_ReplaceInAFolderOf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
