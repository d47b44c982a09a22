#pragma once

#include <QString>

// Wraps a tooltip into lines of about 40 characters at blanks, keeping
// paragraph breaks. Pure; any thread.
QString wrapToolTipText(const QString& text);
