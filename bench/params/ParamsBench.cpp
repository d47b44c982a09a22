#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

namespace {

void ensureModule()
{
    if (!GeneralFilter::current)
        createGeneralFilter(0);
}

// A complete look, as the factory settings are: every saved key of its mode,
// a name and category in two languages, some values away from the defaults.
MediaParams typicalLook(std::mt19937& random, int index)
{
    MediaParams set;
    set.setValue(kKeyFilterMode, index % 3 ? kModeColorFilm : kModeBlackAndWhite);
    set.completedWithDefaults();
    for (const auto& entry : ParameterRegistry::instance().parameters()) {
        if (random() % 4)
            continue;
        switch (entry.second.type) {
        case kTypeInt: set.setValue(entry.first, static_cast<int>(random() % 200) - 100); break;
        case kTypeDouble: set.setValue(entry.first, static_cast<double>(random() % 10000) / 100.0); break;
        case kTypeBool: set.setValue(entry.first, random() % 2 == 0); break;
        default: break;
        }
    }
    set.setValue(kKeyLanguageNames, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Look %1").arg(index)},
                                                {QStringLiteral("ja-jp"), QStringLiteral("ルック %1").arg(index)}});
    set.setValue(kKeyLanguageCategories, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("B&W Films")},
                                                     {QStringLiteral("ja-jp"), QStringLiteral("白黒")}});
    set.setValue(kKeyLanguageDescriptions, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("A look.")}});
    return set;
}

void BM_ParseFactoryLooks(benchmark::State& state)
{
    ensureModule();
    std::mt19937 random(476);
    std::vector<QByteArray> documents;
    int64_t bytes = 0;
    for (int i = 0; i < 476; ++i) {
        documents.push_back(typicalLook(random, i).copyForSaving(true).toXml(QStringLiteral("Lumetra")));
        bytes += documents.back().size();
    }
    for (auto _ : state) {
        for (const QByteArray& document : documents) {
            MediaParams set;
            benchmark::DoNotOptimize(MediaParams::parse(document, set));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["documents/s"] = benchmark::Counter(476.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseFactoryLooks)->Unit(benchmark::kMillisecond);

void BM_CopyAndFirstWrite(benchmark::State& state)
{
    ensureModule();
    std::mt19937 random(1);
    const MediaParams full = typicalLook(random, 1);
    int value = 0;
    for (auto _ : state) {
        MediaParams copy = full;                // shares the value map
        copy.setValue(kKeyRandomSeed, ++value); // first write detaches it
        benchmark::DoNotOptimize(copy.values().size());
    }
}
BENCHMARK(BM_CopyAndFirstWrite);

void BM_CopyOnly(benchmark::State& state)
{
    ensureModule();
    std::mt19937 random(1);
    const MediaParams full = typicalLook(random, 1);
    for (auto _ : state) {
        MediaParams copy = full;
        benchmark::DoNotOptimize(copy.intValue(kKeyRandomSeed));
    }
}
BENCHMARK(BM_CopyOnly);

void BM_WriteFullDocument(benchmark::State& state)
{
    ensureModule();
    std::mt19937 random(2);
    const MediaParams full = typicalLook(random, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(full.copyForSaving(true).toXml(QStringLiteral("Lumetra")));
}
BENCHMARK(BM_WriteFullDocument);

// The most a document may ask of Qt's reader, which compares every pair of
// an element's attributes: `state.range(0)` bytes of elements that each
// carry as many distinct attributes as are allowed. The count made before
// the reader meets a tag refuses anything more crowded at once, so the time
// grows with the size alone: the two sizes should differ by their ratio.
void BM_ReadElementsFullOfAttributes(benchmark::State& state)
{
    ensureModule();
    QByteArray element = "<x";
    for (int i = 0; i < MediaParams::kMaxAttributes; ++i)
        element += " a" + QByteArray::number(i) + "=\"\"";
    element += "/>";
    QByteArray document = "<?xml version=\"1.0\"?>\n<setting set=\"Lumetra 6\"><languages><lang locale=\"en_us\" "
                          "name=\"N\"/></languages>";
    while (document.size() < state.range(0))
        document += element;
    document += "</setting>";
    for (auto _ : state) {
        MediaParams set;
        if (!MediaParams::parse(document, set))
            state.SkipWithError("the document did not read");
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_ReadElementsFullOfAttributes)->Arg(256 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
