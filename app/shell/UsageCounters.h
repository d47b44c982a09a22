#pragma once

#include <QMap>
#include <QString>

// What the usage reports send about the interface. Both maps are
// process-wide and used from the GUI thread only; every subsystem that
// counts a user action or records a state writes into these two.
//
// uiUsageCounts: usage name ("Basic RollUp shown", "Setting Saved") to the
// number of times it happened; each entry becomes a "UIUsage" event.
QMap<QString, int>& uiUsageCounts();
// uiStateValues: state name ("Basic RollUp state") to its text value;
// assigning replaces the value; each entry becomes a "UIState" event.
QMap<QString, QString>& uiStateValues();

// Adds one to the count of a usage name, a new name starting at 0.
void countUiUsage(const QString& name);
