#pragma once

#include <QMap>
#include <QString>

// The process-wide usage counts reported with the usage reports, by event
// name. GUI thread only.
QMap<QString, int>& uiUsageCounters();
void countUsage(const QString& event);
