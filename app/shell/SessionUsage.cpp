/*
 * Turns counters, states and running time into report values. sendUIUsage prunes the caller's
 * counters in place before testing for emptiness, so when pruning drops every count and there are
 * no states, nothing is recorded or written.
 */
#include "app/shell/SessionUsage.h"

#include "library/exchange/Exporter.h"

#include <QStringList>

#include <cmath>

namespace SessionUsage {

void pruneCounters(QMap<QString, int>& counters)
{
    // Must run before the rounding below, which would turn a thumbnail size of 1 into 10 and so
    // keep it.
    for (const char* name : {"SplitMode-NO_SPLIT", "UndoStackSize", "VisualBrowser-NewSize"}) {
        const auto entry = counters.find(QLatin1String(name));
        if (entry != counters.end() && entry.value() == 1)
            counters.erase(entry);
    }
    const auto size = counters.find(QStringLiteral("VisualBrowser-NewSize"));
    // Dividing by 10.0 keeps the fraction for ceil: 41 gives 50, while 40 stays 40.
    if (size != counters.end())
        size.value() = 10 * int(std::ceil(size.value() / 10.0));
    for (const char* name : {"WindowResized", "WindowMoved"}) {
        const auto entry = counters.find(QLatin1String(name));
        if (entry != counters.end() && entry.value() <= 4)
            counters.erase(entry);
    }
    const auto undo = counters.find(QStringLiteral("UndoStackSize"));
    if (undo != counters.end() && undo.value() <= 0)
        counters.erase(undo);
}

void sendUIUsage(UsageReportSink& sink, QMap<QString, int>& counters, const QMap<QString, QString>& states)
{
    pruneCounters(counters);
    if (counters.isEmpty() && states.isEmpty())
        return;
    for (auto entry = counters.cbegin(); entry != counters.cend(); ++entry)
        sink.recordEvent(QStringLiteral("UIUsage"), entry.key(), QString::number(entry.value()));
    for (auto entry = states.cbegin(); entry != states.cend(); ++entry)
        sink.recordEvent(QStringLiteral("UIState"), entry.key(), entry.value());
    sink.writeReport();
}

QString sessionLengthText(qint64 elapsedMs)
{
    const double minutes = double(elapsedMs) / 1000.0 / 60.0;
    if (minutes < 1.0)
        return QString::number(minutes, 'f', 1);
    // Nearest multiple of 5, at least 5: 2 minutes gives 5, 58 gives 60.
    if (minutes < 60.0)
        return QString::number(std::max(5, 5 * int(std::floor(minutes / 5 + 0.5))));
    // Still in minutes: 85 gives 60, 90 gives 120.
    return QString::number(std::max<qint64>(60, 60 * qint64(std::floor(minutes / 60 + 0.5))));
}

} // namespace SessionUsage
