/*
 * Sizes the slider label column from its texts. The virtual method only forwards to the free
 * function, so a panel without a window can apply the same rule.
 */
#include "ui/textures/ITextureBrowserWindow.h"

#include "library/exchange/InterfaceFont.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

ITextureBrowserWindow::~ITextureBrowserWindow() = default;

int ITextureBrowserWindow::labelColumnWidth(const QStringList& texts) const
{
    return textureLabelColumnWidth(texts);
}

int textureLabelColumnWidth(const QStringList& texts)
{
    const QFontMetrics metrics(InterfaceFont::font(4));
    int widest = 0;
    // No texts give width 0.
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The font metrics already follow the screen's dots per inch.
    return int(std::ceil(widest * 1.15));
}
