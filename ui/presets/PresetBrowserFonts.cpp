/*
 * Chooses the font and scaling of the preset browser, taking point sizes from InterfaceFont and
 * scale factors from the running application object.
 */
#include "ui/presets/PresetBrowserFonts.h"

#include <QCoreApplication>

#include "app/shell/BaseGraphicsApplication.h"
#include "library/exchange/InterfaceFont.h"

QFont uiFontForPixelSize(int sizeClass)
{
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    const double points = InterfaceFont::pointSize(sizeClass);
    // setPointSizeF accepts positive sizes only, so any other answer leaves the default.
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

int browserScaleForDpi(int size)
{
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        return app->scaleForDpi(size);
    return size;
}

double browserDevicePixelRatio()
{
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        return app->devicePixelRatio();
    return 1.0;
}
