#include "app/shell/UsageCounters.h"

#include "library/presets/UsageCounters.h"

// One map for every count: the preset library counts into its own, which
// the reports would otherwise never see.
QMap<QString, int>& uiUsageCounts()
{
    return uiUsageCounters();
}

QMap<QString, QString>& uiStateValues()
{
    static QMap<QString, QString> values;
    return values;
}

void countUiUsage(const QString& name)
{
    countUsage(name);
}
