#include "app/shell/Preferences.h"

#include <QSettings>

namespace Preferences {

const char* const kGroupFilterDialog = "FilterDialog";
const char* const kGroupRSSFeed = "RSSFeed";
const char* const kGroupColorHistory = "ColorHistory";
const char* const kGroupNotificationDismiss = "NotificationDismiss";

const char* const kFontSizeGroup = "FontSizeGroup";
const char* const kFavorSpeedFactor = "Favor Speed Factor";
const char* const kJpegCompressionLevel = "JPEG Compression Level";
const char* const kUserFolder = "User Folder";
const char* const kForceSrgbDefaultColorSpace = "Force sRGB Default Color Space";
const char* const kAllowNetworkConnection = "Allow Network Connection";
const char* const kEnableHighDpi = "Enable High DPI";
const char* const kAnalyticsEnabled = "AnalyticsEnabled";
// The stored key keeps its historical spelling: existing stores use it.
const char* const kUnsavedWarningEnabled = "UnavedWarningEnabled";
const char* const kTooltipsEnabled = "TooltipsEnabled";
const char* const kHoverWholePreviewEnabled = "hoverWholePreviewEnabled";
const char* const kCustomMatteColor = "Custom Matte Color";
const char* const kPreviewCheckerboardColor1 = "Preview Checkerboard Color 1";
const char* const kPreviewCheckerboardColor2 = "Preview Checkerboard Color 2";
const char* const kPreviewMatte = "Preview Matte";
const char* const kPreviewCheckerboardSize = "Preview Checkerboard Size";
const char* const kOutputOnNewLayer = "Output On New Layer";
const char* const kUserSettingsImported = "User Settings Imported";
const char* const kBrowserThumbnailSize = "Browser Thumbnail Size";
const char* const kUseProgressivePreview = "Use Progressive Preview";
const char* const kDisableGrain = "Disable Grain";
const char* const kExportFolder = "Export Folder";

QString defaultCustomMatteColor()
{
    return QStringLiteral("RGB: 0 255 255 ");
}

QString defaultCheckerboardColor1()
{
    return QStringLiteral("RGB: 204 204 204 ");
}

QString defaultCheckerboardColor2()
{
    return QStringLiteral("RGB: 255 255 255 ");
}

QString filterKey(const QString& filterName, const char* key)
{
    return QLatin1String(kGroupFilterDialog) + QLatin1Char('/') + filterName + QLatin1Char('/') +
           QLatin1String(key);
}

int fontSizeGroup()
{
    return QSettings().value(QLatin1String(kFontSizeGroup), 0).toInt();
}

} // namespace Preferences
