/*
 * Checks that the list of recent colours and its copy in QSettings stay in step. The tests write
 * or read the stored values directly on one side and use ColorHistory on the other. The store
 * outlives the objects, so it is cleared first, and a second history is built or acquired to see
 * what was really written.
 */
#include "ui/color/ColorHistory.h"

#include "app/shell/Preferences.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

void clearHistory()
{
    QSettings().remove(QLatin1String(Preferences::kGroupColorHistory));
}

TEST(ColorHistoryTest, StartsWithDefaultsAndReadsWhatIsStored)
{
    clearHistory();
    {
        QSettings settings;
        settings.beginGroup(QLatin1String(Preferences::kGroupColorHistory));
        // Key 2 is left out and key 1 is unreadable; entry 3 must still come from its own key and
        // not move up into the gap.
        settings.setValue("0", "RGB: 1 2 3 ");
        settings.setValue("1", "garbage");
        settings.setValue("3", "Gray: 128 ");
    }
    ColorHistory history;
    EXPECT_EQ(history.entry(0), VxColor(1, 2, 3));
    EXPECT_EQ(history.entry(1), VxColor()); // unreadable stays the default
    EXPECT_EQ(history.entry(2), VxColor());
    EXPECT_EQ(history.entry(3).toString(), "Gray: 128 ");
    EXPECT_EQ(history.entry(5), VxColor());
}

TEST(ColorHistoryTest, AddPutsInFrontWithoutDuplicateCheckAndDropsTheSeventh)
{
    clearHistory();
    ColorHistory history;
    history.add(VxColor(10, 10, 10));
    history.add(VxColor(10, 10, 10));
    EXPECT_EQ(history.entry(0), VxColor(10, 10, 10));
    EXPECT_EQ(history.entry(1), VxColor(10, 10, 10));
    // The last one added, 6, ends at entry 0 and the first, 1, at entry 5, hence the 6 - i below.
    for (int i = 1; i <= 6; ++i)
        history.add(VxColor(i, 0, 0));
    // Six later choices push both earlier ones out.
    for (int i = 0; i < ColorHistory::kSize; ++i)
        EXPECT_EQ(history.entry(i), VxColor(6 - i, 0, 0)) << i;

    // Written at once: a new history reads the same list back.
    ColorHistory reloaded;
    for (int i = 0; i < ColorHistory::kSize; ++i)
        EXPECT_EQ(reloaded.entry(i), history.entry(i)) << i;
    EXPECT_EQ(QSettings().value("ColorHistory/0").toString(), "RGB: 6 0 0 ");
}

TEST(ColorHistoryTest, SharedInstanceLivesWithItsHoldersAndReloadsAfterwards)
{
    clearHistory();
    // A weak pointer watches the instance without keeping it alive, so it expires once a and b are
    // gone.
    std::weak_ptr<ColorHistory> seen;
    {
        auto a = ColorHistory::acquire();
        auto b = ColorHistory::acquire();
        EXPECT_EQ(a.get(), b.get());
        a->add(VxColor(7, 8, 9));
        seen = a;
    }
    EXPECT_TRUE(seen.expired());
    // Another program instance changed the preferences meanwhile.
    QSettings().setValue("ColorHistory/0", "RGB: 4 5 6 ");
    EXPECT_EQ(ColorHistory::acquire()->entry(0), VxColor(4, 5, 6));
}

} // namespace
