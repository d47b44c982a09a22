#pragma once

#include "base/core/PreferenceKeys.h"

#include <QString>

// The per-user preference store is a default-constructed QSettings (native
// format, user scope, organisation "Quarrow", application "Lumetra 6"; on
// Linux ~/.config/Quarrow/Lumetra 6.conf). Every access opens its own
// QSettings; there is no shared instance or cache.
//
// Group and key names that several modules share are defined once, in
// base/core/PreferenceKeys.h, with the effect window's own keys; keys used by
// a single small module stay literals of that module.
namespace Preferences {

// Defaults that are not plain constants.
QString defaultCustomMatteColor();
QString defaultCheckerboardColor1();
QString defaultCheckerboardColor2();

// "FilterDialog/<filterName>/<key>": the path of a key of the filter group.
QString filterKey(const QString& filterName, const char* key);

// The interface text size read once at start; absent gives 0.
int fontSizeGroup();

} // namespace Preferences
