#include "app/shell/ApplicationStyle.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationStyleTest, PaletteLines)
{
    const struct
    {
        const char* text;
        const char* name;
        const char* colour; // "" when the name stays undefined
    } cases[] = {
        {"\xEF\xBB\xBF#000000:COLOR0,BLACK\n", "COLOR0", "#000000"},
        {"#000000:COLOR0,BLACK\r\n", "BLACK", "#000000"},
        {"#101010:X\n#202020:X\n", "X", "#101010"},
        {"#101010:X,X\n", "X", "#101010"},
        {"#123456:A:B\n", "A", ""},
        {"#123456\n", "#123456", ""},
        {"#123456:X \n", "X", ""},
        {"#123456:X \n", "X ", "#123456"},
        {"#123456:\n", "", "#123456"},
        {"\n\n#abcdef:Y\n", "Y", "#abcdef"},
    };
    for (const auto& c : cases) {
        QMap<QString, QString> palette;
        ApplicationStyle::parsePalette(c.text, palette);
        EXPECT_EQ(palette.value(QString::fromUtf8(c.name)), QLatin1String(c.colour)) << c.text;
    }
}

TEST(ApplicationStyleTest, PlaceholdersAreFilledCaseSensitively)
{
    QMap<QString, QString> palette;
    ApplicationStyle::parsePalette("#4778b2:BLUE\n#000000:BLACK\n#123456:\n", palette);
    EXPECT_EQ(ApplicationStyle::fillPlaceholders(
                  "a { color: %BLUE%; } /* %BLACK% */ b { c: %black%; d: %%; e: %NONE%; }", palette),
              "a { color: #4778b2; } /* #000000 */ b { c: %black%; d: #123456; e: %NONE%; }");
}

// The built-in files, with and without the override files of AppData.
TEST(ApplicationStyleTest, BuiltInStyleAndOverrides)
{
    QTemporaryDir appData;
    QDir::setSearchPaths("AppData", {appData.path()});
    ApplicationStyle::stylePalette().clear();
    ApplicationStyle::loadPalette();
    EXPECT_EQ(ApplicationStyle::stylePalette().size(), 39) << "38 lines, COLOR0 and BLACK on one";
    EXPECT_EQ(ApplicationStyle::stylePalette().value("TEXTCOLOR"), "#d8d8d8");
    const QString sheet = ApplicationStyle::buildStyleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_FALSE(sheet.contains(QRegularExpression("%[A-Z0-9]*%")))
        << "every placeholder of the built-in sheet is known";
    EXPECT_TRUE(sheet.contains("#4778b2"));

    QDir().mkpath(appData.path() + "/styles");
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(appData.path() + "/styles/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // An empty palette override keeps the palette; a new one replaces it.
    write("palette.txt", "");
    ApplicationStyle::loadPalette();
    EXPECT_EQ(ApplicationStyle::stylePalette().value("BLUE"), "#4778b2");
    write("palette.txt", "#ff00ff:BLUE\n");
    ApplicationStyle::loadPalette();
    EXPECT_EQ(ApplicationStyle::stylePalette().size(), 1);
    write("gray.txt", "QWidget { color: %BLUE%; }");
    EXPECT_EQ(ApplicationStyle::buildStyleSheet(), "QWidget { color: #ff00ff; }");
    // An empty sheet override wins: no style sheet at all.
    write("gray.txt", "");
    EXPECT_EQ(ApplicationStyle::buildStyleSheet(), "");
    // Deleting the override brings back the built-in sheet.
    QFile::remove(appData.path() + "/styles/gray.txt");
    EXPECT_TRUE(ApplicationStyle::buildStyleSheet().contains("#ff00ff"));
    QDir::setSearchPaths("AppData", {});
}

} // namespace
