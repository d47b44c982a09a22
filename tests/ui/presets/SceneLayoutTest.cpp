/*
 * Checks where the scene puts categories and settings, and how a category opens and closes. The
 * layout tests add settings after layOut and compare positions, sizes and grid heights with fixed
 * figures. The animation tests call toggle, expand or collapseAll, read animDirection (1 opening,
 * -1 closing, 0 at rest) and then wait for rest, because the end state holds only after the timed
 * steps have run. Focus and hover events go straight to a category through the scene, so no real
 * pointer is needed.
 */
#include "BrowserTestSupport.h"

#include <QFocusEvent>
#include <QGraphicsSceneHoverEvent>

#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"

TEST_F(SceneTest, ThumbnailSizeAndGridPositionsFollowWidthColumnsAndPhotographShape)
{
    struct Case
    {
        int columns, width, iw, ih;
        // The source size is the photograph's size as the layout counts it, with long sides cut:
        // 100 x 2000 counts as 100 x 1000, and 3000 x 100 as 1000 x 100.
        double scale, sourceW, sourceH;
        int thumbW, thumbH;
        QList<double> xs; // columns of the first row
        QList<double> ys; // first two rows
        int gridHeight;   // of three visible settings
    };
    // In the first row two columns of a 300 wide area leave (300 - 20 - 2 * 10) / 2 = 130 per
    // cell, and 130 * 400 / 600 = 86.7 rounds to a height of 87. The next column starts 130 + 10
    // further on, at 160, and the next row 87 + 30 further down, at 127. Two rows below the top
    // margin of 10 make a grid of 10 + 2 * 117 = 244.
    const Case cases[] = {
        {2, 300, 600, 400, 130.0 / 600, 600, 400, 130, 87, {20, 160}, {10, 127}, 244},
        {3, 300, 600, 400, 83.0 / 600, 600, 400, 83, 55, {20, 113, 206}, {10, 95}, 95},
        {2, 300, 40, 30, 3.25, 40, 30, 195, 98, {20, 225}, {10, 138}, 266},
        {2, 300, 100, 2000, 1, 100, 1000, 100, 1000, {20, 130}, {10, 1040}, 2070},
        {2, 300, 3000, 100, 0.04, 1000, 100, 40, 4, {20, 70}, {10, 44}, 78},
        {2, 300, 0, 0, 130.0 / 80, 80, 60, 130, 98, {20, 160}, {10, 138}, 266}, // no photograph: 80 x 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 columns, %2 x %3").arg(c.columns).arg(c.iw).arg(c.ih).toStdString());
        // The settings and the photograph of the row before are dropped first, so that neither can
        // carry over into this row's measurements.
        scene->clearSettings();
        scene->requestThumbnails(nullptr);
        layOut(c.columns, c.width, c.iw, c.ih);
        add("a", "Film", "A");
        add("b", "Film", "B");
        add("c", "Film", "C");
        add("d", "Film", "D");
        EXPECT_NEAR(scene->thumbnailScale, c.scale, 1e-12);
        EXPECT_NEAR(scene->sourceWidth, c.sourceW, 1e-9);
        EXPECT_NEAR(scene->sourceHeight, c.sourceH, 1e-9);
        EXPECT_EQ(scene->thumbW(), c.thumbW);
        EXPECT_EQ(scene->thumbH(), c.thumbH);
        const QList<SettingThumbnail*> items = categoryOf(*scene, "Film")->grid->items;
        for (int i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(items[i]->pos(), QPointF(c.xs[i], c.ys[0])) << i;
            EXPECT_EQ(items[i]->data(kDataColumn).toInt(), i);
        }
        // The item whose index equals the column count opens the second row: "C" with two columns,
        // "D" with three.
        EXPECT_EQ(items[c.columns]->pos(), QPointF(c.xs[0], c.ys[1]));
        EXPECT_EQ(items[0]->width, c.thumbW);
        EXPECT_EQ(items[0]->height, c.thumbH);
        // Three settings still fill two rows at two columns but only one at three columns, where
        // the grid shrinks to 10 + 55 + 30 = 95.
        scene->removeSetting("d");
        EXPECT_EQ(categoryOf(*scene, "Film")->grid->height, c.gridHeight);
    }
}

TEST_F(SceneTest, NamesOnlyRowsAreOneLineApart)
{
    layOut(1);
    for (const char* name : {"A", "B", "C", "D"})
        add(name, "Film", name);
    const QList<SettingThumbnail*> items = categoryOf(*scene, "Film")->grid->items;
    // Rows are 20 high with 1 between them, so their tops advance by 21 from 2. The last one ends
    // at 65 + 20 = 85, and the grid reaches 2 further, to 87.
    const double ys[] = {2, 23, 44, 65};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->pos(), QPointF(0, ys[i]));
        EXPECT_EQ(items[i]->width, 299);
        EXPECT_EQ(items[i]->height, 20);
        EXPECT_TRUE(items[i]->textMode);
    }
    EXPECT_EQ(categoryOf(*scene, "Film")->grid->height, 87);
}

TEST_F(SceneTest, AHiddenSettingTakesNoCellAndAnAllHiddenCategoryTakesNoPlace)
{
    layOut();
    add("a", "Alpha", "A", false, false, kModeColorFilm);
    add("b", "Alpha", "B", false, false, kModeBlackAndWhite);
    add("c", "Alpha", "C", false, false, kModeColorFilm);
    add("d", "Beta", "D", false, false, kModeBlackAndWhite);
    add("e", "Gamma", "E", false, false, kModeColorFilm);
    scene->showColor();
    // Column -1 marks a setting without a cell. "C" moves into the cell "B" would have had, column
    // 1 at x = 20 + 130 + 10 = 160, so cells are counted over visible settings and not over list
    // positions.
    EXPECT_EQ(itemOf(*scene, "b")->data(kDataColumn).toInt(), -1);
    EXPECT_EQ(itemOf(*scene, "c")->data(kDataColumn).toInt(), 1);
    EXPECT_EQ(itemOf(*scene, "c")->pos(), QPointF(160, 10));
    EXPECT_FALSE(categoryOf(*scene, "Beta")->isVisible());
    CategoryObject* alpha = categoryOf(*scene, "Alpha");
    EXPECT_EQ(alpha->y(), 3);
    // Gamma begins exactly at Alpha's lower edge. A gap left for the hidden Beta would show up
    // here and again in the height of the scene.
    EXPECT_EQ(categoryOf(*scene, "Gamma")->y(), 3 + alpha->boundingRect().height());
    EXPECT_EQ(scene->sceneRect().height(),
              3 + alpha->boundingRect().height() + categoryOf(*scene, "Gamma")->boundingRect().height());
}

TEST(SceneScroll, RangeAndPageStepTable)
{
    struct Case
    {
        float content;
        int view, maximum, page;
    };
    // The maximum is the content height minus the view height, but not below 0, so content of 80
    // or 100 in a view of 100 cannot scroll. The page step is a fifth of the maximum in the first
    // two rows, 500 / 5 = 100 and 600 / 5 = 120, and stays at 100 where the maximum is 0.
    const Case cases[] = {{600, 100, 500, 100}, {700, 100, 600, 120}, {80, 100, 0, 100}, {100, 100, 0, 100}};
    for (const Case& c : cases) {
        const QPair<int, int> range = browserScrollRange(c.content, c.view);
        EXPECT_EQ(range.first, c.maximum) << c.content;
        EXPECT_EQ(range.second, c.page) << c.content;
    }
}

TEST_F(SceneTest, OpeningAnimatesTheGridAndArrowAndShowsNamesAtTheEnd)
{
    layOut();
    add("a", "Film", "A");
    scene->setSettingData("a", kDataFavorite, true);
    CategoryObject* film = categoryOf(*scene, "Film");
    SettingThumbnail* item = itemOf(*scene, "a");
    const double closedHeight = film->boundingRect().height();
    film->toggle();
    EXPECT_EQ(film->animDirection, 1);
    waitFor([&] { return film->thumbScale() > 0.3; });
    // Names are held back while the grid is still scaling and appear only once it is fully open,
    // as checked at the end of this test.
    EXPECT_FALSE(item->nameItem->isVisible());
    EXPECT_GT(film->arrow->rotation(), -90);
    EXPECT_LT(film->arrow->rotation(), 0);
    // A second click while it opens closes it again from where it got to.
    const double reached = film->thumbScale();
    film->toggle();
    EXPECT_EQ(film->animDirection, -1);
    // The allowance leaves room for a small step of the animation. Caught shortly after 0.3, a
    // category that jumped to fully open before closing would still exceed it.
    EXPECT_LE(film->thumbScale(), reached + 0.2);
    ASSERT_TRUE(waitFor([&] { return film->animDirection == 0; }));
    EXPECT_TRUE(film->isCollapsed());
    EXPECT_EQ(film->boundingRect().height(), closedHeight);

    film->expand();
    ASSERT_TRUE(waitFor([&] { return film->animDirection == 0; }));
    EXPECT_EQ(film->thumbScale(), 1);
    EXPECT_EQ(film->arrow->rotation(), 0);
    EXPECT_TRUE(item->nameItem->isVisible());
    EXPECT_TRUE(item->star->isVisible());
    // An open category is taller than a closed one by exactly the grid's height, so the header's
    // share of the bounding rectangle must not change with the state.
    EXPECT_EQ(film->boundingRect().height(), closedHeight + film->grid->height);
}

TEST_F(SceneTest, CollapseAllClosesOpenCategoriesAndLeavesClosedOnes)
{
    layOut();
    add("a", "Alpha", "A");
    add("b", "Beta", "B");
    categoryOf(*scene, "Alpha")->expand();
    // The opening has to finish first, so that collapseAll meets one category at rest open and one
    // at rest closed.
    waitFor([&] { return !scene->isAnimating(); });
    scene->collapseAll();
    EXPECT_EQ(categoryOf(*scene, "Alpha")->animDirection, -1);
    // Direction 0 shows that no closing animation was started for a category that is already
    // closed.
    EXPECT_EQ(categoryOf(*scene, "Beta")->animDirection, 0);
    waitFor([&] { return !scene->isAnimating(); });
    EXPECT_TRUE(categoryOf(*scene, "Alpha")->isCollapsed());
    EXPECT_TRUE(categoryOf(*scene, "Beta")->isCollapsed());
}

TEST_F(SceneTest, TheRecentViewOpensClosedCategoriesAndLeavingItClosesOnlyThose)
{
    layOut();
    add("a", "Alpha", "A", false, true);
    add("b", "Beta", "B", false, true);
    add("c", "Gamma", "C");
    categoryOf(*scene, "Beta")->expand(); // the user's own choice
    waitFor([&] { return !scene->isAnimating(); });
    scene->showRecent();
    // Only Alpha is remembered: Beta was open already, and Gamma holds no recently used setting.
    // Leaving the view closes what this list names, so adding Beta to it would undo the user's
    // choice.
    EXPECT_EQ(scene->recentExpanded, QList<CategoryObject*>({categoryOf(*scene, "Alpha")}));
    waitFor([&] { return !scene->isAnimating(); });
    EXPECT_FALSE(categoryOf(*scene, "Alpha")->isCollapsed());
    scene->showAll();
    waitFor([&] { return !scene->isAnimating(); });
    EXPECT_TRUE(categoryOf(*scene, "Alpha")->isCollapsed());
    EXPECT_FALSE(categoryOf(*scene, "Beta")->isCollapsed());
    EXPECT_TRUE(categoryOf(*scene, "Gamma")->isCollapsed());
}

TEST_F(SceneTest, FocusByTabOrProgramDoesNotToggleButAMouseFocusDoes)
{
    layOut();
    add("a", "Film", "A");
    CategoryObject* film = categoryOf(*scene, "Film");
    // These two reasons come before the mouse one because they must leave the category at rest.
    // Once the click has set direction 1, a wrong toggle could no longer be told apart from it.
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::OtherFocusReason}) {
        QFocusEvent event(QEvent::FocusIn, reason);
        scene->sendEvent(film, &event);
        EXPECT_EQ(film->animDirection, 0);
    }
    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    scene->sendEvent(film, &click);
    EXPECT_EQ(film->animDirection, 1);
}

TEST_F(SceneTest, TheHeaderHighlightShowsOnlyAboveTheGrid)
{
    layOut();
    add("a", "Film", "A");
    CategoryObject* film = categoryOf(*scene, "Film");
    QGraphicsSceneHoverEvent over(QEvent::GraphicsSceneHoverMove);
    over.setPos(QPointF(30, 2));
    scene->sendEvent(film, &over);
    // A single highlight item serves the categories by changing its parent, so the parent tells
    // which header is lit.
    EXPECT_EQ(categoryHoverHighlight()->parentItem(), film);
    EXPECT_TRUE(categoryHoverHighlight()->isVisible());
    QGraphicsSceneHoverEvent below(QEvent::GraphicsSceneHoverMove);
    // The top of the grid is the lower limit of the header. This point lies 5 below it, where the
    // highlight has to be both hidden and detached.
    below.setPos(QPointF(30, film->grid->y() + 5));
    scene->sendEvent(film, &below);
    EXPECT_EQ(categoryHoverHighlight()->parentItem(), nullptr);
    EXPECT_FALSE(categoryHoverHighlight()->isVisible());
}

TEST_F(SceneTest, AnOpeningThatHasNotAdvancedYetStillClosesAndStaysOpening)
{
    layOut();
    add("a", "Film", "A");
    CategoryObject* film = categoryOf(*scene, "Film");
    film->expand();
    // Scale 0 together with direction 1 is the awkward state tested here: judged by scale alone,
    // the category would pass for closed and collapseAll would skip it, leaving it to open
    // afterwards.
    ASSERT_EQ(film->thumbScale(), 0); // no animation step has run
    film->expand();
    EXPECT_EQ(film->animDirection, 1) << "expanding an opening category leaves it opening";
    scene->collapseAll();
    EXPECT_EQ(film->animDirection, -1);
    waitFor([&] { return !scene->isAnimating(); });
    EXPECT_TRUE(film->isCollapsed());
}
