#include "BrowserFixture.h"

#include "app/shell/UsageCounters.h"

#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTimer>

#include <functional>

namespace {

class SceneTest : public BrowserFixture
{ };

TEST_F(SceneTest, FilmStripShowsOnlyForMoreThanOneImage)
{
    addImage(1200, 800, "one.jpg");
    makeWindow(1200, 800);
    EXPECT_EQ(scene()->currentState(), MainScene::Preview);
    EXPECT_FALSE(scene()->isFilmStripShown());
    EXPECT_FALSE(browser()->isVisible());

    addImage(1200, 800, "two.jpg");
    QMetaObject::invokeMethod(scene(), "InitializeScene");
    settle(20);
    EXPECT_TRUE(scene()->isFilmStripShown());
    EXPECT_TRUE(browser()->isVisible());
    EXPECT_DOUBLE_EQ(browser()->opacity(), 1.0);
    EXPECT_EQ(browser()->itemCount(), 2);
}

TEST_F(SceneTest, GridAndPreviewTransitionsRunOnceEachWay)
{
    for (int i = 0; i < 3; ++i)
        addImage(1200, 800, QStringLiteral("img%1.jpg").arg(i));
    makeWindow(1200, 800);
    transitionDuration = 40;
    ASSERT_EQ(scene()->currentState(), MainScene::Preview);
    BrowserImageItem* shown = scene()->previewSourceItem();
    ASSERT_NE(shown, nullptr);

    // Opening the one already shown does nothing.
    scene()->openPreview(shown);
    EXPECT_EQ(scene()->currentState(), MainScene::Preview);

    QSignalSpy states(scene(), &MainScene::currentStateChanged);
    uiUsageCounts().clear();
    scene()->zoomGrid();
    EXPECT_EQ(scene()->currentState(), MainScene::PreviewToGrid);
    EXPECT_EQ(uiUsageCounts().value("GridPreviewToggled"), 0) << "counted when the change is done";
    waitForState(MainScene::Grid);
    EXPECT_EQ(uiUsageCounts().value("GridPreviewToggled"), 1);
    EXPECT_EQ(scene()->previewItem(), nullptr);
    EXPECT_EQ(states.size(), 1);
    EXPECT_FALSE(browser()->isStripMode());

    QSignalSpy fitted(scene(), &MainScene::ZoomWasFit);
    scene()->openPreview(browser()->thumbnailAt(2));
    EXPECT_EQ(scene()->currentState(), MainScene::GridToPreview);
    waitForState(MainScene::Preview);
    ASSERT_NE(scene()->previewItem(), nullptr);
    EXPECT_EQ(scene()->previewItem()->media(), browser()->thumbnailAt(2)->media);
    EXPECT_EQ(fitted.size(), 1);
    EXPECT_TRUE(browser()->isStripMode());
    EXPECT_EQ(uiUsageCounts().value("GridPreviewToggled"), 2) << "both ways count";

    // A 1:1 request from the grid ends at 1:1.
    scene()->zoomGrid();
    waitForState(MainScene::Grid);
    QSignalSpy oneToOne(scene(), &MainScene::ZoomWasSetToOneToOne);
    browser()->makeSelected(browser()->thumbnailAt(1));
    scene()->zoomOneToOne();
    waitUntil([&] { return !oneToOne.isEmpty(); });
    EXPECT_EQ(oneToOne.size(), 1);
    EXPECT_DOUBLE_EQ(scene()->previewItem()->scale(), 1.0);
}

// A quick click on the fitted preview zooms to 1:1 and back; a double click
// returns to the grid and leaves no pending zoom for the next preview.
TEST_F(SceneTest, ClicksOnThePreviewToggleOneToOneAndDoubleClickReturns)
{
    addImage(3000, 2000, "a.jpg");
    addImage(3000, 2000, "b.jpg");
    makeWindow(1000, 700);
    transitionDuration = 30;
    waitForGeometry();
    PreviewItem* preview = scene()->previewItem();
    ASSERT_NE(preview, nullptr);
    const qreal fit = preview->scale();
    ASSERT_LT(fit, 1.0);
    const QPoint centre = view()->mapFromScene(preview->mapToScene(preview->boundingRect().center()));
    uiUsageCounts().clear();
    // Each zoom announces its end; the detector waits half the double-click
    // interval before it starts one, longer on a loaded machine.
    QSignalSpy oneToOne(scene(), &MainScene::ZoomWasSetToOneToOne);
    QSignalSpy fitted(scene(), &MainScene::ZoomWasFit);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    waitUntil([&] { return !oneToOne.isEmpty(); });
    EXPECT_DOUBLE_EQ(scene()->previewItem()->scale(), 1.0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    waitUntil([&] { return !fitted.isEmpty(); });
    EXPECT_DOUBLE_EQ(scene()->previewItem()->scale(), fit);
    EXPECT_EQ(uiUsageCounts().value("PreviewSingleClick"), 2);
    EXPECT_EQ(oneToOne.size(), 1);

    // The transition outlasts the single-click detector.
    transitionDuration = 500;
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    waitForState(MainScene::Grid);
    EXPECT_EQ(uiUsageCounts().value("PreviewSingleClick"), 2) << "a double click is no single click";
    transitionDuration = 30;
    scene()->openPreview(browser()->thumbnailAt(1));
    waitForState(MainScene::Preview);
    EXPECT_DOUBLE_EQ(scene()->previewItem()->scale(), fit);
    EXPECT_TRUE(scene()->isFitMode());
}

TEST_F(SceneTest, SelectingAnotherImageInThePreviewReplacesItFittedAndAnnounces)
{
    for (int i = 0; i < 3; ++i)
        addImage(1200 + i, 800, QStringLiteral("img%1.jpg").arg(i));
    makeWindow(1200, 800);
    QList<QString> order;
    QObject::connect(scene(), &MainScene::ZoomWasFit, [&] { order.append("fit"); });
    QObject::connect(scene(), &MainScene::currentImageChanged, [&] { order.append("image"); });
    MediaParamsPtr emitted;
    QObject::connect(scene(), &MainScene::newParametersFromBrowser, [&](MediaParamsPtr p) { emitted = p; });
    browser()->makeSelected(browser()->thumbnailAt(2));
    EXPECT_EQ(order, (QList<QString>{"fit", "image"}));
    ASSERT_NE(scene()->previewItem(), nullptr);
    EXPECT_EQ(scene()->previewItem()->imageSize(), QSize(1202, 800));
    ASSERT_TRUE(emitted);
    // The set carries every registered key, also those the image never stored.
    EXPECT_TRUE(emitted->contains(kKeyModified));
}

TEST_F(SceneTest, RemovingEveryImageInThePreviewGoesBackToTheGrid)
{
    addImage(1200, 800, "a.jpg");
    addImage(1200, 800, "b.jpg");
    makeWindow(1200, 800);
    transitionDuration = 20;
    browser()->selectAll();
    MediaItemPtr last;
    QPixmap lastPixmap(1, 1);
    QObject::connect(scene(), &MainScene::currentImageChanged, [&](MediaItemPtr m, QPixmap p) {
        last = m;
        lastPixmap = p;
    });
    // The confirmation is answered by the test's stand-in for the user.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(QMessageBox::Yes)->click();
    });
    scene()->removeSelected();
    waitForState(MainScene::Grid);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->GetPath().isEmpty());
    EXPECT_TRUE(lastPixmap.isNull());
    EXPECT_TRUE(DBManager::instance()->GetItems(MediaItem::AnyKind, 0)->isEmpty());
}

TEST_F(SceneTest, APreviewReplacedBySelectionGivesUpItsOverlaysAndGoesWithTheScene)
{
    addImage(1200, 800, "a.jpg");
    addImage(1200, 800, "b.jpg");
    makeWindow(1200, 800);
    ASSERT_EQ(scene()->currentState(), MainScene::Preview);
    // An overlay of an in-preview control; the control owns it.
    auto* overlay = new QGraphicsRectItem(0, 0, 10, 10);
    scene()->overlayItems.append(overlay);
    browser()->nextImage();
    QPointer<PreviewItem> first = scene()->previewItem();
    ASSERT_TRUE(first);
    EXPECT_EQ(overlay->parentItem(), first.data());

    browser()->previousImage();
    ASSERT_NE(scene()->previewItem(), first.data());
    ASSERT_TRUE(first) << "deleted on the event loop, not in the middle of a selection";
    EXPECT_EQ(overlay->parentItem(), scene()->previewItem());
    EXPECT_FALSE(first->childItems().contains(overlay));

    // The window goes with its controls and their overlays before the event
    // loop runs again: the replaced preview goes with the scene, and never
    // looks at the overlay (AddressSanitizer reports a read of it).
    scene()->overlayItems.clear();
    delete overlay;
    TestApplication::instance()->window.reset();
    window = nullptr;
    EXPECT_TRUE(first.isNull());
}

// Opens the scene's context menu at a point of the empty background as a
// right click does, hands the menu to `use` once it shows, and answers
// whether one showed. `use` ends the menu.
bool withContextMenu(MainScene* scene, const std::function<void(QMenu*)>& use)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        shown = true;
        use(menu);
    });
    poll.start();
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScenePos(QPointF(5, 5));
    event.setReason(QGraphicsSceneContextMenuEvent::Mouse);
    QCoreApplication::sendEvent(scene, &event);
    poll.stop();
    return shown;
}

// The entries of a menu with their check marks, separators left out.
QStringList checkedEntries(QMenu* menu, QStringList* all = nullptr)
{
    QStringList checked;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (all)
            all->append(action->text());
        if (action->isChecked())
            checked.append(action->text());
    }
    return checked;
}

TEST_F(SceneTest, BackgroundPreferenceAndContextMenuChecks)
{
    makeWindow(800, 600, false);
    EXPECT_EQ(scene()->backgroundBrush().color(), QColor(34, 34, 34));
    const QStringList presets = {"White Background",     "Light Gray Background",   "Medium Gray Background",
                                 "Dark Gray Background", "Almost Black Background", "Black Background"};

    // The entry of the current background is checked; a colour of no entry
    // checks none. On the empty background the menu holds the six entries.
    struct Case
    {
        int grey;
        QStringList checked;
    };
    const Case cases[] = {{34, {"Almost Black Background"}}, {140, {"Medium Gray Background"}}, {77, {}}};
    for (const Case& c : cases) {
        scene()->setBackgroundBrush(QBrush(QColor(c.grey, c.grey, c.grey)));
        QStringList entries;
        QStringList checked;
        EXPECT_TRUE(withContextMenu(scene(), [&](QMenu* menu) {
            checked = checkedEntries(menu, &entries);
            menu->close();
        })) << c.grey;
        EXPECT_EQ(entries, presets) << c.grey;
        EXPECT_EQ(checked, c.checked) << c.grey;
    }

    // Choosing an entry sets the background and stores it.
    EXPECT_TRUE(withContextMenu(scene(), [](QMenu* menu) {
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    }));
    EXPECT_EQ(scene()->backgroundBrush().color(), QColor(255, 255, 255));
    QSettings settings;
    settings.beginGroup("FilterDialog");
    EXPECT_EQ(settings.value("sceneBackground").value<QBrush>().color(), QColor(255, 255, 255));

    // While another program is active no menu opens.
    window->appState = Qt::ApplicationInactive;
    EXPECT_FALSE(withContextMenu(scene(), [](QMenu* menu) { menu->close(); }));
    window->appState = Qt::ApplicationActive;

    // A stored value that is no brush gives no background brush.
    settings.setValue("sceneBackground", QStringLiteral("not a brush"));
    settings.sync();
    MainScene other(&server);
    EXPECT_EQ(other.backgroundBrush().style(), Qt::NoBrush);
    settings.remove("sceneBackground");
}

struct DropCase
{
    int hostKind;
    bool urls;
    bool accepted;
};

TEST_F(SceneTest, FilesAreDroppedOnlyInTheStandaloneProgram)
{
    makeWindow(800, 600, false);
    const DropCase cases[] = {
        {IHostAdapter::Standalone, true, true},
        {IHostAdapter::Standalone, false, false},
        {IHostAdapter::ExternalEditor, true, false},
        {IHostAdapter::PluginSession, true, false},
    };
    for (const DropCase& c : cases) {
        TestApplication::instance()->host.kind = c.hostKind;
        QMimeData data;
        if (c.urls)
            data.setUrls({QUrl::fromLocalFile("/nonexistent/x.jpg")});
        else
            data.setText("text");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(view()->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.hostKind << " " << c.urls;
        window->dropped.clear();
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &drop);
        EXPECT_EQ(!window->dropped.isEmpty(), c.accepted);
    }
}

} // namespace
