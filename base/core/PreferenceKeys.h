#pragma once

// Names of the per-user preferences (the QSettings store, on Linux
// ~/.config/Quarrow/Lumetra 6.conf) that more than one folder reads or
// writes. Plain text constants without Qt, so every folder may include
// them, the filter plug-in too; app/shell/Preferences.h adds the program's
// helpers around them. The effect window's own keys are named here as well,
// so its many readers and writers share one spelling. Keys used by a single
// small module stay literals of that module. The stored spellings are what
// existing stores hold: never change one.
namespace Preferences {

// Groups. The filter group is the filter's name ("Lumetra") inside FilterDialog.
inline constexpr const char* kGroupFilterDialog = "FilterDialog";
inline constexpr const char* kGroupRSSFeed = "RSSFeed";
inline constexpr const char* kGroupColorHistory = "ColorHistory";
inline constexpr const char* kGroupNotificationDismiss = "NotificationDismiss";

// Root group.
inline constexpr const char* kFontSizeGroup = "FontSizeGroup";                 // int, 0
inline constexpr const char* kFavorSpeedFactor = "Favor Speed Factor";         // int 0-100, 50
inline constexpr const char* kJpegCompressionLevel = "JPEG Compression Level"; // int 0-100, 80
inline constexpr const char* kUserFolder = "User Folder";                      // string, roaming data folder
inline constexpr const char* kForceSrgbDefaultColorSpace = "Force sRGB Default Color Space"; // bool, false
// RSSFeed.
inline constexpr const char* kAllowNetworkConnection = "Allow Network Connection"; // bool, true
// FilterDialog.
inline constexpr const char* kEnableHighDpi = "Enable High DPI";     // bool, written false at start
inline constexpr const char* kAnalyticsEnabled = "AnalyticsEnabled"; // bool, absent = never asked
// Historical spelling, kept: existing stores use it.
inline constexpr const char* kUnsavedWarningEnabled = "UnavedWarningEnabled";        // bool, true
inline constexpr const char* kTooltipsEnabled = "TooltipsEnabled";                   // bool, true
inline constexpr const char* kHoverWholePreviewEnabled = "hoverWholePreviewEnabled"; // bool, true
inline constexpr const char* kCustomMatteColor = "Custom Matte Color";               // colour text, "RGB: 0 255 255 "
inline constexpr const char* kPreviewCheckerboardColor1 = "Preview Checkerboard Color 1";
inline constexpr const char* kPreviewCheckerboardColor2 = "Preview Checkerboard Color 2";
inline constexpr const char* kPreviewMatte = "Preview Matte";                        // int, 0
inline constexpr const char* kPreviewCheckerboardSize = "Preview Checkerboard Size"; // int 2-30, 8
inline constexpr const char* kOutputOnNewLayer = "Output On New Layer";              // int, 1
inline constexpr const char* kUserSettingsImported = "User Settings Imported";       // bool, false
inline constexpr const char* kBrowserThumbnailSize = "Browser Thumbnail Size";       // int, 400
// How often a run found the stored usage reports full; the next recorded
// session reports the count and clears it.
inline constexpr const char* kReportCountLimitReached = "ReportCountLimitReached"; // int, 0
// The effect window's own: its place on the screens and the zoom level of
// the Z key.
inline constexpr const char* kWindowGeometry = "geometry"; // QWidget::saveGeometry()
inline constexpr const char* kWindowScreens = "screens";   // the screens' layout when it was saved
inline constexpr const char* kLastMode = "Last Mode";      // string, cleared by OK
inline constexpr const char* kZoomChoice = "zoom_choice";  // double, 0.5
// Filter group.
inline constexpr const char* kUseProgressivePreview = "Use Progressive Preview"; // bool, true
inline constexpr const char* kDisableGrain = "Disable Grain";                    // bool, false
inline constexpr const char* kExportFolder = "Export Folder";                    // string, ""
// The save dialog's choices, which the headless batch follows too.
inline constexpr const char* kSaveToOriginalFolder = "Save To Original Folder"; // bool, false
inline constexpr const char* kSaveFolder = "Save Folder";                       // string, the desktop
inline constexpr const char* kSaveFileSuffix = "Save File Suffix";              // string, "-Lumetra"
// The effect window's own.
inline constexpr const char* kLastTab = "last tab";                  // int, 0
inline constexpr const char* kSplitMode = "split mode";              // int, 0 (no split)
inline constexpr const char* kLastUsed = "last used";                // setting document of the last OK
inline constexpr const char* kDefaultFileOpen = "Default File Open"; // string, the home folder

// General group: the program the filter plug-in starts when no link to it
// lies next to the plug-in.
inline constexpr const char* kServerPath = "ServerPath";

} // namespace Preferences
