/*
 * Checks the scene's bookkeeping as settings are added, replaced, marked, removed and cleared. A
 * setting is found by its key, sits in the grid of the category with its title, and both lists are
 * kept sorted. Several other members point at the same items: the selection border, the resize
 * anchor, the remembered open states and the two shared highlights. Much of the file therefore
 * checks that removing or clearing items also resets those pointers, and that the scene can be
 * filled again afterwards.
 */
#include "BrowserTestSupport.h"

#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"

namespace {

// Lists the titles in stored order, hidden categories included, so a test can compare the order
// itself.
QStringList titles(const SettingsScene& scene)
{
    QStringList list;
    for (const CategoryObject* category : scene.categories)
        list << category->title;
    return list;
}

QStringList names(const CategoryObject* category)
{
    QStringList list;
    for (const SettingThumbnail* item : category->grid->items)
        list << item->name;
    return list;
}

} // namespace
TEST_F(SceneTest, CategoriesAndSettingsKeepCaseInsensitiveOrderAndArrivalAmongEquals)
{
    add("k1", "Film", "Matte");
    add("k2", "film", "fade");
    add("k3", "film", "Fade");
    add("k4", "film", "Matte");
    add("k5", "", "Zed");
    // "Film" and "film" are two categories although they compare equal without case, and equal
    // ones stay in order of arrival. The same holds for "fade" and "Fade" inside one category. The
    // empty title sorts first, which puts k5 at the head although it was added last.
    EXPECT_EQ(titles(*scene), QStringList({"", "Film", "film"}));
    EXPECT_EQ(names(categoryOf(*scene, "film")), QStringList({"fade", "Fade", "Matte"}));
    EXPECT_EQ(scene->settingKeysInOrder(), QStringList({"k5", "k1", "k2", "k3", "k4"}));
}

TEST_F(SceneTest, AddingAShownKeyReplacesItsItemAndDropsTheSelectionOfTheOldOne)
{
    layOut();
    add("k1", "A", "One");
    add("k2", "A", "Two");
    scene->showSelection("k1");
    ASSERT_EQ(scene->currentKey(), "k1");
    SettingThumbnail* old = itemOf(*scene, "k1");
    // The border is a child of the selected item. Qt deletes children with their parent, so it has
    // to be detached before the old item goes, or selectionBorder would point at freed memory.
    EXPECT_EQ(scene->selectionBorder->parentItem(), old);

    add("k1", "B", "One again");
    EXPECT_EQ(scene->settingItems.value("k1").first, categoryOf(*scene, "B"));
    // The key moves from category A to B, so the old item must leave A's grid too; only "Two"
    // remains there.
    EXPECT_EQ(categoryOf(*scene, "A")->grid->items.size(), 1);
    EXPECT_TRUE(scene->currentKey().isEmpty());
    EXPECT_EQ(scene->selectionBorder->parentItem(), nullptr);
    EXPECT_FALSE(scene->selectionBorder->isVisible());
    EXPECT_EQ(scene->settingKeysInOrder(), QStringList({"k2", "k1"}));

    // Removing a setting that is not selected keeps the selection.
    scene->showSelection("k1");
    scene->removeSetting("k2");
    EXPECT_EQ(scene->currentKey(), "k1");
}

TEST_F(SceneTest, AnEmptiedCategoryHidesAndComesBackInItsPlace)
{
    layOut();
    add("a", "Alpha", "One");
    add("b", "Beta", "Two");
    add("c", "Gamma", "Three");
    CategoryObject* beta = categoryOf(*scene, "Beta");
    // Gamma's position is noted while Beta still takes up room, to show later that Beta returns to
    // exactly the same place.
    const double gammaY = categoryOf(*scene, "Gamma")->y();
    scene->removeSetting("b");
    EXPECT_FALSE(beta->isVisible());
    EXPECT_LT(categoryOf(*scene, "Gamma")->y(), gammaY);
    // The emptied category is hidden but stays in the list. The later add finds the same object by
    // its title, so it reappears at index 1 and beta remains a valid pointer throughout.
    EXPECT_EQ(scene->categories.size(), 3);
    add("b2", "Beta", "Again");
    EXPECT_TRUE(beta->isVisible());
    EXPECT_EQ(scene->categories.indexOf(beta), 1);
    EXPECT_DOUBLE_EQ(categoryOf(*scene, "Gamma")->y(), gammaY);
}

TEST_F(SceneTest, TwoSettingsOfTheSameNameAreRemovedOneByOne)
{
    // Both settings share category and name and differ only in their key, so removal has to go by
    // key; a search by name could take the wrong one.
    add(">/Film__Warm.f1s", "Film", "Warm");
    add("</Film__Warm.f1s", "Film", "Warm", true);
    scene->removeSetting(">/Film__Warm.f1s");
    ASSERT_EQ(scene->settingKeysInOrder(), QStringList({"</Film__Warm.f1s"}));
    EXPECT_TRUE(itemOf(*scene, "</Film__Warm.f1s")->data(kDataUser).toBool());
}

TEST_F(SceneTest, UnfavouringUnderTheFavouritesViewHidesAtOnceButFavouringWaits)
{
    layOut();
    add("a", "Film", "One");
    add("b", "Film", "Two");
    scene->setSettingData("a", kDataFavorite, true);
    scene->showFavorite();
    EXPECT_TRUE(itemOf(*scene, "a")->isVisible());
    EXPECT_FALSE(itemOf(*scene, "b")->isVisible());
    // A change of the mark can hide a setting under this view but does not show one. "b" stays
    // hidden although it now meets the filter.
    scene->setSettingData("b", kDataFavorite, true);
    EXPECT_FALSE(itemOf(*scene, "b")->isVisible());
    scene->setSettingData("a", kDataFavorite, false);
    EXPECT_FALSE(itemOf(*scene, "a")->isVisible());
    scene->showAll();
    // Outside the favourites view the mark has no bearing on visibility, so clearing it hides
    // nothing.
    scene->setSettingData("a", kDataFavorite, false);
    EXPECT_TRUE(itemOf(*scene, "a")->isVisible());
}

TEST_F(SceneTest, TooltipIsTheNameAloneOrTheNameAnEmptyLineAndTheText)
{
    scene->addSetting("a", "Film", "Plain", QString());
    scene->addSetting("b", "Film", "Told", "Warm and soft");
    EXPECT_EQ(itemOf(*scene, "a")->toolTip(), "Plain");
    EXPECT_EQ(itemOf(*scene, "b")->toolTip(), "Told\n\nWarm and soft");
    EXPECT_EQ(itemOf(*scene, "b")->nameItem->toolTip(), "Told\n\nWarm and soft");
}

TEST_F(SceneTest, ASettingAddedBeforeThePhotographIsMeasuredAsksForNothing)
{
    SettingThumbnail* item = add("a", "Film", "One");
    // No layOut has run here, so the width is still -1 and there is no cell size a request could
    // be made for.
    EXPECT_TRUE(server.posted.isEmpty());
    EXPECT_EQ(item->nameItem->boundingRect().width(), -1);
    EXPECT_EQ(item->nameItem->pos().y(), 15);
    EXPECT_FALSE(item->nameItem->isVisible()); // its category is closed
    EXPECT_EQ(categoryOf(*scene, "Film")->width, -1);
}

TEST_F(SceneTest, EveryCategoryStartsClosed)
{
    layOut();
    add("a", "Film", "One");
    add("b", "Other", "Two");
    for (CategoryObject* category : scene->categories) {
        EXPECT_TRUE(category->isCollapsed());
        // A closed category keeps its grid and items but scales the grid to 0, and its arrow is
        // turned by -90 degrees; opening brings these to 1 and 0.
        EXPECT_EQ(category->grid->scale(), 0);
        EXPECT_EQ(category->arrow->rotation(), -90);
    }
}

TEST_F(SceneTest, ClearingForgetsEveryPointerToTheOldItemsButKeepsTheKeyAndTheHighlights)
{
    layOut();
    add("a", "Film", "One", false, true);
    add("b", "Other", "Two");
    // The steps up to the call of clearSettings fill each member that can refer to an old item or
    // category, so that the checks after it do not pass merely because the member was empty.
    scene->showRecent(); // opens "Film" and remembers it
    ASSERT_FALSE(scene->recentExpanded.isEmpty());
    scene->filterTextChanged("One");
    ASSERT_FALSE(scene->savedExpandState.isEmpty());
    scene->resizeAnchorItem = itemOf(*scene, "b");
    scene->showSelection("a");
    categoryHoverHighlight()->setParentItem(categoryOf(*scene, "Film"));
    settingHoverHighlight()->setParentItem(itemOf(*scene, "b"));

    scene->clearSettings();
    EXPECT_TRUE(scene->recentExpanded.isEmpty());
    EXPECT_TRUE(scene->savedExpandState.isEmpty());
    EXPECT_EQ(scene->resizeAnchorItem, nullptr);
    // The border goes with the item it was attached to, but the key stays selected, so a setting
    // that is added again under that key can still be recognised.
    EXPECT_EQ(scene->selectionBorder, nullptr);
    EXPECT_EQ(scene->currentKey(), "a");
    EXPECT_TRUE(scene->settingKeysInOrder().isEmpty());
    // Alive, outside the scene, usable again.
    EXPECT_EQ(categoryHoverHighlight()->scene(), nullptr);
    EXPECT_EQ(settingHoverHighlight()->parentItem(), nullptr);
    // Reading the brush needs a living object. Had the highlight been deleted as a child of an old
    // item, this access would touch freed memory.
    EXPECT_EQ(settingHoverHighlight()->brush().color(), QColor(Qt::darkGray));

    // The views that used the old categories go on with the new ones.
    add("c", "Film", "Three", false, true);
    scene->showRecent();
    // Ending the search and leaving the recent view would both work through remembered categories,
    // so leftovers from before the clearing would be used here.
    scene->filterTextChanged(QString());
    scene->showAll();
    openAll(*scene);
    EXPECT_TRUE(itemOf(*scene, "c")->isVisible());
}

TEST_F(SceneTest, RemovingASettingTakesTheSharedRowHighlightAndTheAnchorOffIt)
{
    layOut(1);
    add("a", "Film", "One");
    add("b", "Film", "Two");
    settingHoverHighlight()->setParentItem(itemOf(*scene, "a"));
    scene->resizeAnchorItem = itemOf(*scene, "a");
    // The highlight is a child of the removed item at this moment and the anchor points at it;
    // both must be released before the item is deleted.
    scene->removeSetting("a");
    EXPECT_EQ(settingHoverHighlight()->parentItem(), nullptr);
    EXPECT_EQ(scene->resizeAnchorItem, nullptr);
    EXPECT_EQ(settingHoverHighlight()->brush().color(), QColor(Qt::darkGray));
}
