#pragma once

#include <QFont>
#include <QString>

// The interface font: one family, six size levels in three size groups
// (small, medium, large), chosen once at start from "FontSizeGroup".
namespace InterfaceFont {

QString family();
int fontSizeGroup();
void setFontSizeGroup(int group);
// Point size of a level in the current group; 0 outside the table.
double pointSize(int level);
QFont font(int level);
// "%1 { font-size:%2pt; %3}" for the level's point size.
QString fontSizeStyleSheet(const QString& selector, int level, const QString& extra);

} // namespace InterfaceFont
