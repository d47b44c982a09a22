/*
 * Turns a text level and one shared size group into point sizes, fonts and style sheet rules; a
 * changed group shows only in sizes asked for afterwards.
 */
#include "library/exchange/InterfaceFont.h"

#include <atomic>

namespace {

// Pixel sizes by group (rows) and level (columns, largest text first).
constexpr int kPixelSizes[3][6] = {
    {36, 17, 14, 12, 12, 10},
    {40, 21, 18, 16, 16, 14},
    {44, 25, 22, 20, 20, 18},
};

std::atomic<int> g_group{0};

} // namespace

namespace InterfaceFont {

QString family()
{
    return QStringLiteral("Lucida Sans Unicode");
}

int fontSizeGroup()
{
    return g_group.load();
}

void setFontSizeGroup(int group)
{
    g_group.store(group);
}

double pointSize(int level)
{
    // Read once, so the group that passes the check is the one that indexes the table.
    const int group = g_group.load();
    if (group < 0 || group > 2 || level < 0 || level > 5)
        return 0.0;
    // At 96 pixels to the inch a pixel is 0.75 point: level 1 in group 1 gives 21 * 0.75 = 15.75.
    return kPixelSizes[group][level] * 0.75;
}

QFont font(int level)
{
    QFont f(family());
    const double size = pointSize(level);
    if (size > 0)
        f.setPointSizeF(size);
    return f;
}

QString fontSizeStyleSheet(const QString& selector, int level, const QString& extra)
{
    return QStringLiteral("%1 { font-size:%2pt; %3}").arg(selector).arg(pointSize(level)).arg(extra);
}

} // namespace InterfaceFont
