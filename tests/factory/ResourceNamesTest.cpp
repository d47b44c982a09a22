#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

// Qt logs nothing for a pixmap that is missing, so every resource name the
// program's sources use is checked here. The scan reads the source tree, so
// names that later code adds are checked too.
TEST(Resources, EveryNameTheSourcesUseExists)
{
    const QRegularExpression literal(QStringLiteral("\"(:/?[A-Za-z][^\"\\s]*)\""));
    QStringList exact, prefixes;
    for (const char* folder : {"base", "params", "render", "imageio", "library", "ipc", "app", "ui", "plugins"}) {
        QDirIterator it(QStringLiteral(LUMETRA_SOURCE_DIR "/") + folder, {"*.cpp", "*.h", "*.txt", "*.qss"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                // A name that ends in "_" or "/" is completed at run time.
                (name.endsWith('_') || name.endsWith('/') ? prefixes : exact) << name;
            }
        }
    }
    for (const QString& name : exact)
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    for (const QString& prefix : prefixes) {
        const QString folder = prefix.left(prefix.lastIndexOf('/') + 1);
        const QString start = prefix.mid(folder.size());
        QDirIterator it(folder.isEmpty() ? QStringLiteral(":/") : folder);
        bool found = false;
        while (it.hasNext() && !found)
            found = it.next().section('/', -1).startsWith(start);
        EXPECT_TRUE(found) << prefix.toStdString();
    }
}

// The names the windows are built around, with the sizes they are drawn at.
TEST(Resources, NamedImagesAndPagesArePresent)
{
    const struct
    {
        const char* name;
        QSize size; // empty: any size
    } cases[] = {{":/error_corrupt", {128, 128}},
                 {":/icons/app_16.png", {16, 16}},
                 {":/icons/app_128.png", {128, 128}},
                 {":/icons/D-Arrow-Side-Passive", {11, 7}},
                 {":/icons/D-Arrow-Side-Hover", {11, 7}},
                 {":/icons/U-Arrow-Side-Passive", {11, 7}},
                 {":/icons/L-Arrow-Side-Hover", {7, 11}},
                 {":/icons/R-Arrow-Side-Passive", {7, 11}},
                 {":/icons/favorite-small", {}},
                 {":/decoration", {}},
                 {":/About.png", {}},
                 {":/styles/gray/menu-open.png", {}},
                 {":/cursors/pan_16_cursor.png", {16, 16}},
                 {":/icons/split_none_24_normal.png", {24, 24}}};
    for (const auto& c : cases) {
        const QImage image(QString::fromLatin1(c.name));
        ASSERT_FALSE(image.isNull()) << c.name;
        if (!c.size.isEmpty())
            EXPECT_EQ(image.size(), c.size) << c.name;
    }
    // The down arrow's point: one pixel on the centre column of its last
    // row, the full width at the top of the triangle.
    const QImage down = QImage(QStringLiteral(":/icons/D-Arrow-Side-Passive")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(down.pixel(5, 6)), 255);
    EXPECT_EQ(qAlpha(down.pixel(4, 6)), 0);
    EXPECT_EQ(qAlpha(down.pixel(0, 1)), 255);
    EXPECT_EQ(qAlpha(down.pixel(10, 1)), 255);
    const QImage right = QImage(QStringLiteral(":/icons/R-Arrow-Side-Hover")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(right.pixel(6, 5)), 255);
    EXPECT_EQ(qAlpha(right.pixel(6, 4)), 0);
    // The Japanese consent page starts with a byte-order mark, the English one does not.
    for (const auto& [name, bom] : {std::pair<const char*, bool>{":/analyticsDisclaimer_ja-jp.htm", true},
                                    {":/analyticsDisclaimer_en-us.htm", false}}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(f.read(3) == "\xEF\xBB\xBF", bom) << name;
    }
    QFile page(":/analyticsDisclaimer_en-us.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(text.contains("<title>Product Improvement Program</title>"));
    EXPECT_TRUE(text.contains("Would you like to participate in our Product Improvement Program?"));
}

// Every placeholder of the style sheet has a colour in the palette.
TEST(Resources, StyleSheetUsesOnlyPaletteNames)
{
    QFile palette(":styles/palette.txt"), sheet(":styles/gray.txt");
    ASSERT_TRUE(palette.open(QIODevice::ReadOnly | QIODevice::Text));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray paletteBytes = palette.readAll();
    ASSERT_TRUE(paletteBytes.startsWith("\xEF\xBB\xBF"));
    QSet<QString> names;
    for (const QString& line : QString::fromUtf8(paletteBytes.mid(3)).split('\n', Qt::SkipEmptyParts))
        for (const QString& n : line.section(':', 1).split(','))
            names.insert(n);
    EXPECT_EQ(names.size(), 39);
    const QString css = QString::fromUtf8(sheet.readAll());
    const QRegularExpression placeholder(QStringLiteral("%([A-Z0-9]+)%"));
    int used = 0;
    for (auto m = placeholder.globalMatch(css); m.hasNext(); ++used) {
        const QString n = m.next().captured(1);
        EXPECT_TRUE(names.contains(n)) << n.toStdString();
    }
    EXPECT_GT(used, 50);
    const QRegularExpression image(QStringLiteral("url\\((:/[^)]+)\\)"));
    for (auto m = image.globalMatch(css); m.hasNext();) {
        const QString n = m.next().captured(1);
        EXPECT_TRUE(QFile::exists(n)) << n.toStdString();
    }
}
