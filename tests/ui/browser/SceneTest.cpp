#include "BrowserFixture.h"

#include "app/shell/UsageCounters.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleHints>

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
    settle(150);
    EXPECT_EQ(scene()->currentState(), MainScene::Grid);
    EXPECT_EQ(uiUsageCounts().value("GridPreviewToggled"), 1);
    EXPECT_EQ(scene()->previewItem(), nullptr);
    EXPECT_EQ(states.size(), 1);
    EXPECT_FALSE(browser()->isStripMode());

    QSignalSpy fitted(scene(), &MainScene::ZoomWasFit);
    scene()->openPreview(browser()->thumbnailAt(2));
    EXPECT_EQ(scene()->currentState(), MainScene::GridToPreview);
    settle(150);
    EXPECT_EQ(scene()->currentState(), MainScene::Preview);
    ASSERT_NE(scene()->previewItem(), nullptr);
    EXPECT_EQ(scene()->previewItem()->media(), browser()->thumbnailAt(2)->media);
    EXPECT_EQ(fitted.size(), 1);
    EXPECT_TRUE(browser()->isStripMode());
    EXPECT_EQ(uiUsageCounts().value("GridPreviewToggled"), 2) << "both ways count";

    // A 1:1 request from the grid ends at 1:1.
    scene()->zoomGrid();
    settle(150);
    QSignalSpy oneToOne(scene(), &MainScene::ZoomWasSetToOneToOne);
    browser()->makeSelected(browser()->thumbnailAt(1));
    scene()->zoomOneToOne();
    settle(150);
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
    settle(80);
    PreviewItem* preview = scene()->previewItem();
    ASSERT_NE(preview, nullptr);
    const qreal fit = preview->scale();
    ASSERT_LT(fit, 1.0);
    const QPoint centre = view()->mapFromScene(preview->mapToScene(preview->boundingRect().center()));
    uiUsageCounts().clear();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2 + 150);
    EXPECT_DOUBLE_EQ(scene()->previewItem()->scale(), 1.0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2 + 150);
    EXPECT_DOUBLE_EQ(scene()->previewItem()->scale(), fit);
    EXPECT_EQ(uiUsageCounts().value("PreviewSingleClick"), 2);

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
    settle(100);
    EXPECT_EQ(scene()->currentState(), MainScene::Grid);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->GetPath().isEmpty());
    EXPECT_TRUE(lastPixmap.isNull());
    EXPECT_TRUE(DBManager::instance()->GetItems(MediaItem::AnyKind, 0)->isEmpty());
}

TEST_F(SceneTest, BackgroundPreferenceAndContextMenuChecks)
{
    makeWindow(800, 600, false);
    EXPECT_EQ(scene()->backgroundBrush().color(), QColor(34, 34, 34));
    scene()->setBackgroundBrush(QBrush(QColor(140, 140, 140)));
    QSettings settings;
    settings.beginGroup("FilterDialog");
    EXPECT_EQ(settings.value("sceneBackground").value<QBrush>().color(), QColor(140, 140, 140));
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
