/*
 * Checks how palette text and a sheet with %NAME% placeholders become the style sheet of the
 * application. Palette text is parsed into a map from name to colour, and that map fills the
 * placeholders. The first two tests do this on literal text with a map of their own. The third
 * goes through the shared palette, the AppData search path and real files, so there the palette
 * has to be loaded before a sheet is built. The last one reads the built-in files directly and
 * compares them with a fixed list of selectors and with each other.
 */
#include "app/shell/ApplicationStyle.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A palette line is a colour, one colon and a comma-separated list of names. A byte order mark, a
// carriage return and blank lines do no harm. The first definition of a name wins, so X stays
// #101010 when a later line says #202020. A line without a colon, or with a second one, defines
// nothing. Spaces belong to the name: "X " and "X" are two different names. A line may also end at
// the colon, which gives the colour to the empty name.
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
        // A new map for each case, because a name left over from an earlier case would win over,
        // or hide the lack of, the one under test.
        QMap<QString, QString> palette;
        ApplicationStyle::parsePalette(c.text, palette);
        // For an unknown name value() returns a null QString, which compares equal to "", so the
        // same check serves the cases where nothing is defined.
        EXPECT_EQ(palette.value(QString::fromUtf8(c.name)), QLatin1String(c.colour)) << c.text;
    }
}

// Replacement is plain text work that knows nothing of style sheet syntax, so %BLACK% is filled
// inside a comment too. A placeholder without a palette entry stays as it stands: %black% because
// of its case, %NONE% because no line defines it. The pair %% is a placeholder with the empty
// name, which the third palette line sets to #123456.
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
    // The search path belongs to the whole process. Pointing it at an empty temporary folder keeps
    // override files of the person running the tests out of the result, so the first load must
    // come from the built-in files.
    QDir::setSearchPaths("AppData", {appData.path()});
    // The palette is shared static state, and a load can leave it as it was. Clearing it first
    // makes sure that the size checked below comes from this load alone.
    ApplicationStyle::stylePalette().clear();
    ApplicationStyle::loadPalette();
    EXPECT_EQ(ApplicationStyle::stylePalette().size(), 39) << "38 lines, COLOR0 and BLACK on one";
    EXPECT_EQ(ApplicationStyle::stylePalette().value("TEXTCOLOR"), "#d8d8d8");
    const QString sheet = ApplicationStyle::buildStyleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    // The star also lets the pattern match %%, so a placeholder with an empty name would be
    // noticed as well.
    EXPECT_FALSE(sheet.contains(QRegularExpression("%[A-Z0-9]*%")))
        << "every placeholder of the built-in sheet is known";
    // This is the value of BLUE in the built-in palette, so its presence shows that colours were
    // really put in, not just that the placeholders went away.
    EXPECT_TRUE(sheet.contains("#4778b2"));

    QDir().mkpath(appData.path() + "/styles");
    // Opening with WriteOnly truncates, so a second write under the same name replaces the old
    // content and writing "" leaves an empty file. The QFile closes when the lambda returns, which
    // puts the bytes on disk before the next load reads them. A failed ASSERT_TRUE leaves only the
    // lambda, not the test.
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
    // The size goes from 39 to 1: the override takes the place of the loaded palette and is not
    // merged into it.
    EXPECT_EQ(ApplicationStyle::stylePalette().size(), 1);
    write("gray.txt", "QWidget { color: %BLUE%; }");
    // No reload is needed for the sheet. Each build looks for the override again and fills it from
    // the palette loaded last, here the one with BLUE alone.
    EXPECT_EQ(ApplicationStyle::buildStyleSheet(), "QWidget { color: #ff00ff; }");
    // An empty sheet override wins: no style sheet at all.
    write("gray.txt", "");
    EXPECT_EQ(ApplicationStyle::buildStyleSheet(), "");
    // Deleting the override brings back the built-in sheet.
    QFile::remove(appData.path() + "/styles/gray.txt");
    // The palette override is still in force, so the built-in sheet now shows its BLUE as #ff00ff.
    // Only the sheet went back to the built-in one.
    EXPECT_TRUE(ApplicationStyle::buildStyleSheet().contains("#ff00ff"));
    // A pipe under the override's name is no override: opening it would wait
    // for a writer for good. It is passed over and the built-in sheet holds;
    // a watchdog ends the test as failed rather than let it hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(appData.path() + "/styles/gray.txt").constData(), 0600), 0);
    // Written by the test thread and read by the watchdog, hence atomic. It is declared before the
    // thread so that it outlives it.
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        // 600 rounds of 50 ms give the build about 30 seconds. The short naps let the watchdog
        // notice within about 50 ms that the build came back, so a passing run hardly waits in the
        // join.
        for (int i = 0; i < 600 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            std::fprintf(stderr, "reading a pipe as the style override blocked\n");
            // A thread stuck in open() cannot be unwound from here, so the whole process ends at
            // once, without destructors or exit handlers. The tests after this one do not run in
            // that case.
            std::_Exit(1);
        }
    });
    const QString sheetWithPipe = ApplicationStyle::buildStyleSheet();
    done = true;
    // The flag has to be set before the join, or the join would last until the watchdog gives up
    // and ends the process. Without a join the destructor of a running std::thread would call
    // std::terminate.
    watchdog.join();
    EXPECT_TRUE(sheetWithPipe.contains("#ff00ff"));
    // An empty list removes the prefix, which would otherwise go on pointing at a folder that is
    // deleted with appData. The shared palette is not put back: it still holds BLUE alone, so a
    // later test that needs the built-in colours has to load them itself.
    QDir::setSearchPaths("AppData", {});
}

// Every rule of the built-in sheet, by its selector text: the widgets are
// given object names for these, so a rule that goes missing leaves a widget
// in the platform's light colours.
TEST(ApplicationStyleTest, BuiltInSheetHasEveryRule)
{
    // Each entry is the whole text before an opening brace, with runs of white space reduced to
    // one space. A rule for several selectors is therefore one entry, with its commas and its
    // order as in the sheet. The order of the entries does not matter. Adding, renaming or
    // removing a rule in the sheet needs the same change here.
    const char* const expected[] = {
        "QMainWindow",
        "QDialog",
        "QGraphicsView",
        "QAbstractScrollArea::corner",
        "QHeaderView::section",
        "QDialogButtonBox",
        "QSplitter#batchThumbSplit::handle",
        "TabWidget",
        "TextureSwitchPopup",
        "VxRollUpControl#effectFrame",
        "SliderEditBox:!focus:!hover",
        "#textureSwitchControl",
        "#textureSwitchButton",
        "#notifyDismissCheck",
        "#rightScrollWidget",
        "QWidget",
        "QWidget#Thumbnail, QWidget#PreviewView",
        "QWidget#Thumbnail",
        "QWidget#TabInner",
        "QWidget#bottomLeftWidget",
        "QWidget#bottomRightWidget",
        "QWidget#centralPanelWidget",
        "QWidget#mainToolBar",
        "QWidget#notificationsWidget",
        "QWidget#OKCancelMain",
        "QWidget#leftPaneWidget",
        "QWidget#rightPaneWidget",
        "QWidget#Pane",
        "QWidget#RollUpFrameWidget",
        "QWidget#RollUpFrameStyleDarkerWidget",
        "QScrollBar",
        "QScrollBar:disabled",
        "QScrollBar::handle",
        "QScrollBar::handle:vertical",
        "QScrollBar::handle:horizontal",
        "QScrollBar::handle:vertical:hover",
        "QScrollBar::handle:vertical:disabled",
        "QScrollBar::handle:horizontal:hover",
        "QScrollBar::handle:horizontal:disabled",
        "QScrollBar::add-page, QScrollBar::sub-page",
        "QScrollBar::add-line, QScrollBar::sub-line",
        "QTabWidget",
        "QTabWidget::pane",
        "QTabWidget::tab-bar",
        "QTabWidget#miniTab::pane",
        "QTabWidget#RelfectionMapTab::pane",
        "QTabWidget#parameterPane::pane",
        "QTabBar::tab",
        "QTabBar::tab:selected",
        "QTabBar::tab:disabled",
        "QTabBar::tab:hover",
        "QTabBar#rightSidePane::tab",
        "QTabBar#rightSidePane::tab:selected",
        "QTabBar#rightSidePane::tab:hover",
        "QToolBar",
        "QToolBar#userManageBar",
        "QToolBar::item",
        "QToolBar::separator",
        "QGroupBox",
        "QGroupBox::disabled",
        "QGroupBox::title",
        "QGroupBox::indicator:unchecked",
        "QGroupBox::indicator:checked",
        "QGroupBox::indicator:unchecked:disabled",
        "QGroupBox::indicator:checked:disabled",
        "QFrame#hrLine",
        "QFrame#thumbSplitLine",
        "QFrame#RollUpFrame",
        "QFrame#RollUpFrameStyleDarker",
        "QPushButton",
        "QPushButton:hover",
        "QPushButton:pressed",
        "QPushButton:disabled",
        "QPushButton:checked",
        "QPushButton:checked:hover",
        "QPushButton:default",
        "QPushButton:default:hover",
        "QPushButton:default#NoDefault",
        "QPushButton:default:hover#NoDefault",
        "QPushButton#NoDefault",
        "QPushButton:hover#NoDefault",
        "QPushButton#OKButton",
        "QPushButton#OKButton:hover",
        "QPushButton#OKButton:pressed",
        "QPushButton#OKButton:disabled",
        "QPushButton#ToolButtonCheckbox",
        "QPushButton#ToolButtonCheckbox:checked",
        "QPushButton#notifyButton",
        "QPushButton#mainOKButton",
        // A disabled Save or Apply must not look like one that can be pressed.
        "QPushButton#mainOKButton:disabled",
        "QPushButton#mainCancelButton",
        "QPushButton#filterResetButton",
        "QPushButton#textureBrowse",
        "QPushButton#textureBrowserBtn",
        "QPushButton#textureBrowserBtn:hover",
        "QPushButton#textureBrowserBtn:pressed",
        "QPushButton#textureFlipBtn, QPushButton#dummyBtn",
        "QPushButton#textureFlipBtn:hover",
        "QPushButton#textureFlipBtn:pressed",
        "QPushButton#dummyBtn",
        "QPushButton#dummyBtn:hover",
        "QPushButton#dummyBtn:pressed",
        "QToolButton",
        "QToolButton:hover",
        "QToolButton:hover#toolBtnNoHover",
        "QToolButton:checked",
        "QToolButton::menu-indicator",
        "QToolButton::menu-indicator:disabled",
        "QToolButton#ToolButtonCheckbox",
        "QToolButton#ToolButtonCheckbox:checked",
        "QToolButton#NavigatorZoomButton",
        "QToolButton#NavigatorZoomButton:checked",
        "QToolButton#NavigatorZoomButton:hover",
        "QToolButton#NavigatorZoomDropdown",
        "QToolButton#NavigatorZoomDropdown:hover",
        "QToolButton#NavigatorZoomDropdown::menu-indicator",
        "QToolButton#NavigatorZoomDropdown::menu-indicator:hover",
        "QToolButton#CollapsiblePaneButton",
        "QToolButton#managePresetButton::menu-indicator",
        "QToolButton#managePresetButton::menu-indicator:disabled",
        "QToolButton#LeftTabTool",
        "QToolButton#LeftTabTool:checked",
        "QToolButton#LeftTabTool:hover, QToolButton#LeftTabTool:checked:hover",
        "QToolButton#MiddleTabTool",
        "QToolButton#MiddleTabTool:checked",
        "QToolButton#MiddleTabTool:hover, QToolButton#MiddleTabTool:checked:hover",
        "QToolButton#RightTabTool",
        "QToolButton#RightTabTool:checked",
        "QToolButton#RightTabTool:hover, QToolButton#RightTabTool:checked:hover",
        "QToolButton#OriginalButton",
        "QToolButton#OriginalButton:hover",
        "QToolButton#OriginalButton:pressed",
        "QLabel, QCheckBox, QLineEdit, QRadioButton, QTextEdit, DoubleSpinBox",
        "QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled",
        "QLineEdit:disabled, QTextEdit:disabled, DoubleSpinBox:disabled",
        "QCheckBox:hover, QLineEdit:hover, QRadioButton:hover, QTextEdit:hover",
        "QComboBox:editable:focus, QLineEdit:focus, QTextEdit:focus",
        "QSpinBox, QDoubleSpinBox, QLineEdit, QTextEdit",
        "QLabel#GrainButton",
        "QLabel#SliderLabel",
        "QLabel#textureSwitchIcon",
        "QLabel#textureSwitchName",
        "QLabel#textureSwitchName:hover",
        "QLabel#textureSwitchHandle",
        "QMenu",
        "QMenu::item:selected:!disabled",
        "QMenu::item:disabled",
        "QMenuBar",
        "QMenuBar::item",
        "QMenuBar::item:selected:!disabled",
        "QMenuBar::item:disabled",
        "QCheckBox::indicator",
        "QCheckBox::indicator:unchecked",
        "QCheckBox::indicator:checked",
        "QCheckBox::indicator:unchecked:disabled",
        "QCheckBox::indicator:checked:disabled",
        "QRadioButton::indicator:unchecked",
        "QRadioButton::indicator:checked",
        "DoubleSpinBox",
        "DoubleSpinBox:hover",
        "DoubleSpinBox::up-button, DoubleSpinBox::down-button",
        "QSpinBox::up-button, QSpinBox::down-button",
        "QSpinBox::up-button:hover, QSpinBox::down-button:hover",
        "QSpinBox::up-arrow",
        "QSpinBox::down-arrow",
        "QComboBox",
        "QComboBox:hover",
        "QComboBox:disabled",
        "QComboBox#zoomLevelCombo",
        "QComboBox QListView",
        "QComboBox::drop-down",
        "QComboBox::drop-down:disabled",
        "QComboBox::down-arrow",
        "QComboBox::down-arrow:disabled",
        "QListWidget#MultiThumbWidget",
        "QListWidget#MultiThumbWidget::item",
        "QListWidget#MultiThumbWidget::item:selected",
        "QListWidget#BaseImageSelector",
        "QListWidget#BaseImageSelector::item",
        "QListWidget#BaseImageSelector::item:hover",
        "QListWidget#BaseImageSelector::item:disabled",
        "QListWidget#BaseImageSelector::item:selected",
        "QListWidget#saveOverwriteList",
        "QListWidget#saveOverwriteList::item",
        "QListWidget#saveOverwriteList::item:hover",
        "QListWidget#saveOverwriteList::item:selected",
        "QListWidget#textureSwitchIconList",
        "QListWidget#textureSwitchIconList::item",
        "QListWidget#textureSwitchIconList::item:hover",
        "QListWidget#textureSwitchIconList::item:disabled",
        "QListWidget#textureSwitchIconList::item:selected",
        "QTreeView",
        "QTreeView::item:disabled",
        "QTreeView::item:hover",
        "QTreeView::item:selected",
        "QTreeView::branch:selected",
        "QTreeView::branch:has-children:!has-siblings:closed, QTreeView::branch:closed:has-children:has-siblings",
        "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings",
        "QTreeView::branch:has-children:open:disabled",
        "QTreeView::branch:has-children:closed:disabled",
        "QProgressBar",
        "QProgressBar::chunk",
        "QSlider",
        "QSlider#GridSlider",
        "QSlider::groove::horizontal",
        "QSlider::groove::vertical",
        "QSlider::handle::horizontal",
        "QSlider::handle::horizontal:disabled",
        "QSlider::handle::vertical",
    };
    // Read straight from the resources and not through buildStyleSheet(), so that no override can
    // step in and the placeholders are still there for the palette check below.
    QFile file(QStringLiteral(":styles/gray.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString sheet = QString::fromUtf8(file.readAll());
    // Comments go first, since one in front of a rule would become part of its selector, and a
    // name mentioned only in a comment would count as used. The lazy match ends at the nearest
    // closing mark; a greedy one would swallow the rules between two comments. The option lets a
    // comment span lines.
    sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QStringList selectors;
    // Cutting at the closing braces leaves pieces such as "QMenu { color: %X%; ". What stands
    // before the opening brace is the selector. The white space after the last rule has no opening
    // brace and is skipped.
    for (const QString& rule : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int brace = rule.indexOf(QLatin1Char('{'));
        if (brace >= 0)
            selectors << rule.left(brace).simplified();
    }
    QStringList wanted;
    for (const char* selector : expected)
        wanted << QString::fromLatin1(selector);
    // A count of exactly one catches a rule that is missing (0) as well as one written twice (2).
    for (const QString& selector : wanted)
        EXPECT_EQ(selectors.count(selector), 1) << selector.toStdString();
    // The other direction: a rule in the sheet that the list does not know.
    for (const QString& selector : selectors)
        EXPECT_TRUE(wanted.contains(selector)) << "not a rule of the theme: " << selector.toStdString();
    // Catches an entry listed twice above, which both loops would let pass: its selector still
    // occurs once in the sheet, but wanted is one longer.
    EXPECT_EQ(selectors.size(), wanted.size());

    // Colours come from the palette only (by name, never by value), and every
    // name but the four spare ones fills a placeholder.
    QMap<QString, QString> palette;
    QFile paletteFile(QStringLiteral(":styles/palette.txt"));
    ASSERT_TRUE(paletteFile.open(QIODevice::ReadOnly));
    ApplicationStyle::parsePalette(paletteFile.readAll(), palette);
    for (const QString& name : palette.keys()) {
        // The check works both ways. A name outside this list has to be used in the sheet, and a
        // spare one must not be, so giving a spare name a use means taking it off the list.
        const bool spare = QStringList{"COLOR0", "COLOR16", "FEEDBACK1", "FEEDBACK2"}.contains(name);
        EXPECT_EQ(sheet.contains(QLatin1Char('%') + name + QLatin1Char('%')), !spare) << name.toStdString();
    }
    // Each image the sheet names exists in the resources.
    QRegularExpressionMatchIterator url = QRegularExpression(QStringLiteral("url\\((:[^)]*)\\)")).globalMatch(sheet);
    // Counted so that the loop cannot pass by finding nothing, for instance if the sheet came to
    // write its addresses in a form the pattern does not match.
    int images = 0;
    while (url.hasNext()) {
        // The captured part keeps its leading colon, which makes it a resource path that
        // QFile::exists() can look up directly.
        const QString path = url.next().captured(1);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        ++images;
    }
    EXPECT_GT(images, 0);
}

} // namespace
