/*
 * Tests the texture chooser without the panel around it: a TextureSwitchControl slot and the popup
 * it owns. Textures are written to the folders first, the slot is built on them, and the popup's
 * handlers are then called directly or sent events. Results are read from signal spies, the item
 * lists, the usage counters and the files on disk. The later tests check how names are fitted into
 * little room, wrapped under the thumbnails and shortened in the slot's caption.
 */
#include "TextureTestSupport.h"

#include "app/shell/UsageCounters.h"
#include "params/ParameterKeys.h"
#include "tests/support/WaitUntil.h"
#include "ui/textures/TextureSwitchControl.h"
#include "ui/textures/TextureSwitchPopup.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks items up by tooltip, which holds the full name, while the item's text may contain a line
// break or an ellipsis. Some callers dereference the result at once, so the name they ask for has
// to be in the list. The unnamed namespace keeps the helper local to this file.
QListWidgetItem* itemNamed(QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->toolTip() == name)
            return list->item(i);
    }
    return nullptr;
}

// Four factory borders: two in "Grunge", one in "Plain" and one without a category. Tests count on
// these numbers. Declare it before the slot, so that the files are there when the slot is built
// and outlive it.
struct BorderLibrary
{
    BorderLibrary()
    {
        writeTexture(folders.factory, QStringLiteral("g1"), kKeyBorderLayer, QStringLiteral("Grunge 1"),
                     QStringLiteral("Grunge"));
        writeTexture(folders.factory, QStringLiteral("g2"), kKeyBorderLayer, QStringLiteral("Grunge 2"),
                     QStringLiteral("Grunge"));
        writeTexture(folders.factory, QStringLiteral("p1"), kKeyBorderLayer, QStringLiteral("Plain 1"),
                     QStringLiteral("Plain"));
        // Written last, and with a file name that sorts after g1, yet its name comes first in the
        // alphabet. That the slot starts with it shows that neither the order of writing nor the
        // file name decides.
        writeTexture(folders.factory, QStringLiteral("n1"), kKeyBorderLayer, QStringLiteral("A nameless"), QString());
    }
    TextureFolders folders;
};

} // namespace

TEST(TextureChooser, ConstructionShowsTheFirstTextureAndListsCategories)
{
    BorderLibrary library;
    TextureSwitchControl slot(kKeyBorderLayer, QStringLiteral("Choose a border"), QStringLiteral("Border"));
    ASSERT_TRUE(slot.shownTexture());
    EXPECT_EQ(slot.shownTexture()->name(), QStringLiteral("A nameless"));
    EXPECT_EQ(slot.captionLabel()->text(), QStringLiteral("A nameless"));

    TextureSwitchPopup* popup = slot.popup();
    // A spy records signals sent after it is made, so it has to exist before DoSetup() announces
    // the categories.
    QSignalSpy categories(popup, &TextureSwitchPopup::categoriesUpdated);
    popup->DoSetup();
    ASSERT_EQ(categories.count(), 1);
    // The texture without a category adds no empty entry. "All" is a row of the list widget and
    // not one of the announced categories.
    EXPECT_EQ(categories.at(0).at(0).toStringList(), (QStringList{QStringLiteral("Grunge"), QStringLiteral("Plain")}));
    EXPECT_EQ(popup->iconList()->count(), 4);
    EXPECT_EQ(popup->categoryList()->item(0)->text(), QStringLiteral("All"));

    // Filtering hides items without removing them: the list still holds 4, of which 2 stay
    // visible.
    popup->FilterByCategory(QStringLiteral("Grunge"));
    int shown = 0;
    for (int i = 0; i < popup->iconList()->count(); ++i)
        shown += popup->iconList()->item(i)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 2);
    // A texture without category leaves the filter as it is.
    popup->setCurrentTexture(slot.popup()->findTextureByFileName(QStringLiteral("n1_rgb.jpg")));
    EXPECT_TRUE(itemNamed(popup->iconList(), QStringLiteral("Plain 1"))->isHidden());
    // A texture with a category moves the filter along: p1 takes it from "Grunge" to "Plain", so
    // the two groups swap visibility.
    popup->setCurrentTexture(slot.popup()->findTextureByFileName(QStringLiteral("p1_rgb.jpg")));
    EXPECT_FALSE(itemNamed(popup->iconList(), QStringLiteral("Plain 1"))->isHidden());
    EXPECT_TRUE(itemNamed(popup->iconList(), QStringLiteral("Grunge 1"))->isHidden());
}

// With nothing in the folders the slot has no texture to show and its caption stays empty. The
// category list still has one row, and a random pick reports failure.
TEST(TextureChooser, ALayerTypeWithoutTexturesAnnouncesNothing)
{
    TextureFolders folders;
    TextureSwitchControl slot(kKeyLightLeakLayer, QStringLiteral("Choose"), QStringLiteral("LightLeak"));
    EXPECT_FALSE(slot.shownTexture());
    EXPECT_TRUE(slot.captionLabel()->text().isEmpty());
    slot.popup()->DoSetup();
    EXPECT_EQ(slot.popup()->iconList()->count(), 0);
    EXPECT_EQ(slot.popup()->categoryList()->count(), 1);
    EXPECT_EQ(slot.popup()->categoryList()->width(), 50);
    EXPECT_FALSE(slot.popup()->pickRandomSimilar());
}

// Covers three visits: hovering and closing, pressing again too early, and choosing with a click.
// TextureSelected carries the layer text as its second argument and, as its third, whether this is
// a choice that wants an undo step (true) or a preview (false).
TEST(TextureChooser, HoverPreviewsAndACloseWithoutChoiceRestores)
{
    BorderLibrary library;
    TextureSwitchControl slot(kKeyBorderLayer, QStringLiteral("Choose"), QStringLiteral("Border"));
    slot.resize(130, 140);
    QSignalSpy selected(&slot, &TextureSwitchControl::TextureSelected);
    QSignalSpy saved(&slot, &TextureSwitchControl::saveCurrentState);
    QSignalSpy restored(&slot, &TextureSwitchControl::restoreConfig);
    QTest::qWait(320); // the chooser does not open within 300 ms of being made
    slot.OnChangeTextureClicked();
    TextureSwitchPopup* popup = slot.popup();
    ASSERT_TRUE(popup->isShownFlag());
    // The state is saved once on opening, before any preview has gone out. A close without choice
    // answers it with one restoreConfig for the same layer key.
    EXPECT_EQ(saved.count(), 1);
    popup->OnListItemEntered(itemNamed(popup->iconList(), QStringLiteral("Grunge 1")));
    popup->OnListItemEntered(itemNamed(popup->iconList(), QStringLiteral("Plain 1")));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_FALSE(selected.at(0).at(2).toBool());
    EXPECT_EQ(layerField(selected.at(1).at(1).toString(), 0), QStringLiteral("p1_rgb.jpg"));
    popup->close();
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(restored.at(0).at(0).toInt(), kKeyBorderLayer);

    // Pressed again at once (the press that closed it): nothing opens.
    slot.OnChangeTextureClicked();
    EXPECT_FALSE(popup->isShownFlag());
    QTest::qWait(320);
    slot.OnChangeTextureClicked();
    EXPECT_TRUE(popup->isShownFlag());

    // A click chooses with an undo step; hovering during the fade-out
    // previews nothing and no restore follows.
    selected.clear();
    restored.clear();
    popup->OnItemClicked(itemNamed(popup->iconList(), QStringLiteral("Grunge 2")));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_TRUE(selected.at(0).at(2).toBool());
    popup->OnListItemEntered(itemNamed(popup->iconList(), QStringLiteral("Grunge 1")));
    EXPECT_EQ(selected.count(), 1);
    // The restore count is checked after the popup has gone, since a check right after the click
    // could pass before closing has run its course.
    waitUntil([&] { return !popup->isVisible(); }); // the 150 ms fade-out
    EXPECT_EQ(restored.count(), 0);
}

TEST(TextureChooser, RandomSimilarStaysInTheCategory)
{
    BorderLibrary library;
    TextureSwitchControl slot(kKeyBorderLayer, QStringLiteral("Choose"), QStringLiteral("Border"));
    TextureSwitchPopup* popup = slot.popup();
    // The slot already shows its first texture, but that does not count as a selection, so there
    // is no category to pick from.
    EXPECT_FALSE(popup->pickRandomSimilar()) << "nothing selected";
    ASSERT_TRUE(slot.selectTextureByPath(QStringLiteral("g1_rgb.jpg")));
    for (int i = 0; i < 10; ++i) {
        // The pick leaves out the current texture and does not itself become current, so starting
        // from Grunge 1 all ten picks are Grunge 2. If a pick moved the selection, the second
        // would be Grunge 1. If the current texture could come up too, ten even draws from two
        // would hide it with a chance of 1 in 1024.
        const TextureDefPtr pick = slot.randomSimilarTexture();
        ASSERT_TRUE(pick);
        EXPECT_EQ(pick->name(), QStringLiteral("Grunge 2"));
    }
    ASSERT_TRUE(slot.selectTextureByPath(QStringLiteral("p1_rgb.jpg")));
    EXPECT_FALSE(slot.randomSimilarTexture()) << "alone in its category";
}

// placement() is static and gets the area, the popup size and the slot's corners as arguments, so
// no window is needed and the real screen does not matter. It tries below, above and beside the
// slot in turn; a 900 x 700 popup fits nowhere and lands at 999 - 900 = 99 and 799 - 700 = 99.
TEST(TextureChooser, PlacementKeepsThePopupOnTheScreen)
{
    // A 1000 x 800 area (right 999, bottom 799), a 300 x 200 popup and a
    // 120 x 120 slot.
    const QRect a(0, 0, 1000, 800);
    const QSize s(300, 200);
    // Worked for the slot at (860, 100), which ends at (979, 219): left-aligned, the popup would
    // reach 860 + 300 = 1160, past 999, so x becomes 979 - 300 = 679, and y is 219. With the slot
    // at y 660 the bottom is 779; 779 + 200 = 979 passes 799, so the popup goes above, at 660 -
    // 200 = 460.
    const struct
    {
        // Also picks the popup's size: the loop gives a text that starts with "no room" a height
        // of 500 instead of 200, so rewording a case can change what it tests.
        const char* what;
        QPoint topLeft;
        QPoint expected;
    } cases[] = {
        {"room below: left-aligned under the slot", {100, 100}, {100, 219}},
        {"at the right edge: right-aligned", {860, 100}, {679, 219}},
        {"at the bottom: above the slot", {100, 660}, {100, 460}},
        {"bottom right: above and right-aligned", {860, 660}, {679, 460}},
        // 500 high: neither below nor above fits, so beside it, top-aligned.
        {"no room above or below: beside, to the right", {100, 250}, {219, 250}},
        {"no room above or below at the right: beside, to the left", {860, 250}, {560, 250}},
    };
    for (const auto& c : cases) {
        // Corners are inclusive, as in QRect, so a slot 120 wide ends 119 after its start. The
        // popup's top edge therefore shares the slot's last row: 100 + 119 = 219.
        const QPoint bottomRight = c.topLeft + QPoint(119, 119);
        // At 500 high and a slot from y 250 to 369, below would need 369 + 500 = 869 and above 250
        // - 500, which is negative. The popup goes beside the slot: x 219 on the right, or 860 -
        // 300 = 560 where the right side has no room.
        const QSize size = QString::fromLatin1(c.what).startsWith(QLatin1String("no room")) ? QSize(300, 500) : s;
        EXPECT_EQ(TextureSwitchPopup::placement(a, size, c.topLeft, bottomRight), c.expected) << c.what;
    }
    // Too big for either try: into the bottom-right corner.
    EXPECT_EQ(TextureSwitchPopup::placement(a, QSize(900, 700), QPoint(400, 300), QPoint(519, 419)), QPoint(99, 99));
}

TEST(TextureChooser, DeleteAsksAndCountsAndCancelKeepsEverything)
{
    BorderLibrary library;
    writeTexture(library.folders.user, QStringLiteral("mine_a"), kKeyBorderLayer, QStringLiteral("Mine"),
                 QStringLiteral("Mine"), QStringLiteral(".png"));
    TextureSwitchControl slot(kKeyBorderLayer, QStringLiteral("Choose"), QStringLiteral("Border"));
    TextureSwitchPopup* popup = slot.popup();
    popup->DoSetup();
    // Held through the deletion, so the paths of the removed files can still be asked for
    // afterwards.
    const TextureDefPtr mine = popup->findTextureByFileName(QStringLiteral("mine_a.png"));
    ASSERT_TRUE(mine);
    ASSERT_TRUE(mine->isUser());
    // onDeleteTexture() acts on this context texture. It is set once and still holds after the
    // refused attempt, so the second call needs no new one.
    popup->setContextTexture(mine);

    QStringList asked;
    popup->confirmDelete = [&asked](const QString& name) {
        asked << name;
        return false;
    };
    popup->onDeleteTexture();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Mine")});
    EXPECT_TRUE(QFileInfo::exists(mine->imageFile()));

    const int before = uiUsageCounts().value(QStringLiteral("TextureDeleted-Border"));
    popup->confirmDelete = [](const QString&) { return true; };
    QSignalSpy selected(popup, &TextureSwitchPopup::TextureSelected);
    popup->onDeleteTexture();
    // All three files of the texture have to go; the count below then shows the four factory
    // textures still listed.
    EXPECT_FALSE(QFileInfo::exists(mine->imageFile()));
    EXPECT_FALSE(QFileInfo::exists(mine->thumbnailFile()));
    EXPECT_FALSE(QFileInfo::exists(mine->descriptorFile()));
    EXPECT_FALSE(popup->findTextureByFileName(QStringLiteral("mine_a.png")));
    EXPECT_EQ(popup->iconList()->count(), 4);
    EXPECT_EQ(uiUsageCounts().value(QStringLiteral("TextureDeleted-Border")), before + 1);
    EXPECT_EQ(selected.count(), 0) << "a rescan announces no texture";
    EXPECT_EQ(mine->name(), QStringLiteral("Mine")) << "a held record outlives its rescan";
}

TEST(TextureChooser, OnlyUserTexturesOfferEditAndDelete)
{
    BorderLibrary library;
    writeTexture(library.folders.user, QStringLiteral("mine_b"), kKeyBorderLayer, QStringLiteral("Mine"),
                 QStringLiteral("Mine"), QStringLiteral(".png"));
    TextureSwitchControl slot(kKeyBorderLayer, QStringLiteral("Choose"), QStringLiteral("Border"));
    TextureSwitchPopup* popup = slot.popup();
    QTest::qWait(320);
    slot.OnChangeTextureClicked();
    QListWidget* list = popup->iconList();
    // Carries out any pending layout now, so that visualItemRect() gives real positions for the
    // clicks.
    list->doItemsLayout();
    // The event goes to the viewport, where an item view receives its context menu events and
    // whose coordinates visualItemRect() uses. sendEvent() delivers at once, so the handler has
    // run when the lambda returns.
    auto rightClick = [list](const QString& name) {
        const QPoint local = list->visualItemRect(itemNamed(list, name)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, list->viewport()->mapToGlobal(local));
        QApplication::sendEvent(list->viewport(), &event);
    };
    QStringList offered;
    // Records and closes the menu a right click opens; it keeps looking
    // until one does.
    auto readMenu = [&offered] {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, &offered] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                timer->stop();
                // The timer is still emitting timeout here, so its deletion is put off until
                // control is back in an event loop.
                timer->deleteLater();
                for (QAction* action : menu->actions())
                    offered << action->text();
                menu->close();
            }
        });
        timer->start();
        return QPointer<QTimer>(timer);
    };
    readMenu();
    rightClick(QStringLiteral("Mine"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Edit"), QStringLiteral("Delete")}));
    offered.clear();
    const QPointer<QTimer> watching = readMenu();
    rightClick(QStringLiteral("Grunge 1"));
    // Gives the 5 ms timer about ten chances to find a menu before the list is checked.
    QTest::qWait(50);
    EXPECT_TRUE(offered.isEmpty()) << "a factory texture offers no menu";
    // Without a menu this timer is still running and refers to the local list, so it has to go
    // before the test returns. Had it deleted itself, the QPointer would be null and delete would
    // do nothing.
    delete watching.data();
}

namespace {

// A family of borders whose names agree in everything but their number, as
// the factory's film frames do, and a short one.
struct FrameFamily
{
    // Writes 12 + 3 + 1 = 16 borders in one category. The file number is the index in names: t0 is
    // "35mm Film Frame 1", t11 is "35mm Film Frame 12" and t15 is "Plain". The slot test looks
    // files up by these numbers, so a name inserted earlier would shift them.
    FrameFamily()
    {
        for (int i = 1; i <= 12; ++i)
            names << QStringLiteral("35mm Film Frame %1").arg(i);
        for (int i = 1; i <= 3; ++i)
            names << QStringLiteral("Grunge Frame %1").arg(i);
        names << QStringLiteral("Plain");
        for (int i = 0; i < names.size(); ++i)
            writeTexture(folders.factory, QStringLiteral("t%1").arg(i), kKeyBorderLayer, names[i],
                         QStringLiteral("Film"));
    }
    TextureFolders folders;
    QStringList names;
};

} // namespace

// The names under the thumbnails tell the items apart: each text differs,
// each of its lines fits under the picture, the number at the end stays in
// sight, and the tooltip holds the whole name.
TEST(TextureChooser, ThumbnailNamesOfOneFamilyStayDistinctAndWhole)
{
    FrameFamily family;
    TextureSwitchControl slot(kKeyBorderLayer, QStringLiteral("Choose a border"), QStringLiteral("Border"));
    TextureSwitchPopup* popup = slot.popup();
    popup->DoSetup();
    QListWidget* list = popup->iconList();
    ASSERT_EQ(list->count(), family.names.size());
    const QFontMetrics metrics = list->fontMetrics();
    // Equal texts collapse in a set, so two thumbnails that read alike leave it smaller than the
    // 16 names.
    QSet<QString> texts;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const QString name = item->toolTip();
        EXPECT_TRUE(family.names.contains(name)) << name.toStdString();
        const QString text = item->text();
        texts.insert(text);
        const QStringList lines = text.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2) << text.toStdString();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 100) << text.toStdString();
        // The last word of the name: "12" for "35mm Film Frame 12", and the whole name for
        // "Plain".
        const QString number = name.section(QLatin1Char(' '), -1);
        EXPECT_TRUE(text.endsWith(number)) << text.toStdString() << " for " << name.toStdString();
        // A name two lines hold is shown whole.
        if (!text.contains(QChar(0x2026))) {
            // A line break takes the place of the space it falls on, so joining the lines with
            // spaces has to give the name back.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), name);
        }
        // The cell is tall enough for the lines and wide enough for the widest.
        const QRect box = metrics.boundingRect(QRect(0, 0, 100, 1000), Qt::AlignHCenter, text);
        // gridSize() is one size for the whole list, so the tallest text decides: its height plus
        // 100 for the picture.
        EXPECT_GE(list->gridSize().height(), box.height() + 100) << text.toStdString();
    }
    EXPECT_EQ(texts.size(), family.names.size()) << "two thumbnails read alike";
}

// The slot under the panel shows the chosen name in one short line: a long
// one loses its middle, keeps its number, and shows whole in the tooltip.
TEST(TextureChooser, TheSlotShowsALongNameWithItsEndAndWholeInTheTooltip)
{
    FrameFamily family;
    TextureSwitchControl slot(kKeyBorderLayer, QStringLiteral("Choose a border"), QStringLiteral("Border"));
    TextureSwitchPopup* popup = slot.popup();
    popup->DoSetup();
    // The cases share one slot and run in this order. "Plain" follows two long names, so its empty
    // tooltip also shows that the tooltip set for the name before it was taken away.
    const struct
    {
        const char* file;
        const char* name;
        bool shortened;
    } cases[] = {{"t11_rgb.jpg", "35mm Film Frame 12", true},
                 {"t0_rgb.jpg", "35mm Film Frame 1", true},
                 {"t15_rgb.jpg", "Plain", false}};
    for (const auto& c : cases) {
        const TextureDefPtr def = popup->findTextureByFileName(QLatin1String(c.file));
        ASSERT_TRUE(def) << c.file;
        // Passing false asks for no undo step, as a hover does; the caption has to change all the
        // same.
        slot.OnTextureSelected(def, false);
        const QString name = QLatin1String(c.name);
        const QString caption = slot.captionLabel()->text();
        // Measured with the label's own font against its own width, so the limit follows both.
        EXPECT_LE(slot.captionLabel()->fontMetrics().horizontalAdvance(caption), slot.captionLabel()->width())
            << caption.toStdString();
        if (c.shortened) {
            EXPECT_NE(caption, name);
            EXPECT_TRUE(caption.endsWith(name.section(QLatin1Char(' '), -1))) << caption.toStdString();
            EXPECT_TRUE(caption.startsWith(QStringLiteral("35"))) << caption.toStdString();
            EXPECT_EQ(slot.captionLabel()->toolTip(), name);
        } else {
            EXPECT_EQ(caption, name);
            // The slot's own hint stays in charge.
            EXPECT_TRUE(slot.captionLabel()->toolTip().isEmpty());
        }
    }
}

// Breaking a name into lines: lines end between words, no line is wider than
// asked, and only what the lines cannot hold is cut, from the middle.
TEST(TextureChooser, WrappedNamesBreakBetweenWordsAndCutOnlyTheMiddleOfTheLastLine)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics m(font);
    const struct
    {
        const char* name;
        int lines;
        bool whole; // the lines hold every word
    } cases[] = {{"Plain", 2, true},
                 {"35mm Film Frame 12", 2, true},
                 {"35mm Film Frame 12", 1, false},
                 {"A very long name of a texture that no two lines could ever hold 7", 2, false},
                 {"Supercalifragilisticexpialidociousframe 3", 2, false},
                 {"Film Supercalifragilisticexpialidociousframe", 2, false},
                 // A Japanese name breaks between its characters.
                 {"フィルム枠の質感 12", 2, true}};
    // Derived from the same metrics the wrapping uses, so the cases do not depend on the
    // platform's font. It holds "35mm Film" but not "35mm Film Frame", so "35mm Film Frame 12"
    // becomes "35mm Film" and "Frame 12" on two lines, and has to be cut on one.
    const int width = m.horizontalAdvance(QStringLiteral("35mm Film Fr"));
    for (const auto& c : cases) {
        TextureDef def{QString(), QString(), QString()};
        def.markDescriptorLoaded();
        // Read as UTF-8 for the Japanese name; as Latin-1, each of its bytes would become a
        // character of its own.
        const QString name = QString::fromUtf8(c.name);
        def.setName(name);
        const QString text = def.wrappedName(m, width, c.lines);
        const QStringList lines = text.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), c.lines) << c.name;
        for (const QString& line : lines)
            EXPECT_LE(m.horizontalAdvance(line), width) << c.name << ": " << line.toStdString();
        // The ellipsis has to appear exactly when the lines cannot hold the name, so a needless
        // cut fails as well as words dropped without a mark.
        EXPECT_EQ(text.contains(QChar(0x2026)), !c.whole) << c.name << ": " << text.toStdString();
        if (c.whole) {
            // Spaces are removed on both sides before comparing: a break between words swallows a
            // space while one between Japanese characters does not, so no single way of joining
            // the lines would restore both.
            EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(name).remove(QLatin1Char(' '))) << c.name;
        }
        // The start and the end of the name survive, whatever is cut.
        EXPECT_TRUE(text.startsWith(name.left(2))) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.endsWith(name.right(1))) << c.name << ": " << text.toStdString();
    }
}
