#pragma once

#include <QMap>
#include <QString>

class UsageReportSink;

// The application's own usage values at quit: the interface counters and
// states ("UIUsage", "UIState") and how the session ran ("Session").
namespace SessionUsage {

// Drops the counts that say nothing (a single split-mode or undo-size
// entry, four or fewer window moves) and rounds the thumbnail-size count
// up to tens.
void pruneCounters(QMap<QString, int>& counters);
// Records both maps, pruned, and writes a report when either has entries;
// the maps keep their entries.
void sendUIUsage(UsageReportSink& sink, QMap<QString, int>& counters, const QMap<QString, QString>& states);
// The run's length as reported: tenths below a minute, then steps of 5
// minutes up to an hour, then whole hours.
QString sessionLengthText(qint64 elapsedMs);

} // namespace SessionUsage
