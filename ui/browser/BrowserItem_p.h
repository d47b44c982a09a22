#pragma once

// Shared by the sources of BrowserItem only: the pause that lets
// scrolling settle before thumbnails are asked for, the dock button's
// height, and the settings group the strip's height and docking live in.

#include "app/shell/Preferences.h"
#include "params/ParameterValues.h"

#include <QSettings>

constexpr int kSettleMs = 50;
constexpr int kButtonHeight = 18;

inline QSettings& filterDialogSettings(QSettings& s)
{
    s.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    return s;
}
