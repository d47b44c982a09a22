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

} // namespace

BENCHMARK_MAIN();
