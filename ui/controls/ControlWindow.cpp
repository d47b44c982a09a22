/*
 * Keeps the one registered effect window for the controls and answers their label width and screen
 * scaling questions, with a fallback when no window or no program application object exists.
 */
#include "ui/controls/ControlWindow.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "library/exchange/InterfaceFont.h"

#include <QFontMetrics>

namespace {

IControlWindow* g_window = nullptr;

// Size level of the panels' slider labels.
constexpr int kLabelFontLevel = 3;

} // namespace

IControlWindow::~IControlWindow()
{
    // Only the registered window clears the pointer, so destroying an earlier window leaves its
    // successor registered.
    if (g_window == this)
        g_window = nullptr;
}

IControlWindow* controlWindow()
{
    return g_window;
}

void setControlWindow(IControlWindow* window)
{
    g_window = window;
}

int measuredLabelColumnWidth(const QStringList& texts)
{
    const QFontMetrics metrics(InterfaceFont::font(kLabelFontLevel));
    int widest = 0;
    for (const QString& text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    // The room is added after scaling and the fraction is dropped: a scaled width of 90 gives 103.
    return int(scaledForDpi(widest) * 1.15);
}

int scaledForDpi(int pixels)
{
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(qApp))
        return app->scaleForDpi(pixels);
    return pixels;
}

int labelColumnWidth(const QStringList& texts)
{
    if (g_window)
        return g_window->labelColumnWidth(texts);
    return measuredLabelColumnWidth(texts);
}
