/*
 * Supplies default colours as text and builds key paths for the filter group, while the text size
 * is read from a QSettings opened for that one call.
 */
#include "app/shell/Preferences.h"

#include <QSettings>

namespace Preferences {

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
    return QLatin1String(kGroupFilterDialog) + QLatin1Char('/') + filterName + QLatin1Char('/') + QLatin1String(key);
}

int fontSizeGroup()
{
    // A stored value that is not a number also gives 0.
    return QSettings().value(QLatin1String(kFontSizeGroup), 0).toInt();
}

} // namespace Preferences
