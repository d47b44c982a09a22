/*
 * Sends arrow keys straight to a scene with three small categories and checks which setting
 * becomes current. The fixture lays the grid out before it adds the settings, and press() then
 * delivers one synthetic key event and can report whether it was accepted. The tests read the
 * result from the scene's current key, from signal spies and from the usage counters. Those
 * counters live outside the scene, so a test that counts clears them first.
 */
#include "BrowserTestSupport.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include "library/presets/UsageCounters.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"

namespace {

// Three columns: A holds rows [a0 a1 a2] [a3 a4 a5] [a6], B the single b0,
// C rows [c0 c1 c2] [c3].
class NavigationTest : public SceneTest
{
protected:
    NavigationTest()
    {
        layOut(3);
        for (int i = 0; i < 7; ++i)
            add(QStringLiteral("a%1").arg(i), "A", QStringLiteral("A%1").arg(i));
        add("b0", "B", "B0");
        for (int i = 0; i < 4; ++i)
            add(QStringLiteral("c%1").arg(i), "C", QStringLiteral("C%1").arg(i));
    }

    void press(Qt::Key key, bool repeat = false, bool* accepted = nullptr)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        // A new QKeyEvent starts out accepted, so without this reset a key the scene ignores could
        // look handled.
        event.setAccepted(false);
        QCoreApplication::sendEvent(scene.get(), &event);
        if (accepted)
            *accepted = event.isAccepted();
    }
};

} // namespace

TEST_F(NavigationTest, MovesTable)
{
    struct Case
    {
        const char* start;
        QList<Qt::Key> moves;
        QStringList expected;
    };
    // Right and Left follow the order of the settings and wrap at both ends. Down and Up keep the
    // column: from a1 Down gives a4, passes over the row [a6], which has no middle place, takes b0
    // as all that B offers, and is back in the middle column at c1.
    const Case cases[] = {
        {"", {Qt::Key_Right}, {"a0"}},
        {"", {Qt::Key_Left}, {"c3"}},
        {"", {Qt::Key_Down}, {"a0"}},
        {"", {Qt::Key_Up}, {"c3"}},
        {"c3", {Qt::Key_Right}, {"a0"}},
        {"a0", {Qt::Key_Left}, {"c3"}},
        {"a2", {Qt::Key_Right, Qt::Key_Right}, {"a3", "a4"}},
        {"a1", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, {"a4", "b0", "c1"}},
        {"c1", {Qt::Key_Up, Qt::Key_Up}, {"b0", "a4"}},
        {"a3", {Qt::Key_Down, Qt::Key_Down}, {"a6", "b0"}},
        {"a5", {Qt::Key_Down}, {"b0"}},
        {"c3", {Qt::Key_Down}, {"a0"}},
        {"a0", {Qt::Key_Up}, {"c3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        scene->clearSelection();
        // The cases share one scene, so a column kept from an earlier case's Up or Down must not
        // steer this one.
        scene->rememberedColumn = -1;
        if (*c.start)
            scene->showSelection(c.start);
        for (int i = 0; i < c.moves.size(); ++i) {
            press(c.moves[i]);
            EXPECT_EQ(scene->currentKey(), c.expected[i]) << "move " << i;
        }
    }
}

TEST_F(NavigationTest, FilteredSettingsAreSkippedAndNothingLeftSendsHome)
{
    // Either word is enough to match, so a4 and c1 both stay reachable and Right goes round
    // between them.
    scene->filterTextChanged("A4 C1");
    scene->showSelection("a4");
    press(Qt::Key_Right);
    EXPECT_EQ(scene->currentKey(), "c1");
    press(Qt::Key_Right);
    EXPECT_EQ(scene->currentKey(), "a4");

    QSignalSpy home(scene.get(), &SettingsScene::pressHome);
    scene->filterTextChanged("nothing");
    // No setting was added as a favourite, so this view leaves nothing to move to.
    scene->showFavorite();
    press(Qt::Key_Right);
    EXPECT_EQ(home.count(), 1);
    EXPECT_EQ(scene->viewFilter, 0);
    // Previous with nothing reachable does nothing at all.
    scene->showFavorite();
    const QString before = scene->currentKey();
    press(Qt::Key_Left);
    EXPECT_EQ(scene->currentKey(), before);
    EXPECT_EQ(home.count(), 1);
}

TEST_F(NavigationTest, SelectingAppliesOnceAndOnlyANewKey)
{
    QSignalSpy undo(scene.get(), &SettingsScene::AddUndoStep);
    uiUsageCounters().clear();
    scene->selectSetting("a1");
    scene->selectSetting("a1");
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(uiUsageCounters().value("FactorySettingsTried"), 1);

    // With only the current setting reachable, both moves leave it alone.
    scene->filterTextChanged("A1");
    // The moves wrap round to a1 itself, which must not count as a new choice and add an undo
    // step.
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    EXPECT_EQ(scene->currentKey(), "a1");
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(NavigationTest, AutoRepeatedArrowsAreIgnoredAndOtherKeysPassOn)
{
    scene->showSelection("a1");
    // Starts as the opposite of the expected value, so the check proves that press() wrote it.
    bool accepted = true;
    press(Qt::Key_Right, true, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(scene->currentKey(), "a1");
    press(Qt::Key_Right, false, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(scene->currentKey(), "a2");
    press(Qt::Key_A, false, &accepted);
    EXPECT_FALSE(accepted);
}

TEST_F(NavigationTest, AMoveIntoAClosedCategoryOpensItAndRevealsAfterTheAnimation)
{
    CategoryObject* b = categoryOf(*scene, "B");
    ASSERT_TRUE(b->isCollapsed());
    scene->showSelection("a6");
    press(Qt::Key_Right);
    EXPECT_EQ(scene->currentKey(), "b0");
    EXPECT_EQ(b->animDirection, 1);
    // The reveal waits because the category is still growing; it is done once the animation has
    // ended.
    EXPECT_TRUE(scene->revealPending);
    waitFor([&] { return !scene->isAnimating(); });
    EXPECT_FALSE(scene->revealPending);
    EXPECT_FALSE(b->isCollapsed());
}

TEST_F(NavigationTest, TheBorderIsAFrameAroundThumbnailsAndABarBehindNames)
{
    scene->showSelection("a1");
    SettingThumbnail* item = itemOf(*scene, "a1");
    EXPECT_EQ(scene->selectionBorder->rect(), QRectF(-5, -5, scene->thumbW() + 10, scene->thumbH() + 10));
    EXPECT_EQ(scene->selectionBorder->brush().color(), QColor(Qt::white));
    item->setScale(2);
    scene->updateSelectionBorder();
    // At scale 2 the margin is halved to 2.5, so the frame still appears 5 wide around the
    // thumbnail.
    EXPECT_EQ(scene->selectionBorder->rect(), QRectF(-2.5, -2.5, scene->thumbW() + 5, scene->thumbH() + 5));
    item->setScale(1);

    // One column and a photograph size of zero give the layout in which the border is a bar.
    layOut(1, 300, 0, 0);
    scene->updateSelectionBorder();
    const QRectF r = item->boundingRect();
    EXPECT_EQ(scene->selectionBorder->rect(), QRectF(r.x() + 1, r.y(), r.width() - 1, r.height()));
    EXPECT_EQ(scene->selectionBorder->brush().color(), QColor(Qt::gray));
}
