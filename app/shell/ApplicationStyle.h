#pragma once

#include <QMap>
#include <QString>

// The interface's one style sheet names its colours by placeholders
// ("%COLOR19%") that the palette file maps to colours. Both come built in
// (":styles/gray.txt", ":styles/palette.txt"); a file of the same name in
// the "styles" folder of the "AppData" search path replaces either one, so
// the look changes without a rebuild.
namespace ApplicationStyle {

// Palette name to colour text; the first definition of a name wins.
QMap<QString, QString>& stylePalette();
// Reads the palette file into stylePalette(); an empty or missing file
// leaves the palette as it was.
void loadPalette();
// The style sheet with every known placeholder filled; empty when no
// style-sheet file has any content.
QString buildStyleSheet();
// The palette lines of a palette file's text, entered into palette.
void parsePalette(const QByteArray& text, QMap<QString, QString>& palette);
// Fills the placeholders of a style-sheet text from palette.
QString fillPlaceholders(QString sheet, const QMap<QString, QString>& palette);

} // namespace ApplicationStyle
