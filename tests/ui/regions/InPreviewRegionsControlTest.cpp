/*
 * Tests the control that edits regions on top of a preview picture. Each test builds a Preview,
 * which puts the control over a pixmap in a scene and logs its signals in order; it then loads
 * regions as text, sends made-up mouse, hover and key events, and compares the log, the regions or
 * the item's state. Positions are in the item's own units, one per picture pixel whatever the
 * zoom. Events go straight to the control, so most tests need neither a window nor the focus.
 * Every region text sent is also parsed again as it arrives.
 */
#include "ui/regions/InPreviewRegionsControl.h"

#include "params/FourCharCode.h"
#include "tests/support/WaitUntil.h"
#include "ui/regions/PreviewItemGeometry.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The first two are parameter keys, as ValueChanged sends them. The other two are values of
// kDisplayMode, for the picture and for the mask.
constexpr int kRegions = fourCharCode("BKre");
constexpr int kDisplayMode = fourCharCode("BKpm");
constexpr int kNormal = fourCharCode("BKpp");
constexpr int kMask = fourCharCode("BKpd");

// A photograph of 400 x 300 in a scene, at the zoom given: the stand-in
// for the browser's preview item.
struct Preview
{
    // Declared before the control, so it is destroyed after it. A scene deletes the items still in
    // it, and the control is a member that must not be deleted; being destroyed first, it has left
    // the scene by then.
    QGraphicsScene scene;
    QGraphicsPixmapItem* photo;
    InPreviewRegionsControl control{kRegions, Qt::white, nullptr, kDisplayMode, kNormal, kMask};
    // One line per signal, in the order sent: "V key value", "U" for an undo step and "A" for an
    // executed action. Tests clear it when only later signals matter.
    QStringList events;
    // Problems found when reading an emitted region text back.
    QStringList parseFailures;

    explicit Preview(qreal zoom = 1.0)
    {
        QPixmap pixmap(400, 300);
        pixmap.fill(Qt::darkGray);
        photo = scene.addPixmap(pixmap);
        photo->setScale(zoom);
        // Being a child of the photo brings the control into the scene and gives it the photo's
        // scale, from which it reads its zoom.
        item()->setParentItem(photo);
        QObject::connect(&control, &ParameterControl::ValueChanged, &control, [this](int key, QVariant v) {
            // A region value is text already. A display mode is a number and is logged as its four
            // characters, so the expected lists can be read.
            events << QString("V %1 %2").arg(fourCharCodeText(key),
                                             key == kRegions ? v.toString() : fourCharCodeText(v.toInt()));
            if (key == kRegions)
                checkParsesBack(v.toString());
        });
        QObject::connect(&control, &InPreviewRegionsControl::AddUndoStep, &control, [this] { events << "U"; });
        QObject::connect(&control, &InPreviewRegionsControl::ActionExecuted, &control, [this] { events << "A"; });
    }
    // The control is both a widget and a graphics item. Going through the item base picks the
    // item's own setVisible and toolTip, which the widget base has as well.
    QGraphicsItem* item() { return &control; }

    // The text read back gives the set the control holds, to the bit.
    void checkParsesBack(const QString& text)
    {
        RegionSet back;
        back.fromString(text);
        const RegionSet& held = control.regionSet();
        if (back.toString() != text)
            parseFailures << "text changes: " + text + " -> " + back.toString();
        // Returns here because the loop below uses one index for both sets and would run past the
        // end of the shorter one.
        if (back.count() != held.count() || back.active != held.active) {
            parseFailures << "count or active differ: " + text;
            return;
        }
        for (int i = 0; i < held.count(); ++i) {
            // Centres are compared for equality, without a tolerance: digits lost in the text
            // would make the regions creep with each undo or saved preset.
            if (back.at(i)->kind() != held.at(i)->kind() || back.at(i)->center() != held.at(i)->center())
                parseFailures << QString("region %1 differs: %2").arg(i).arg(text);
        }
    }

    // Events recorded with the region texts cut to their first two fields
    // (count and active index).
    QStringList shortEvents() const
    {
        QStringList out;
        for (const QString& e : events) {
            const QStringList parts = e.split(' ');
            // "V BKre 1 0 1 0.2 0 ..." becomes "V BKre 1 0". An empty set is logged as "V BKre 0",
            // which has only three parts and passes unchanged, as do the other events.
            out << (parts.size() > 4 && parts[1] == "BKre" ? parts.mid(0, 4).join(' ') : e);
        }
        return out;
    }

    // Sends one mouse event to the item, past the scene's own search for the item under the
    // pointer. The position is in item units. For a release the caller passes NoButton, because Qt
    // reports the buttons still held after the event.
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setPos(pos);
        // Worked out from the item position, so that the two agree at any zoom.
        e.setScenePos(item()->mapToScene(pos));
        // A move is caused by no button; which ones are held is told by buttons alone.
        e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        e.setButtons(buttons);
        e.setAccepted(true);
        scene.sendEvent(item(), &e);
    }
    // Goes straight to the widget side, so it needs no focus and sets off no window shortcuts.
    // With autoRepeat it stands for a key held down, for which Qt sends releases and presses in
    // turn.
    void key(QEvent::Type type, int k, bool autoRepeat = false)
    {
        QKeyEvent e(type, k, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&control, &e);
    }
    // Stored centres are offsets from the middle of the picture, in units of its diagonal, here
    // 500. So (0.3, 0.2) lies at 200 + 0.3 * 500 = 350 and 150 + 0.2 * 500 = 250. The index must
    // be below count().
    QPointF centre(int i) { return control.regionSet().at(i)->centerInPixels(control.imageRect()); }
};

TEST(InPreviewRegionsControlTest, IconsAndCursorsAreResources)
{
    // The names are looked up at run time as plain strings, so a missing picture would not stop
    // the build. The filterreset names have no file extension and must be registered that way.
    for (const char* name : {":/icons/filterreset_normal",
                             ":/icons/filterreset_active",
                             ":/icons/filterreset_disabled",
                             ":/icons/trash-icon-normal.png",
                             ":/icons/trash-icon-active.png",
                             ":/icons/trash-icon-disabled.png",
                             ":/icons/radial_tool-normal.png",
                             ":/icons/radial_tool-active.png",
                             ":/icons/radial_tool-disabled.png",
                             ":/icons/planar_tool-normal.png",
                             ":/icons/planar_tool-active.png",
                             ":/icons/planar_tool-disabled.png",
                             ":/icons/half_planar_tool-normal.png",
                             ":/icons/half_planar_tool-active.png",
                             ":/icons/half_planar_tool-disabled.png",
                             ":/cursors/arrow_16_cursor.png",
                             ":/cursors/expand_16_cursor.png",
                             ":/cursors/pan_16_cursor.png",
                             ":/cursors/directional_resize_16_cursor.png",
                             ":/cursors/rotation_16_cursor.png",
                             ":/cursors/arrow_head_16_cursor.png"})
        EXPECT_TRUE(QFile::exists(name)) << name;
}

TEST(InPreviewRegionsControlTest, PreviewGeometryComesFromTheParentItem)
{
    Preview p(0.25);
    const IntRect r = p.control.imageRect();
    // The rectangle stays at the full picture size though the photo is shown at a quarter: zoom is
    // kept apart from the item's units.
    EXPECT_EQ(r, IntRect(0, 0, 400, 300));
    EXPECT_FLOAT_EQ(p.control.zoom(), 0.25f);
    EXPECT_EQ(previewImageRect(nullptr), IntRect(0, 0, 0, 0));
    p.photo->setScale(0.0);
    // The zoom has a lower limit, so a photo scaled to nothing still gives a number that can be
    // divided by.
    EXPECT_FLOAT_EQ(p.control.zoom(), 0.001f);
}

// What each trigger sends, in order ("V" value, "U" undo step, "A" action
// executed), and whether it starts the activation animation.
TEST(InPreviewRegionsControlTest, EmissionOrder)
{
    struct Row
    {
        const char* trigger;
        QStringList expected;
        bool animates;
    };
    // Two regions with the second active, which neither a drag nor an arrow key changes.
    const QString two = "V BKre 2 1";
    // Buttons and their keys send a value, an undo step and an action. Gestures send a value per
    // step and one undo step at the end. Values set from outside send nothing back, or a host that
    // answers ValueChanged with SetValueWithKey would go round in circles. Activating a region by
    // a press sends nothing either, though it does start the animation.
    const Row rows[] = {
        {"add button", {"V BKre 3 2", "U", "A"}, true},
        {"delete button", {"V BKre 1 0", "U", "A"}, true},
        {"Delete released", {"V BKre 1 0", "U", "A"}, true},
        {"Backspace released", {"V BKre 1 0", "U", "A"}, true},
        {"reset button", {"V BKre 1 0", "U", "A"}, true},
        {"Home released", {"V BKre 1 0", "U", "A"}, true},
        {"press on an inactive region", {}, true},
        {"drag", {two, two, two, "U"}, false},
        {"arrow key", {two, "U"}, false},
        {"Show Mask pressed", {"V BKpm BKpd"}, false},
        {"Show Mask released", {"V BKpm BKpp"}, false},
        {"M released", {"V BKpm BKpp"}, false},
        {"SetValueWithKey", {}, false},
        {"setToDefault", {"V BKre 1 0"}, false},
    };
    for (const Row& row : rows) {
        Preview p;
        // Two radial regions, the second active: (0.2, 0) and (-0.2, 0).
        p.control.SetValueWithKey(kRegions, "2 1 1 0.2 0 0.1 0.1 0 0.4 1 -0.2 0 0.1 0.1 0 0.4");
        // Loading has sent nothing, so the log is still empty when the trigger runs. The branches
        // below use regions 0 and 1, hence the ASSERT.
        ASSERT_EQ(p.control.regionSet().count(), 2);
        // Each name in the table needs its own branch below, spelled the same. An unknown name
        // would run nothing and compare an empty log.
        const QString trigger = row.trigger;
        if (trigger == "add button")
            p.control.button(InPreviewRegionsControl::AddRadial)->click();
        else if (trigger == "delete button")
            p.control.button(InPreviewRegionsControl::DeleteActive)->click();
        else if (trigger == "Delete released" || trigger == "Backspace released") {
            const int k = trigger.startsWith("Delete") ? Qt::Key_Delete : Qt::Key_Backspace;
            // Both halves are sent, but the expected log holds one deletion: the release does the
            // work, and the press must not do it as well.
            p.key(QEvent::KeyPress, k);
            p.key(QEvent::KeyRelease, k);
        } else if (trigger == "reset button")
            p.control.button(InPreviewRegionsControl::Reset)->click();
        else if (trigger == "Home released") {
            p.key(QEvent::KeyPress, Qt::Key_Home);
            p.key(QEvent::KeyRelease, Qt::Key_Home);
        } else if (trigger == "press on an inactive region") {
            p.mouse(QEvent::GraphicsSceneMousePress, p.centre(0));
            p.mouse(QEvent::GraphicsSceneMouseRelease, p.centre(0), Qt::NoButton);
            EXPECT_EQ(p.control.regionSet().active, 0);
        } else if (trigger == "drag") {
            const QPointF c = p.centre(1);
            p.mouse(QEvent::GraphicsSceneMousePress, c);
            // The offsets are counted from the press and not from the last move. The region must
            // end 15 to the right, the last offset, and not 5 + 10 + 15 = 30.
            for (int i = 1; i <= 3; ++i)
                p.mouse(QEvent::GraphicsSceneMouseMove, c + QPointF(5 * i, 2 * i));
            p.mouse(QEvent::GraphicsSceneMouseRelease, c + QPointF(15, 6), Qt::NoButton);
            EXPECT_NEAR(p.centre(1).x(), c.x() + 15, 1e-6);
        } else if (trigger == "arrow key") {
            p.key(QEvent::KeyPress, Qt::Key_Down);
            p.key(QEvent::KeyRelease, Qt::Key_Down);
        } else if (trigger == "Show Mask pressed")
            emit p.control.maskButton()->pressed();
        else if (trigger == "Show Mask released")
            emit p.control.maskButton()->released();
        else if (trigger == "M released") {
            p.key(QEvent::KeyPress, Qt::Key_M);
            p.key(QEvent::KeyRelease, Qt::Key_M);
        } else if (trigger == "SetValueWithKey")
            p.control.SetValueWithKey(kRegions, "1 0 2 0 0 50 0.1 0 1");
        else if (trigger == "setToDefault")
            p.control.setToDefault();
        EXPECT_EQ(p.shortEvents(), row.expected) << row.trigger;
        // Read before any event loop has run, so an animation that was started cannot have
        // finished yet.
        EXPECT_EQ(p.control.animation()->state() == QTimeLine::Running, row.animates) << row.trigger;
        EXPECT_TRUE(p.parseFailures.isEmpty()) << row.trigger << ": " << p.parseFailures.join("\n").toStdString();
    }
}

// Every region text the control sends reads back to the regions it holds,
// through adds of each kind, drags of every zone, arrow keys and deletes.
TEST(InPreviewRegionsControlTest, EveryEmittedTextParsesBack)
{
    // At a zoom other than 1, movements in screen pixels turn into fractions that do not fit into
    // a few digits, which is what the text has to survive.
    Preview p(0.7);
    p.control.SetValueWithKey(kRegions, "0");
    for (auto action : {InPreviewRegionsControl::AddRadial, InPreviewRegionsControl::AddPlanar,
                        InPreviewRegionsControl::AddHalfPlanar, InPreviewRegionsControl::AddRadial}) {
        p.control.button(action)->click();
        const int active = p.control.regionSet().active;
        // Taken once, when the region has just been added. The drags below shift the region but
        // not this point, so later starts lie elsewhere on the region than their offsets suggest.
        const QPointF c = p.centre(active);
        // From the centre, then from points off it that hit other zones.
        for (const QPointF& start : {c, c + QPointF(41.3, 0.7), c + QPointF(0.3, 83.1), c + QPointF(-97.9, 3.3)}) {
            p.mouse(QEvent::GraphicsSceneMousePress, start);
            for (int i = 1; i <= 4; ++i)
                p.mouse(QEvent::GraphicsSceneMouseMove, start + QPointF(3.7 * i, -2.9 * i));
            p.mouse(QEvent::GraphicsSceneMouseRelease, start, Qt::NoButton);
        }
        for (int k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right}) {
            // Built by hand, because key() sends no modifiers. These are repeated presses with
            // Shift held, and no release follows them.
            QKeyEvent e(QEvent::KeyPress, k, Qt::ShiftModifier, QString(), true);
            QApplication::sendEvent(&p.control, &e);
        }
    }
    p.control.button(InPreviewRegionsControl::DeleteActive)->click();
    p.control.button(InPreviewRegionsControl::Reset)->click();
    // Guards against a run that sends too little to prove anything. With one text each, the adds,
    // arrow keys, delete and reset make 4 + 12 + 2 = 18, so passing 30 takes texts from the drags
    // too.
    EXPECT_GT(p.events.filter("V BKre").size(), 30);
    EXPECT_TRUE(p.parseFailures.isEmpty()) << p.parseFailures.mid(0, 3).join("\n").toStdString();
}

// Undo, redo and presets move the regions: the scene's index must follow,
// so presses and repaints find the item where its regions now are.
TEST(InPreviewRegionsControlTest, ShownValueTellsTheSceneOfNewBounds)
{
    Preview p;
    // The centre is at 200 - 0.3 * 500 = 50 and 150 - 0.2 * 500 = 50, the point asked for below.
    p.control.SetValueWithKey(kRegions, "1 0 1 -0.3 -0.2 0.05 0.05 0 0.2");
    // Let the scene index the item at its first place.
    EXPECT_TRUE(p.scene.items(QPointF(50, 50)).contains(p.item()));
    // Delivers the changes still pending from the first value, so that the spy sees only those of
    // the second.
    QApplication::processEvents();
    QSignalSpy changed(&p.scene, &QGraphicsScene::changed);
    p.control.SetValueWithKey(kRegions, "1 0 1 0.3 0.2 0.05 0.05 0 0.2");
    const QPointF moved = p.centre(0);
    EXPECT_NEAR(moved.x(), 350, 1e-4);
    EXPECT_TRUE(p.scene.items(moved).contains(p.item()));
    EXPECT_FALSE(p.scene.items(QPointF(50, 50)).contains(p.item()));
    // The scene collects changes and sends them from the event loop; without this the spy would
    // still be empty.
    QApplication::processEvents();
    ASSERT_FALSE(changed.isEmpty());
    // The old and the new place are both repainted.
    QRectF touched;
    // The changes may come in several signals with several rectangles each, so they are joined
    // before the two places are looked for.
    for (const QList<QVariant>& args : changed)
        for (const QRectF& r : args.at(0).value<QList<QRectF>>())
            touched = touched.united(r);
    EXPECT_TRUE(touched.contains(QPointF(50, 50)));
    EXPECT_TRUE(touched.contains(moved));
}

// Holding an arrow key moves one screen pixel, three per auto-repeat, and
// ends with one undo step when the key comes up.
TEST(InPreviewRegionsControlTest, ArrowKeysMoveByScreenPixelsWithOneUndoStep)
{
    Preview p(0.5); // one screen pixel is two item units
    p.control.SetValueWithKey(kRegions, "1 0 1 0 0 0.2 0.2 0 0.4");
    const QPointF start = p.centre(0);
    p.key(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_NEAR(p.centre(0).x(), start.x() + 2, 1e-4);
    // Each round is one auto-repeat of three screen pixels, or 6 units at this zoom. Three rounds
    // after the first step of 2 make 2 + 3 * 6 = 20. The repeated releases must not close the undo
    // step, which the count of zero below checks.
    for (int i = 0; i < 3; ++i) {
        p.key(QEvent::KeyRelease, Qt::Key_Right, true);
        p.key(QEvent::KeyPress, Qt::Key_Right, true);
    }
    EXPECT_NEAR(p.centre(0).x(), start.x() + 2 + 3 * 6, 1e-4);
    EXPECT_EQ(p.events.filter("U").size(), 0);
    p.key(QEvent::KeyRelease, Qt::Key_Right);
    // One value for the first press and one for each of the three repeats.
    EXPECT_EQ(p.events.filter("V BKre").size(), 4);
    EXPECT_EQ(p.events.last(), "U");
    EXPECT_EQ(p.events.filter("U").size(), 1);

    // Hidden, the key is swallowed and nothing moves.
    p.events.clear();
    p.item()->setVisible(false);
    // Made here and not through key(), because the test has to read afterwards whether the event
    // was accepted. A new key event starts out accepted, so the check fails if the control ignores
    // it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&p.control, &press);
    EXPECT_TRUE(press.isAccepted());
    p.key(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_TRUE(p.events.isEmpty());

    // Without an active region the key is left to others.
    p.item()->setVisible(true);
    p.control.SetValueWithKey(kRegions, "0");
    QKeyEvent lonely(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&p.control, &lonely);
    EXPECT_FALSE(lonely.isAccepted());
}

TEST(InPreviewRegionsControlTest, ButtonsFollowTheRegionCount)
{
    Preview p;
    // Before any value is set, all five buttons are enabled.
    for (auto a : {InPreviewRegionsControl::AddRadial, InPreviewRegionsControl::AddPlanar,
                   InPreviewRegionsControl::AddHalfPlanar, InPreviewRegionsControl::DeleteActive,
                   InPreviewRegionsControl::Reset})
        EXPECT_TRUE(p.control.button(a)->isEnabled());
    // Builds the text of n small radial regions with the first one active: the count, a 0, then
    // seven fields per region.
    auto many = [](int n) {
        QString text = QString("%1 0").arg(n);
        for (int i = 0; i < n; ++i)
            text += " 1 0 0 0.01 0.01 0 0.4";
        return text;
    };
    struct Case
    {
        QString text;
        bool add;
        bool del;
        int count;
    };
    // Adding is allowed below 20 regions and deleting above none. A text with 21 is loaded whole
    // and not cut down. Text that cannot be read gives an empty set, and so does an active index
    // outside the set, like 5 with two regions, even though the regions themselves are well
    // formed.
    for (const Case& c : {Case{"0", true, false, 0}, Case{many(19), true, true, 19}, Case{many(20), false, true, 20},
                          Case{many(21), false, true, 21}, Case{"garbage", true, false, 0},
                          Case{"2 5 1 0 0 0.2 0.2 0 0.4 1 0 0 0.2 0.2 0 0.4", true, false, 0}}) {
        p.control.SetValueWithKey(kRegions, c.text);
        EXPECT_EQ(p.control.regionSet().count(), c.count) << c.text.left(20).toStdString();
        EXPECT_EQ(p.control.button(InPreviewRegionsControl::AddRadial)->isEnabled(), c.add);
        EXPECT_EQ(p.control.button(InPreviewRegionsControl::DeleteActive)->isEnabled(), c.del);
    }
    // Adding the twentieth disables the add buttons.
    p.control.SetValueWithKey(kRegions, many(19));
    // From here the limit is reached by a click and not by a loaded value, so the buttons must
    // also be updated after the control's own changes.
    p.control.button(InPreviewRegionsControl::AddPlanar)->click();
    EXPECT_EQ(p.control.regionSet().count(), 20);
    EXPECT_FALSE(p.control.button(InPreviewRegionsControl::AddHalfPlanar)->isEnabled());
}

TEST(InPreviewRegionsControlTest, ActionsAddNearTheCentreAndResetKeepsTheKind)
{
    Preview p;
    p.control.SetValueWithKey(kRegions, "0");
    for (int i = 0; i < 10; ++i) {
        p.control.button(InPreviewRegionsControl::AddRadial)->click();
        const auto c = p.control.regionSet().at(i)->center();
        // 0.05 of the diagonal is 25 pixels here, so each new region stays within that of the
        // middle in both directions.
        EXPECT_LT(std::abs(c.first), 0.05);
        EXPECT_LT(std::abs(c.second), 0.05);
        // A new region goes to the end of the set and becomes the active one.
        EXPECT_EQ(p.control.regionSet().active, i);
    }
    p.control.button(InPreviewRegionsControl::AddHalfPlanar)->click();
    // The half-planar region was added last and is active, so reset leaves one region of that
    // kind, now exactly in the middle.
    p.control.button(InPreviewRegionsControl::Reset)->click();
    ASSERT_EQ(p.control.regionSet().count(), 1);
    EXPECT_EQ(p.control.regionSet().at(0)->kind(), 3);
    EXPECT_EQ(p.control.regionSet().at(0)->center(), std::make_pair(0.0, 0.0));
    p.control.SetValueWithKey(kRegions, "0");
    p.events.clear();
    // Delete with nothing to delete still runs the action.
    p.control.button(InPreviewRegionsControl::DeleteActive)->setEnabled(true);
    // Called directly with an empty set. It still sends the empty value, the undo step and the
    // action.
    p.control.DeleteButtonClicked(false);
    EXPECT_EQ(p.events, QStringList({"V BKre 0", "U", "A"}));
    p.control.button(InPreviewRegionsControl::Reset)->click();
    // With no active region to take the kind from, reset makes a radial one.
    EXPECT_EQ(p.control.regionSet().at(0)->kind(), 1);
}

// Reset in the middle of a drag abandons it: the release sends nothing.
TEST(InPreviewRegionsControlTest, HomeDuringADragEndsIt)
{
    Preview p;
    p.control.SetValueWithKey(kRegions, "1 0 1 0 0 0.2 0.2 0 0.4");
    const QPointF c = p.centre(0);
    p.mouse(QEvent::GraphicsSceneMousePress, c);
    p.mouse(QEvent::GraphicsSceneMouseMove, c + QPointF(10, 0));
    // Without a running drag the checks after Home would pass for nothing.
    ASSERT_TRUE(p.control.isDragging());
    p.key(QEvent::KeyRelease, Qt::Key_Home);
    EXPECT_FALSE(p.control.isDragging());
    // Drops what the drag and the reset have sent. The mouse button still counts as held, so the
    // move and release below are the rest of the abandoned drag.
    p.events.clear();
    p.mouse(QEvent::GraphicsSceneMouseMove, c + QPointF(30, 0));
    p.mouse(QEvent::GraphicsSceneMouseRelease, c + QPointF(30, 0), Qt::NoButton);
    EXPECT_TRUE(p.events.isEmpty());
}

// A press on a region gives the control the keys; Delete and Backspace then
// delete the active region at their release and never reach a Delete
// shortcut of the window around the control (the photographs' Remove).
TEST(InPreviewRegionsControlTest, DeleteKeysGoToTheRegionsNotToTheWindow)
{
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        QWidget window;
        int removes = 0;
        auto* remove = new QAction(&window);
        // The same two keys the control uses. In an active window the action would take them
        // unless the control claims them first.
        remove->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(QKeySequence::Delete)});
        window.addAction(remove);
        QObject::connect(remove, &QAction::triggered, &window, [&removes] { ++removes; });
        Preview p;
        // A widget gets keyboard focus only inside a shown, active window, so this test gives the
        // control a parent, unlike the others.
        p.control.setParent(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        p.control.SetValueWithKey(kRegions, "2 1 1 0.2 0 0.1 0.1 0 0.4 1 -0.2 0 0.1 0.1 0 0.4");
        const QPointF c = p.centre(1);
        p.mouse(QEvent::GraphicsSceneMousePress, c);
        p.mouse(QEvent::GraphicsSceneMouseRelease, c, Qt::NoButton);
        // Focus may arrive only after some events have been handled, hence the wait of up to a
        // second. The base is named because the graphics item has a hasFocus of its own.
        ASSERT_TRUE(QTest::qWaitFor([&p] { return p.control.QWidget::hasFocus(); }, 1000)) << key;
        p.events.clear();
        // keyClick offers the key to the shortcuts first, as a real key press would. The key()
        // helper would skip them and the test would prove nothing.
        QTest::keyClick(&p.control, key);
        EXPECT_EQ(removes, 0) << key << ": the window's shortcut fired";
        EXPECT_EQ(p.control.regionSet().count(), 1) << key;
        EXPECT_EQ(p.shortEvents(), QStringList({"V BKre 1 0", "U", "A"})) << key;
        p.control.setParent(nullptr);
    }
}

// The activation animation: the new region grows over 200 ms and the one
// it replaces fades out; a second action does not restart it.
TEST(InPreviewRegionsControlTest, ActivationAnimation)
{
    Preview p;
    p.control.SetValueWithKey(kRegions, "1 0 1 0 0 0.2 0.2 0 0.4");
    // Kept to compare by identity: the region that fades out must be this very object, not an
    // equal copy.
    const SingleRegionPtr before = p.control.regionSet().at(0);
    p.control.button(InPreviewRegionsControl::AddPlanar)->click();
    EXPECT_EQ(p.control.fading(), before);
    EXPECT_LT(p.control.progress(), 0.5);
    // Lets part of the 200 ms pass, so that a restart would show as a time below the one read
    // next.
    QTest::qWait(60);
    const int elapsed = p.control.animation()->currentTime();
    p.control.button(InPreviewRegionsControl::AddRadial)->click();
    EXPECT_GE(p.control.animation()->currentTime(), elapsed);
    waitUntil([&] { return p.control.animation()->state() == QTimeLine::NotRunning; });
    // At the end the replaced region is let go, and a progress of 1 means that the active one is
    // drawn at full size.
    EXPECT_EQ(p.control.fading(), nullptr);
    EXPECT_DOUBLE_EQ(p.control.progress(), 1.0);
}

// Hovering marks the zone under the pointer and repaints only when the
// (region, zone) pair changes; a press on nothing dims the regions and is
// left to what lies below.
TEST(InPreviewRegionsControlTest, HoverAndPressOnNothing)
{
    Preview p;
    p.control.SetValueWithKey(kRegions, "2 0 1 0 0 0.2 0.2 0 0.4 1 0.3 0.2 0.05 0.05 0 0.4");
    // A hover needs no button and is sent straight to the item, like the mouse events.
    auto hover = [&p](QPointF pos) {
        QGraphicsSceneHoverEvent e(QEvent::GraphicsSceneHoverMove);
        e.setPos(pos);
        p.scene.sendEvent(p.item(), &e);
    };
    const QPointF c = p.centre(0);
    // Offsets are from the centre of the active region. (60, 0) lies on the inner edge along the
    // axis and gives zone 5. (42.4, 42.4) is also about 60 from the centre, but on the diagonal,
    // and gives 3. (0, 138) is 2 short of the outer edge, within reach, and gives 4.
    struct Case
    {
        QPointF offset;
        int zone;
        const char* tip;
    };
    // Radii 100, feather 0.4 (inner 60, outer 140), zoom 1: 20 item units of reach.
    for (const Case& k : {Case{QPointF(0, 0), 2, "Click to drag this region"},
                          Case{QPointF(60, 0), 5, "Drag to stretch and rotate this region"},
                          Case{QPointF(42.4, 42.4), 3, "Drag to stretch or shrink the region"},
                          Case{QPointF(0, 138), 4, "Drag to increase or decrease feathering"}}) {
        hover(c + k.offset);
        EXPECT_EQ(p.control.regionSet().at(0)->hoverZone, k.zone) << k.tip;
        EXPECT_EQ(p.item()->toolTip(), QString(k.tip));
    }
    hover(p.centre(1));
    // Region 1 is not active, so its centre gives zone 1 and not 2. Region 0 goes back to 0 in the
    // same step: only the region under the pointer stays marked.
    EXPECT_EQ(p.control.regionSet().at(1)->hoverZone, 1);
    EXPECT_EQ(p.control.regionSet().at(0)->hoverZone, 0);
    EXPECT_EQ(p.item()->toolTip(), "Click to expand this collapsed region");

    // Inside the shape but on no zone (the marker square's corner).
    p.events.clear();
    // Built by hand so that its accepted flag can be read. It is set to accepted first, and the
    // control has to clear it, since the scene passes only ignored presses on to the items below.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setPos(p.centre(1) + QPointF(45, 45));
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setAccepted(true);
    p.scene.sendEvent(p.item(), &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_DOUBLE_EQ(p.item()->opacity(), 0.3);
    EXPECT_TRUE(p.events.isEmpty());
    EXPECT_FALSE(p.control.isDragging());
}

} // namespace
