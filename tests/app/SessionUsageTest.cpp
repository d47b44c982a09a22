/*
 * Checks how UI usage counts are pruned, sent to a report sink and how session length is turned
 * into text. A recording sink stands in for the real one, so the tests compare the exact sequence
 * of calls. Pruning is tested alone on a map, then through sendUIUsage, which is given counters
 * and states together.
 */
#include "app/shell/SessionUsage.h"
#include "app/shell/UsageCounters.h"
#include "library/exchange/Exporter.h"
#include "library/presets/UsageCounters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Events and the report marker share one list, so a test can check their order as well as their
// content.
struct RecordingSink : UsageReportSink
{
    void recordEvent(const QString& category, const QString& key, const QString& value) override
    {
        log.append(category + "/" + key + "=" + value);
    }
    void writeReport() override { log.append(QStringLiteral("<report>")); }
    QStringList log;
};

TEST(SessionUsageTest, CountersArePrunedBeforeTheyAreReported)
{
    // The size count goes out rounded up to a multiple of ten: 2 gives 10, 11 gives 20. The other
    // names keep their count or are dropped below a minimum of their own.
    const struct
    {
        const char* name;
        int count;
        int reported; // -1: dropped
    } cases[] = {
        {"WindowResized", 4, -1},          {"WindowResized", 5, 5},           {"WindowMoved", 3, -1},
        {"VisualBrowser-NewSize", 1, -1},  {"VisualBrowser-NewSize", 2, 10},  {"VisualBrowser-NewSize", 10, 10},
        {"VisualBrowser-NewSize", 11, 20}, {"VisualBrowser-NewSize", 20, 20}, {"UndoStackSize", 0, -1},
        {"UndoStackSize", 1, -1},          {"UndoStackSize", 2, 2},           {"SplitMode-NO_SPLIT", 1, -1},
        {"SplitMode-NO_SPLIT", 2, 2},      {"GridPreviewToggled", 1, 1},
    };
    for (const auto& c : cases) {
        QMap<QString, int> counters{{QLatin1String(c.name), c.count}};
        SessionUsage::pruneCounters(counters);
        // The default of -1 makes a removed key match the dropped cases.
        EXPECT_EQ(counters.value(QLatin1String(c.name), -1), c.reported) << c.name << " " << c.count;
    }
}

TEST(SessionUsageTest, BothMapsGoOutInNameOrderWithAReportOfTheirOwn)
{
    RecordingSink sink;
    // WindowMoved at 2 is pruned on the way, so it is absent from the expected log.
    QMap<QString, int> counters{{"PreviewWheel", 7}, {"AboutBoxShown", 1}, {"WindowMoved", 2}};
    const QMap<QString, QString> states{{"UserFolder", "Default"}, {"Last Mode", "Color"}};
    SessionUsage::sendUIUsage(sink, counters, states);
    EXPECT_EQ(sink.log, QStringList({"UIUsage/AboutBoxShown=1", "UIUsage/PreviewWheel=7", "UIState/Last Mode=Color",
                                     "UIState/UserFolder=Default", "<report>"}));

    RecordingSink quiet;
    QMap<QString, int> onlyDropped{{"WindowResized", 1}};
    SessionUsage::sendUIUsage(quiet, onlyDropped, {});
    EXPECT_TRUE(quiet.log.isEmpty()) << "nothing to say: no report";
}

// The preset library counts its actions through its own function; they go
// out with the window's counts, in the map the quit sends.
TEST(SessionUsageTest, ThePresetLibrarysCountsAreReportedWithTheWindowsOwn)
{
    // The counts outlive a single test, so they are cleared before and after.
    uiUsageCounts().clear();
    countUsage(QStringLiteral("Setting Saved"));
    countUsage(QStringLiteral("Setting Saved"));
    countUiUsage(QStringLiteral("AboutBoxShown"));
    RecordingSink sink;
    SessionUsage::sendUIUsage(sink, uiUsageCounts(), {});
    EXPECT_EQ(sink.log, QStringList({"UIUsage/AboutBoxShown=1", "UIUsage/Setting Saved=2", "<report>"}));
    uiUsageCounts().clear();
}

TEST(SessionUsageTest, SessionLengthSteps)
{
    // Lengths are in minutes. 144 s is 2.4 minutes, yet gives 5 rather than 0; 744 s (12.4) gives
    // 10 and 750 s (12.5) gives 15. Long sessions go to the nearest hour: 89 minutes gives 60, 90
    // gives 120.
    const struct
    {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {30, "0.5"}, {59, "1.0"},     {144, "5"},      {450, "10"},      {744, "10"},
        {750, "15"}, {59 * 60, "60"}, {89 * 60, "60"}, {90 * 60, "120"}, {26 * 3600, "1560"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionUsage::sessionLengthText(c.seconds * 1000), QLatin1String(c.text)) << c.seconds;
}

} // namespace
