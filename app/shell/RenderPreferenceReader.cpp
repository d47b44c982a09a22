/*
 * Reads the render choices afresh on each call and registers that reader as the source renders
 * ask.
 */
#include "app/shell/RenderPreferenceReader.h"

#include "app/shell/Preferences.h"

#include <QSettings>

RenderPreferences readRenderPreferences()
{
    const QSettings settings(QStringLiteral("Quarrow"), QStringLiteral("Lumetra 6"));
    RenderPreferences p;
    bool ok = false;
    const int speed = settings.value(QLatin1String(Preferences::kFavorSpeedFactor), 50).toInt(&ok);
    // toInt() gives 0 for text that is no number, so without this check such an entry would
    // replace the default 50.
    p.favorSpeed = ok ? speed : 50;
    // The render process serves the one filter, "Lumetra".
    p.grainDisabled =
        settings.value(Preferences::filterKey(QStringLiteral("Lumetra"), Preferences::kDisableGrain), false).toBool();
    return p;
}

void installRenderPreferenceReader()
{
    setRenderPreferenceSource(&readRenderPreferences);
}
