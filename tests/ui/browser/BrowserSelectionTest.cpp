#include "BrowserFixture.h"

#include "base/qt/FileNameCodec.h"
#include "library/media/ImageMediaItem.h"

#include <QSignalSpy>

namespace {

// Six images in a grid of three columns (two rows), nothing selected.
class BrowserSelectionTest : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        for (int i = 0; i < 6; ++i)
            addImage(1200, 800, QStringLiteral("img%1.jpg").arg(i));
        makeWindow(3 * 200 + 1, 700);
        transitionDuration = 1;
        scene()->zoomGrid();
        waitForState(MainScene::Grid);
        scene()->ThumbSizeChanged(200);
        ASSERT_EQ(browser()->columnCount(), 3);
        browser()->clearSelection(false);
        spy = std::make_unique<QSignalSpy>(browser(), &BrowserItem::currentImageChanged);
    }

    BrowserImageItem* t(int i) const { return browser()->thumbnailAt(i); }

    // The arguments of the signals sent since the last call.
    QList<BrowserImageItem*> signalled()
    {
        QList<BrowserImageItem*> out;
        for (const QList<QVariant>& args : *spy)
            out.append(args.at(0).value<BrowserImageItem*>());
        spy->clear();
        return out;
    }

    void select(std::initializer_list<int> indexes)
    {
        for (int i : indexes)
            browser()->addToSelection(t(i));
        spy->clear();
    }

    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(BrowserSelectionTest, ClearingAnEmptySelectionSignalsOnlyWhenAsked)
{
    browser()->clearSelection();
    EXPECT_EQ(signalled(), QList<BrowserImageItem*>{nullptr});
    browser()->clearSelection(false);
    EXPECT_TRUE(signalled().isEmpty());
}

TEST_F(BrowserSelectionTest, SecondThumbnailMakesTheFirstTheSilentMaster)
{
    browser()->addToSelection(t(0));
    EXPECT_EQ(signalled(), QList<BrowserImageItem*>{t(0)});
    browser()->addToSelection(t(2));
    EXPECT_TRUE(signalled().isEmpty());
    EXPECT_EQ(browser()->masterItem(), t(0));
    EXPECT_EQ(browser()->currentImage(), t(0));
}

struct RemovalCase
{
    const char* what;
    std::vector<int> selected; // in selection order; the first becomes master
    int removed;
    int master;                // -1 none
    int current;               // -1 none
    std::vector<int> signals_; // arguments of the signals, -1 = null
};

TEST_F(BrowserSelectionTest, RemovingFromTheSelectionFollowsTheMasterRules)
{
    const RemovalCase cases[] = {
        {"master of three", {1, 4, 3}, 1, 4, 4, {4}},
        {"non-master of two", {1, 4}, 4, -1, 1, {}},
        {"master of two", {1, 4}, 1, -1, 4, {4}},
        {"only one", {5}, 5, -1, -1, {-1}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.what);
        browser()->clearSelection(false);
        for (int i : c.selected)
            browser()->addToSelection(t(i));
        spy->clear();
        browser()->removeFromSelection(t(c.removed));
        EXPECT_EQ(browser()->masterItem(), c.master < 0 ? nullptr : t(c.master));
        EXPECT_EQ(browser()->currentImage(), c.current < 0 ? nullptr : t(c.current));
        QList<BrowserImageItem*> expected;
        for (int s : c.signals_)
            expected.append(s < 0 ? nullptr : t(s));
        EXPECT_EQ(signalled(), expected);
    }
}

TEST_F(BrowserSelectionTest, RangeFromTheMasterSelectsJustTheRangeSilently)
{
    select({1, 2});
    browser()->selectRange(t(1), t(4));
    EXPECT_TRUE(signalled().isEmpty());
    EXPECT_EQ(browser()->masterItem(), t(1));
    QSet<BrowserImageItem*> expected{t(1), t(2), t(3), t(4)};
    EXPECT_EQ(QSet<BrowserImageItem*>(browser()->selectedThumbnails().begin(), browser()->selectedThumbnails().end()),
              expected);
}

TEST_F(BrowserSelectionTest, SelectAllAndDeselectAllButMaster)
{
    browser()->selectAll();
    EXPECT_EQ(browser()->selectedThumbnails().size(), 6);
    EXPECT_EQ(signalled(), QList<BrowserImageItem*>{t(0)});
    browser()->deselectAllButMaster();
    EXPECT_EQ(browser()->selectedThumbnails(), QList<BrowserImageItem*>{t(0)});
    // With one selected nothing changes.
    browser()->deselectAllButMaster();
    EXPECT_EQ(browser()->selectedThumbnails(), QList<BrowserImageItem*>{t(0)});
}

TEST_F(BrowserSelectionTest, RemovingThreeSelectedSignalsNullOnceAndLeavesNoMaster)
{
    select({0, 2, 4});
    browser()->removeSelected();
    EXPECT_EQ(signalled(), QList<BrowserImageItem*>{nullptr});
    EXPECT_EQ(browser()->masterItem(), nullptr);
    EXPECT_EQ(DBManager::instance()->GetItems(MediaItem::AnyKind, 0)->size(), 3);
}

struct KeyCase
{
    const char* what;
    std::vector<int> selected; // first is master when more than one
    void (BrowserItem::*slot)();
    std::vector<int> afterSelection;
    int afterMaster; // -1 none
};

TEST_F(BrowserSelectionTest, ArrowKeysMoveTheCurrentImageWithoutWrapping)
{
    // Grid of three columns: 0 1 2 / 3 4 5.
    const KeyCase cases[] = {
        {"right, nothing selected", {}, &BrowserItem::nextImage, {5}, -1},
        {"left, nothing selected", {}, &BrowserItem::previousImage, {0}, -1},
        {"up, nothing selected", {}, &BrowserItem::upImage, {0}, -1},
        {"down, nothing selected", {}, &BrowserItem::downImage, {5}, -1},
        {"right", {1}, &BrowserItem::nextImage, {2}, -1},
        {"right at the end", {5}, &BrowserItem::nextImage, {5}, -1},
        {"left at the start", {0}, &BrowserItem::previousImage, {0}, -1},
        {"down a row", {1}, &BrowserItem::downImage, {4}, -1},
        {"down in the last row", {4}, &BrowserItem::downImage, {4}, -1},
        {"up in the first row", {2}, &BrowserItem::upImage, {2}, -1},
        {"up a row", {5}, &BrowserItem::upImage, {2}, -1},
        {"right moves the master", {1, 3, 5}, &BrowserItem::nextImage, {1, 3, 5}, 3},
        {"right wraps the master inside", {5, 1, 3}, &BrowserItem::nextImage, {5, 1, 3}, 1},
        {"left moves the master", {3, 1, 5}, &BrowserItem::previousImage, {3, 1, 5}, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        browser()->clearSelection(false);
        for (int i : c.selected)
            browser()->addToSelection(t(i));
        if (c.selected.size() > 1) {
            browser()->markMaster(browser()->masterItem(), false);
            // addToSelection made the first the master already.
            browser()->markMaster(t(c.selected.front()), true);
        }
        (browser()->*c.slot)();
        QList<BrowserImageItem*> expected;
        for (int i : c.afterSelection)
            expected.append(t(i));
        EXPECT_EQ(browser()->selectedThumbnails(), expected);
        if (c.afterMaster >= 0) {
            EXPECT_EQ(browser()->masterItem(), t(c.afterMaster));
        }
    }
}

// Shift grows a range away from the master and shrinks it back, silently
// and without scrolling; the first scroll request after it is dropped.
TEST_F(BrowserSelectionTest, ShiftArrowsGrowAndShrinkTheRange)
{
    browser()->makeSelected(t(1));
    spy->clear();
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods) {
        QTest::keyPress(view()->viewport(), k, mods);
        QTest::keyRelease(view()->viewport(), k, mods);
    };
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 2);
    EXPECT_EQ(browser()->masterItem(), t(1));
    EXPECT_TRUE(signalled().isEmpty());
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(browser()->selectedThumbnails(), QList<BrowserImageItem*>{t(1)});
    EXPECT_EQ(browser()->masterItem(), nullptr);

    // Shift+Down adds the row below; a plain Right then moves the master
    // inside the selection, which stays.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 4); // 1, 2, 3, 4
    key(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 4);
    EXPECT_EQ(browser()->masterItem(), t(2));
}

// Shift with the opposite vertical arrow gives back the rows it added, in
// either direction, and never the master.
TEST_F(BrowserSelectionTest, ShiftUpAndDownGiveBackTheRowsTheOtherAdded)
{
    auto key = [&](Qt::Key k) {
        QTest::keyPress(view()->viewport(), k, Qt::ShiftModifier);
        QTest::keyRelease(view()->viewport(), k, Qt::ShiftModifier);
    };
    browser()->makeSelected(t(1));
    key(Qt::Key_Down);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 4); // 1, 2, 3, 4
    key(Qt::Key_Up);
    EXPECT_EQ(browser()->selectedThumbnails(), QList<BrowserImageItem*>{t(1)});

    browser()->makeSelected(t(4));
    key(Qt::Key_Up);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 4); // 1, 2, 3, 4
    key(Qt::Key_Down);
    EXPECT_EQ(browser()->selectedThumbnails(), QList<BrowserImageItem*>{t(4)});
    // Let go of Shift: the application keeps the last event's modifiers.
    QTest::keyRelease(view()->viewport(), Qt::Key_Shift, Qt::NoModifier);
}

TEST_F(BrowserSelectionTest, SceneArrowKeysMapUpAndDownByState)
{
    browser()->makeSelected(t(1));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(scene(), &down);
    EXPECT_EQ(browser()->currentImage(), t(4));
    // In the preview Up and Down step through the strip instead.
    scene()->openPreview(t(4));
    waitForState(MainScene::Preview);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(scene(), &up);
    EXPECT_EQ(browser()->currentImage(), t(3));
    ASSERT_NE(scene()->previewItem(), nullptr);
    EXPECT_EQ(scene()->previewItem()->media(), t(3)->media);
}

// Mouse presses: plain, Ctrl and Shift, and both modifiers at once.
TEST_F(BrowserSelectionTest, ClicksSelectToggleAndExtend)
{
    auto press = [&](int i, Qt::KeyboardModifiers mods) {
        const QPoint at = view()->mapFromScene(t(i)->mapToScene(t(i)->boundingRect().center()));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, mods, at);
    };
    press(1, Qt::NoModifier);
    EXPECT_EQ(browser()->selectedThumbnails(), QList<BrowserImageItem*>{t(1)});
    press(3, Qt::ControlModifier);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 2);
    EXPECT_EQ(browser()->masterItem(), t(1));
    press(3, Qt::NoModifier); // a selected one with a master: the master moves
    EXPECT_EQ(browser()->masterItem(), t(3));
    EXPECT_EQ(browser()->selectedThumbnails().size(), 2);
    press(5, Qt::ShiftModifier);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 3); // 3, 4, 5
    press(0, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(browser()->selectedThumbnails().size(), 3);
}

// A picked screen point as a position on the image, for the vignette centre.
TEST_F(BrowserSelectionTest, ScreenPointsMapOntoTheSelectedThumbnail)
{
    browser()->makeSelected(t(1));
    auto global = [&](BrowserImageItem* item, QPointF local) {
        return QPointF(view()->viewport()->mapToGlobal(view()->mapFromScene(item->mapToScene(local))));
    };
    // Over another thumbnail: the centre of the image.
    EXPECT_EQ(scene()->globalToImagePosition(global(t(2), QPointF(100, 100))), QPointF(0.5, 0.5));
    // On the selected one's frame, outside its picture: (0, 0).
    EXPECT_EQ(scene()->globalToImagePosition(global(t(1), QPointF(2, 2))), QPointF(0, 0));
    // In its picture: fractions of the picture.
    const QRectF picture = t(1)->pixmapItem->mapRectToParent(t(1)->pixmapItem->boundingRect());
    const QPointF p = scene()->globalToImagePosition(global(t(1), picture.center()));
    EXPECT_NEAR(p.x(), 0.5, 0.02);
    EXPECT_NEAR(p.y(), 0.5, 0.02);
}

TEST_F(BrowserSelectionTest, ParameterChangesReachEverySelectedImageOnce)
{
    renderThumbnails();
    server.posted.clear();
    browser()->selectAll();
    browser()->removeFromSelection(t(5));
    browser()->removeFromSelection(t(4));
    browser()->removeFromSelection(t(3));
    ASSERT_EQ(browser()->selectedThumbnails().size(), 3);
    const int key = fourCharCode("TEst");
    // Two changes of one burst, with no event loop between them: a wait of
    // its own there outlasted the redraw's 10 ms tick on a loaded machine
    // and made the burst two.
    scene()->OnUIParameterChanged(key, 7);
    scene()->OnUIParameterChanged(key, 8);
    waitForRedraw();
    for (int i = 0; i < 3; ++i) {
        const MediaParams p = t(i)->media->GetParams();
        EXPECT_EQ(p.value(key).toInt(), 8);
        EXPECT_TRUE(p.value(kKeyModified).toBool());
    }
    EXPECT_FALSE(t(3)->media->GetParams().contains(key));
    // One re-render per changed thumbnail for the whole burst.
    EXPECT_EQ(server.postedOfKind(MediaCacheRequest::FilmStrip).size(), 3);

    // Nothing selected and no preview: nothing happens at all.
    browser()->clearSelection(false);
    server.posted.clear();
    scene()->OnUIParameterChanged(key, 9);
    settle(40);
    EXPECT_TRUE(server.posted.isEmpty());
}

TEST_F(BrowserSelectionTest, PasteAppliesTheCopiedSetThroughTheWindow)
{
    const int key = fourCharCode("TEst");
    t(0)->media->SetParam(key, 42);
    browser()->makeSelected(t(0));
    EXPECT_FALSE(window->pastePresetAction()->isEnabled());
    scene()->copySetting();
    EXPECT_TRUE(window->pastePresetAction()->isEnabled());
    browser()->clearSelection(false);
    for (int i : {2, 3, 4})
        browser()->addToSelection(t(i));
    server.posted.clear();
    window->pastePresetAction()->trigger();
    for (int i : {2, 3, 4})
        EXPECT_EQ(t(i)->media->GetParams().value(key).toInt(), 42);
    EXPECT_EQ(window->copies, 3);
    EXPECT_EQ(server.postedOfKind(MediaCacheRequest::FilmStrip).size(), 3);
}

} // namespace

// A photograph named in Latin-1: the tooltip shows the byte as the command
// line's messages do ("\\xe9"), never as U+FFFD.
TEST_F(BrowserSelectionTest, TooltipsShowBytesThatAreNotUtf8)
{
    auto media = std::make_shared<ImageMediaItem>();
    media->displayName = QStringLiteral("caf") + QChar(0xDC00 + 0xE9) + QStringLiteral(".jpg");
    BrowserImageItem item(media);
    EXPECT_EQ(item.toolTipText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("caf\\xe9.jpg"));
    EXPECT_EQ(FileNameCodec::shownName(QStringLiteral("\u00e9t\u00e9 ") + QChar(0xDC00 + 0xFF)),
              QStringLiteral("\u00e9t\u00e9 \\xff"))
        << "real accents stay";
}
