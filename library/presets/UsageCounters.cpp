/*
 * Counts events in one function-local map; an event's first count starts from zero.
 */
#include "library/presets/UsageCounters.h"

QMap<QString, int>& uiUsageCounters()
{
    static QMap<QString, int> counters;
    return counters;
}

void countUsage(const QString& event)
{
    ++uiUsageCounters()[event];
}
