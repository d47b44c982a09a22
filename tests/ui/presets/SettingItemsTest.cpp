/*
 * Checks the single items of the scene: the context menu of a setting, the selection by mouse
 * press, the star and the fitted name label. Two helpers build Qt events and send them directly to
 * an item. The press tests then read the scene's current key and count its AddUndoStep signals.
 * The label test needs no browser scene; it paints names into images and compares the pixels.
 */
#include "BrowserTestSupport.h"

#include <QApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include "ui/presets/CategoryObject.h"
#include "ui/presets/PresetBrowserFonts.h"
#include "ui/presets/SettingItems.h"

namespace {

// The texts of the context menu a setting offers, read while it is open.
QStringList contextMenuOf(SettingsScene& scene, SettingThumbnail* item)
{
    QStringList entries;
    // The timer has to be armed before the event is sent, because the item's handler holds
    // sendEvent until the menu closes. The timer then fires in the menu's own event loop, notes
    // the entries and closes the menu, which lets the call below return. If no menu is open by
    // then, the list stays empty.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            menu->close();
        }
    });
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScreenPos(QPoint(10, 10));
    scene.sendEvent(item, &event);
    return entries;
}

void press(SettingsScene& scene, QGraphicsItem* item, Qt::MouseButton button, QPointF pos = QPointF(1, 1))
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setButton(button);
    event.setPos(pos);
    event.setAccepted(false);
    scene.sendEvent(item, &event);
}

} // namespace

TEST_F(SceneTest, ContextMenusOfferWhatTheKindOfSettingAllows)
{
    layOut();
    add("factory", "F", "Factory");
    add("user", "F", "User", true);
    add("recent", "F", "Recent", false, true);
    // The fourth argument of add marks a user setting and the fifth a recently used one. Of these
    // three only the user's own setting can be deleted or edited, and a recently used copy can
    // only be exported.
    EXPECT_EQ(contextMenuOf(*scene, itemOf(*scene, "factory")), QStringList({"Save to User Preset"}));
    EXPECT_EQ(contextMenuOf(*scene, itemOf(*scene, "user")),
              QStringList({"Delete", "-", "Edit Name, Category, or Comment", "Export"}));
    EXPECT_EQ(contextMenuOf(*scene, itemOf(*scene, "recent")), QStringList({"Export"}));
}

TEST_F(SceneTest, OnlyALeftPressSelectsAndAPressOnTheGridSelectsTheNearestVisibleSetting)
{
    layOut();
    add("a", "F", "A");
    add("b", "F", "B");
    add("c", "G", "C");
    openAll(*scene);
    // The spy is created before the first press, so that it sees every undo step of this test.
    QSignalSpy undo(scene.get(), &SettingsScene::AddUndoStep);
    press(*scene, itemOf(*scene, "a"), Qt::RightButton);
    press(*scene, itemOf(*scene, "a"), Qt::MiddleButton);
    EXPECT_TRUE(scene->currentKey().isEmpty());
    press(*scene, itemOf(*scene, "a"), Qt::LeftButton);
    EXPECT_EQ(scene->currentKey(), "a");
    press(*scene, itemOf(*scene, "a"), Qt::LeftButton); // the selected one again
    // The second press on the selected setting must not add another step, or undo would seem to do
    // nothing once.
    EXPECT_EQ(undo.count(), 1);

    ThumbGrid* grid = categoryOf(*scene, "F")->grid;
    const QPointF nearB = itemOf(*scene, "b")->pos() + QPointF(200, 5); // right of b, in free space
    press(*scene, grid, Qt::RightButton, nearB);
    EXPECT_EQ(scene->currentKey(), "b");
    // Neither "A" nor "B" in category "F" contains the letter C, so the whole grid is hidden while
    // its items still exist.
    scene->filterTextChanged("C");
    const QPointF anywhere(20, 20);
    // This event is built here and not by press, because press keeps its event to itself and the
    // test has to read whether it was accepted.
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setButton(Qt::LeftButton);
    event.setPos(anywhere);
    // Qt creates events as accepted. Without this reset the check below would fail even if the
    // grid ignored the press.
    event.setAccepted(false);
    scene->sendEvent(grid, &event);
    EXPECT_FALSE(event.isAccepted()) << "a grid whose settings are all hidden selects nothing";
    EXPECT_EQ(scene->currentKey(), "b");
}

TEST_F(SceneTest, StarsFollowFavouriteRecentModeAndOpenState)
{
    layOut();
    add("fav", "F", "Fav");
    add("recent", "F", "Recent", false, true);
    scene->setSettingData("fav", kDataFavorite, true);
    scene->setSettingData("recent", kDataFavorite, true);
    // The mark is already set, but a star also needs an open category, so it shows only after
    // openAll.
    EXPECT_FALSE(itemOf(*scene, "fav")->star->isVisible()) << "closed category";
    openAll(*scene);
    EXPECT_TRUE(itemOf(*scene, "fav")->star->isVisible());
    EXPECT_EQ(itemOf(*scene, "fav")->star->toolTip(), "Remove this preset from favorites");
    EXPECT_FALSE(itemOf(*scene, "recent")->star->isVisible()) << "a recently used copy never shows a star";

    // Names only: small stars at the row's left.
    scene->numberColumns = 1;
    // Writing numberColumns changes nothing by itself. The cell size is computed from it first,
    // and the layout then places names and stars by that size.
    scene->computeThumbnailSize();
    scene->layoutCategories();
    FavPixmapItem* star = itemOf(*scene, "fav")->star;
    EXPECT_EQ(star->pos(), QPointF(4, 2));
    // Pixmaps are compared as images because QPixmap has no comparison of contents.
    EXPECT_EQ(star->pixmap().toImage(), QPixmap(":/icons/favorite-small").toImage());
}

// Looks of one stock differ in their ending, stocks in their start: a label
// too narrow for the name keeps both, so neighbours can be told apart.
TEST(SettingNameTest, NamesTooLongForTheLabelKeepTheirStartAndTheirEnd)
{
    // Some of these names share both ends: the first two begin with "Cine" and end in "der". The
    // checks of start and end cannot separate them, so the painted images are compared pair by
    // pair as well.
    const QStringList names = {"Cinema Negative 500 Film Border", "Cinema Negative 500 Print Border",
                               "Cinema Negative 500 Pushed Two Stops", "Cinema Negative 500 Pushed",
                               "Tungsten Cinema Negative 800 Film Border"};
    QGraphicsScene scene;
    for (int width : {100, 130, 160}) {
        QList<QImage> painted;
        for (const QString& name : names) {
            // The label lives on the stack, so it is taken out of the scene again before the end
            // of the loop body; the scene deletes the items it still owns.
            SettingName label(QRectF(0, 0, width, 20), nullptr);
            scene.addItem(&label);
            label.text = name;
            QImage image(width, 20, QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            label.paint(&painter, nullptr, nullptr);
            // Painting has to end before the image is kept, so that the stored copy is complete
            // and no painter is still active on it.
            painter.end();
            scene.removeItem(&label);
            painted.append(image);

            const QFontMetrics metrics(uiFontForPixelSize(5));
            const QString shown = SettingName::fitted(name, metrics, width);
            // The shortened text, with whatever stands for the left out part, must itself fit the
            // width.
            EXPECT_LE(metrics.horizontalAdvance(shown), width) << qPrintable(shown);
            EXPECT_TRUE(shown.startsWith(name.left(4))) << qPrintable(shown);
            EXPECT_TRUE(shown.endsWith(name.right(3))) << qPrintable(shown);
        }
        // Each pair of names is compared once. Two equal images would mean two neighbours that
        // look the same at this width.
        for (int i = 0; i < painted.size(); ++i)
            for (int j = i + 1; j < painted.size(); ++j)
                EXPECT_NE(painted[i], painted[j])
                    << "width " << width << ": " << qPrintable(names[i]) << " / " << qPrintable(names[j]);
    }
    const QFontMetrics metrics(uiFontForPixelSize(5));
    EXPECT_EQ(SettingName::fitted("Cinema Negative 500", metrics, 400), "Cinema Negative 500")
        << "a name that fits is whole";
}
