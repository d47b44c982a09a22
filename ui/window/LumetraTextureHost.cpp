#include "ui/window/LumetraTextureHost.h"

#include "ui/window/FilterWindow.h"
#include "ui/window/VignetteCenterControl.h"

LumetraTextureHost::LumetraTextureHost(FilterWindow* window)
    : m_window(window)
{
}

LumetraTextureHost::~LumetraTextureHost() = default;

int LumetraTextureHost::labelColumnWidth(const QStringList& texts) const
{
    return FilterWindow::labelColumnWidth(texts);
}

ParameterControl* LumetraTextureHost::makeProtectLocationControl(int key, const QString& label, const QString& toolTip)
{
    // The panel places the control in its own layout; its label takes the
    // width it needs.
    return new VignetteCenterControl(key, m_window, label, toolTip, 0);
}
