#include "app/shell/UsageCounters.h"

QMap<QString, int>& uiUsageCounts()
{
    static QMap<QString, int> counts;
    return counts;
}

QMap<QString, QString>& uiStateValues()
{
    static QMap<QString, QString> values;
    return values;
}

void countUiUsage(const QString& name)
{
    ++uiUsageCounts()[name];
}
