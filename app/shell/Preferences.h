#pragma once

#include <QString>

// The per-user preference store is a default-constructed QSettings (native
// format, user scope, organisation "Quarrow", application "Lumetra 6"; on
// Linux ~/.config/Quarrow/Lumetra 6.conf). Every access opens its own
// QSettings; there is no shared instance or cache.
//
// Group and key names that several modules share are defined once here;
// keys used by a single module stay literals of that module.
namespace Preferences {

// Groups. The filter group is the filter's name ("Lumetra") inside FilterDialog.
extern const char* const kGroupFilterDialog;     // "FilterDialog"
extern const char* const kGroupRSSFeed;          // "RSSFeed"
extern const char* const kGroupColorHistory;     // "ColorHistory"
extern const char* const kGroupNotificationDismiss; // "NotificationDismiss"

// Root group.
extern const char* const kFontSizeGroup;          // int, 0
extern const char* const kFavorSpeedFactor;       // int 0-100, 50
extern const char* const kJpegCompressionLevel;   // int 0-100, 80
extern const char* const kUserFolder;             // string, roaming data folder
extern const char* const kForceSrgbDefaultColorSpace; // bool, false
// RSSFeed.
extern const char* const kAllowNetworkConnection; // bool, true
// FilterDialog.
extern const char* const kEnableHighDpi;          // bool, written false at start
extern const char* const kAnalyticsEnabled;       // bool, absent = never asked
extern const char* const kUnsavedWarningEnabled;  // bool, true
extern const char* const kTooltipsEnabled;        // bool, true
extern const char* const kHoverWholePreviewEnabled; // bool, true
extern const char* const kCustomMatteColor;       // colour text, "RGB: 0 255 255 "
extern const char* const kPreviewCheckerboardColor1; // "RGB: 204 204 204 "
extern const char* const kPreviewCheckerboardColor2; // "RGB: 255 255 255 "
extern const char* const kPreviewMatte;           // int, 0
extern const char* const kPreviewCheckerboardSize; // int 2-30, 8
extern const char* const kOutputOnNewLayer;       // int, 1
extern const char* const kUserSettingsImported;   // bool, false
extern const char* const kBrowserThumbnailSize;   // int, 400
// Filter group.
extern const char* const kUseProgressivePreview;  // bool, true
extern const char* const kDisableGrain;           // bool, false
extern const char* const kExportFolder;           // string, ""

// Defaults that are not plain constants.
QString defaultCustomMatteColor();
QString defaultCheckerboardColor1();
QString defaultCheckerboardColor2();

// "FilterDialog/<filterName>/<key>": the path of a key of the filter group.
QString filterKey(const QString& filterName, const char* key);

// The interface text size read once at start; absent gives 0.
int fontSizeGroup();

} // namespace Preferences
