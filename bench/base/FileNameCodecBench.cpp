#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "base/qt/FileNameCodec.h"

namespace {

// A path as the program converts it on every open and listing: valid UTF-8
// (state.range(0) == 0) or with one Latin-1 byte in its last name.
QByteArray samplePath(bool raw)
{
    QByteArray path = "/home/user/Pictures/2026/Holiday in the mountains/Caf\xc3\xa9 terrace at noon 0042.jpg";
    if (raw)
        path += "\xe9";
    return path;
}

void BM_FileNameToText(benchmark::State& state)
{
    static FileNameCodec* codec = new FileNameCodec;
    const QByteArray path = samplePath(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(codec->toUnicode(path));
    state.SetBytesProcessed(state.iterations() * path.size());
}
BENCHMARK(BM_FileNameToText)->Arg(0)->Arg(1);

void BM_FileNameToBytes(benchmark::State& state)
{
    static FileNameCodec* codec = new FileNameCodec;
    const QString text = codec->toUnicode(samplePath(state.range(0) != 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(codec->fromUnicode(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_FileNameToBytes)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
