#include "BrowserFixture.h"

#include <QScrollBar>

#include <iostream>

namespace {

class BrowserLayoutTest : public BrowserFixture
{
protected:
    // A grid of count images, the scene back in its grid state.
    void makeGrid(int count, int width, int height, int thumbSize)
    {
        for (int i = 0; i < count; ++i)
            addImage(3000, 2000, QStringLiteral("img%1.jpg").arg(i));
        makeWindow(width, height);
        transitionDuration = 1;
        scene()->zoomGrid();
        waitForState(MainScene::Grid);
        scene()->ThumbSizeChanged(thumbSize);
    }
};

struct CellCase
{
    int viewWidth;
    int thumbSize;
    int cellSize;
    int columns;
};

TEST_F(BrowserLayoutTest, GridCellsGrowToFillWholeColumns)
{
    const CellCase cases[] = {
        {1010, 200, 202, 5}, // 5 columns with 10 pixels over: cells grow by 2
        {1000, 400, 333, 3}, // at the largest size one more column beats bigger cells
        {1000, 250, 250, 4}, // an exact fit stays
        {150, 200, 150, 1},  // a cell wider than the view shrinks to it
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.viewWidth << " thumb " << c.thumbSize);
        makeGrid(3, c.viewWidth, 800, c.thumbSize);
        EXPECT_EQ(browser()->gridCellSize(), c.cellSize);
        EXPECT_EQ(browser()->columnCount(), c.columns);
        TearDown();
        SetUp();
    }
}

TEST_F(BrowserLayoutTest, ThumbnailSizeIsClampedAndZoomStopsAtTheLimits)
{
    makeGrid(3, 1000, 800, 200);
    scene()->ThumbSizeChanged(1000);
    EXPECT_EQ(browser()->thumbnailSize(), 400);
    scene()->zoomIn();
    EXPECT_EQ(browser()->thumbnailSize(), 400);
    scene()->ThumbSizeChanged(10);
    EXPECT_EQ(browser()->thumbnailSize(), 30);
    scene()->zoomOut();
    EXPECT_EQ(browser()->thumbnailSize(), 30);
    scene()->zoomIn();
    EXPECT_EQ(browser()->thumbnailSize(), 60);
}

TEST_F(BrowserLayoutTest, GridScrollBarAppearsOnlyWhenTheGridIsTaller)
{
    makeGrid(4, 1000, 300, 250); // one row of 250: shorter than the view
    EXPECT_FALSE(scene()->gridScrollBar()->isVisible());
    makeGrid(0, 1000, 300, 250);
    TearDown();
    SetUp();
    makeGrid(8, 1000, 300, 250); // two rows: 503 high
    QScrollBar* bar = scene()->gridScrollBar();
    EXPECT_TRUE(bar->isVisible());
    const int toolBar = window->toolBarWidget->height();
    EXPECT_EQ(bar->maximum(), int(browser()->boundingRect().height()) - 300 + toolBar);
    EXPECT_GT(bar->pageStep(), 0);
}

// A minimised window lays out at zero size: no division by the view's size
// may happen, and nothing is laid out to scroll.
TEST_F(BrowserLayoutTest, ZeroSizedViewLaysOutWithoutScrollRanges)
{
    makeGrid(50, 1000, 600, 200);
    view()->setFixedSize(0, 0);
    settle(0);
    scene()->viewResized();
    scene()->layoutScene();
    EXPECT_FALSE(scene()->gridScrollBar()->isVisible());
    EXPECT_GE(browser()->gridCellSize(), BrowserItem::kMinThumb);

    // The same in the film strip under the preview.
    view()->setFixedSize(1000, 600);
    settle(0);
    scene()->viewResized();
    scene()->zoomToFit();
    waitForState(MainScene::Preview);
    view()->setFixedSize(0, 0);
    settle(0);
    scene()->viewResized();
    EXPECT_TRUE(browser()->isStripMode());
}

TEST_F(BrowserLayoutTest, FlatListListsImagesBeforeSubfoldersDepthFirst)
{
    makeWindow(800, 600, false);
    auto image = [](const char* name) {
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(QStringLiteral("/nonexistent/") + name);
        item->SetImageSize({100, 100});
        return item;
    };
    auto a = image("a.jpg"), b = image("b.jpg"), c = image("c.jpg"), d = image("d.jpg");
    auto f = std::make_shared<FolderMediaItem>();
    auto g = std::make_shared<FolderMediaItem>();
    f->path = "F";
    g->path = "G";
    f->children = std::make_shared<MediaList>(MediaList{b, g});
    g->children = std::make_shared<MediaList>(MediaList{c});
    scene()->selectedFoldersHaveChanged(std::make_shared<MediaList>(MediaList{a, f, d}));
    const MediaList expected{a, d, f, b, g, c};
    EXPECT_EQ(*scene()->flatMediaList(), expected);
}

// Scrolling that restarts the clock every 15 ms asks for nothing; 50 ms
// after it stops the visible and adjacent pages are asked for, once.
TEST_F(BrowserLayoutTest, ThumbnailsAreRequestedOnlyOnceScrollingHasSettled)
{
    makeGrid(300, 1000, 600, 200);
    renderThumbnails();

    // A loaded machine may sleep past the 50 ms between two scroll steps,
    // and the browser then rightly asks; such a run says nothing, so the
    // scroll is run again from the top, a few times at most.
    bool quiet = false;
    for (int attempt = 0; attempt < 5 && !quiet; ++attempt) {
        scene()->gridScrollBar()->setValue(0);
        waitForThumbnails();
        server.posted.clear();
        browser()->markAllThumbnailsStale();
        QElapsedTimer clock, sinceScroll;
        clock.start();
        int y = 0;
        quiet = true;
        while (clock.elapsed() < 300) {
            y += 40;
            scene()->gridScrollBar()->setValue(y);
            sinceScroll.start();
            settle(15); // well inside the 50 ms the view must be still
            if (sinceScroll.elapsed() >= 40) {
                quiet = false;
                break;
            }
            EXPECT_TRUE(server.postedOfKind(MediaCacheRequest::FilmStrip).isEmpty()) << clock.elapsed();
        }
    }
    ASSERT_TRUE(quiet) << "no scroll run kept its steps inside 40 ms";
    // The requests come 50 ms after the last step, late on a loaded machine;
    // then a little longer for any second batch, which must not come.
    waitForThumbnails();
    settle(100);
    const auto posted = server.postedOfKind(MediaCacheRequest::FilmStrip);
    ASSERT_FALSE(posted.isEmpty());

    // Every request is for a cell of a visible page or of the page just
    // before or after them, each cell once.
    const QRectF visible(0, 0, 1000, 600);
    const QList<PageInfo> pages = browser()->pageList();
    const QRectF inBrowser = browser()->mapRectFromScene(visible);
    int firstVisible = -1, lastVisible = -1;
    for (int i = 0; i < pages.size(); ++i) {
        const double end = i + 1 < pages.size() ? pages[i + 1].top : 1e9;
        if (end > inBrowser.top() && pages[i].top < inBrowser.bottom()) {
            if (firstVisible < 0)
                firstVisible = i;
            lastVisible = i;
        }
    }
    ASSERT_GE(firstVisible, 0);
    auto pageOf = [&](int index) {
        int page = 0;
        while (page + 1 < pages.size() && pages[page + 1].firstIndex <= index)
            ++page;
        return page;
    };
    QSet<void*> tags;
    for (const auto& job : posted) {
        auto* cell = static_cast<BrowserImageItem*>(tagPointer(job.tag));
        EXPECT_FALSE(tags.contains(cell));
        tags.insert(cell);
        const int page = pageOf(cell->data(fourCharCode("inLs")).toInt());
        EXPECT_GE(page, firstVisible - 1);
        EXPECT_LE(page, lastVisible + 1);
        EXPECT_EQ(job.request.width, browser()->gridCellSize() - 12);
        EXPECT_TRUE(job.request.fit);
    }
    // Every cell in view was asked for.
    for (QGraphicsItem* item : scene()->items(visible)) {
        auto* cell = dynamic_cast<BrowserImageItem*>(item);
        if (cell && cell->isVisible()) {
            EXPECT_TRUE(tags.contains(cell));
        }
    }
}

// Only pages with an edge in view are filled, plus one neighbour each side;
// page 0 is never filled as a neighbour.
TEST_F(BrowserLayoutTest, VisiblePagesAndTheirNeighboursAreFilled)
{
    for (int firstVisible : {1, 2, 3}) {
        SCOPED_TRACE(firstVisible);
        makeGrid(400, 1000, 400, 200);
        waitForThumbnails();
        // No selection, whose pages are always filled.
        browser()->clearSelection(false);
        const QList<PageInfo> pages = browser()->pageList();
        ASSERT_GT(pages.size(), firstVisible + 2);
        // The page's top edge just inside the view, its far edge beyond it.
        browser()->setPos(0, -(pages[firstVisible].top - 50));
        scene()->layoutScene();
        const QList<PageInfo> now = browser()->pageList();
        for (int i = 0; i < now.size(); ++i) {
            const bool expectFilled =
                i == firstVisible || i == firstVisible + 1 || (i == firstVisible - 1 && firstVisible - 1 >= 1);
            EXPECT_EQ(!now[i].needsFill, expectFilled) << "page " << i;
        }
        TearDown();
        SetUp();
    }
}

// Browsing a large folder keeps rendered pictures only near the view: the
// cells stay (selection and pending renders point at them), their pixels go.
TEST_F(BrowserLayoutTest, BrowsingTenThousandImagesKeepsPicturesBounded)
{
    makeGrid(10000, 1500, 1000, 200);
    const int perPage = browser()->columnCount() * (1000 / browser()->gridCellSize() + 2);
    const int bound = (2 * BrowserItem::kKeptPages + 4) * perPage;
    QScrollBar* bar = scene()->gridScrollBar();
    int maxRendered = 0;
    for (int y = 0; y < bar->maximum(); y += 2500) {
        bar->setValue(y);
        renderThumbnails();
        maxRendered = std::max(maxRendered, browser()->renderedThumbnailCount());
    }
    EXPECT_GT(browser()->thumbnailItemCount(), 2000); // cells were made all the way down
    EXPECT_LE(maxRendered, bound);
    RecordProperty("max_rendered_pictures", maxRendered);
    RecordProperty("bound", bound);
    std::cout << "at most " << maxRendered << " rendered pictures held (bound " << bound << ") of "
              << browser()->thumbnailItemCount() << " cells\n";
    EXPECT_GT(maxRendered, 0);
    // The first cells, far above the view now, hold the placeholder again
    // (the current image, at index 0, keeps its picture for the navigator).
    BrowserImageItem* first = browser()->thumbnailAt(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->hasRenderedThumbnail());
    EXPECT_TRUE(first->needsThumbnail);
}

// A look pasted onto every image of a large folder renders the cells near
// the view only; the others are asked for when they come near.
TEST_F(BrowserLayoutTest, PasteOntoTenThousandImagesRendersOnlyNearTheView)
{
    makeGrid(10000, 1500, 1000, 200);
    renderThumbnails();
    browser()->selectAll();
    ASSERT_EQ(browser()->selectedThumbnails().size(), 10000);
    server.posted.clear();
    scene()->copySetting();
    scene()->pasteSetting();
    const int requested = server.postedOfKind(MediaCacheRequest::FilmStrip).size();
    EXPECT_GT(requested, 0);
    EXPECT_LT(requested, 500);
    server.deliverAll();
    EXPECT_LT(browser()->renderedThumbnailCount(), 500);
    // Scrolling to the end asks for the cells there.
    server.posted.clear();
    scene()->gridScrollBar()->setValue(scene()->gridScrollBar()->maximum());
    renderThumbnails();
    EXPECT_GT(server.postedOfKind(MediaCacheRequest::FilmStrip).size(), 0);
    EXPECT_TRUE(browser()->thumbnailAt(9999)->hasRenderedThumbnail());
}

// Jobs for cells that were removed meanwhile are dropped, never written.
TEST_F(BrowserLayoutTest, ResultsForRemovedThumbnailsAreDropped)
{
    makeGrid(12, 1000, 600, 200);
    waitForThumbnails();
    const QList<FakeRenderServer::Job> jobs = server.jobs;
    ASSERT_FALSE(jobs.isEmpty());
    auto* doomed = static_cast<BrowserImageItem*>(tagPointer(jobs.first().tag));
    browser()->makeSelected(doomed);
    browser()->removeSelected();
    const int rendered = browser()->renderedThumbnailCount();
    // The cache had already finished the job when the cell went.
    browser()->deliver(QVariant::fromValue(FakeRenderServer::image(188, 125)), jobs.first().tag);
    EXPECT_EQ(browser()->renderedThumbnailCount(), rendered);
    EXPECT_EQ(DBManager::instance()->GetItems(MediaItem::AnyKind, 0)->size(), 11);
}

TEST_F(BrowserLayoutTest, DeliveredPictureTakesTheToolTipAndMustMatchTheRequest)
{
    addImage(4000, 3000, "a.jpg");
    addImage(4000, 3000, "b.jpg");
    makeWindow(1000, 600);
    transitionDuration = 1;
    scene()->zoomGrid();
    waitForState(MainScene::Grid);
    scene()->ThumbSizeChanged(200);
    waitForThumbnails();
    ASSERT_FALSE(server.jobs.isEmpty());
    auto* cell = static_cast<BrowserImageItem*>(tagPointer(server.jobs.first().tag));
    // A picture of a stale size is dropped; the fitted one (one side equal) is taken.
    browser()->deliver(QVariant::fromValue(FakeRenderServer::image(100, 75)), server.jobs.first().tag);
    EXPECT_FALSE(cell->hasRenderedThumbnail());
    browser()->deliver(QVariant::fromValue(FakeRenderServer::image(cell->thumbWidth, 141)), server.jobs.first().tag);
    EXPECT_TRUE(cell->hasRenderedThumbnail());
    EXPECT_EQ(cell->toolTip(), QStringLiteral("a.jpg\n4000x3000"));
}

// A photograph that cannot be read shows the stand-in picture; its tooltip
// names the reason, not the stand-in's size.
TEST_F(BrowserLayoutTest, ABrokenPhotographsToolTipNamesWhyItCannotBeRead)
{
    auto brokenFile = [this](const QString& name, const QByteArray& bytes) {
        QFile file(files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(file.fileName());
        DBManager::instance()->AddItem(item);
        return item;
    };
    // The header reads; the render found the pixels cut short.
    auto cutShort = addImage(4000, 3000, "cut.jpg");
    ReadImageResult pixels;
    pixels.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
    cutShort->SetReadFailure(pixels);
    brokenFile("empty.jpg", QByteArray());
    brokenFile("junk.jpg", "not a photograph");
    addImage(4000, 3000, "good.jpg");
    makeWindow(1000, 600);
    transitionDuration = 1;
    scene()->zoomGrid();
    waitForState(MainScene::Grid);
    scene()->ThumbSizeChanged(200);
    waitForThumbnails();
    QMap<QString, QString> tips;
    for (const FakeRenderServer::Job& job : server.jobs) {
        auto* cell = static_cast<BrowserImageItem*>(tagPointer(job.tag));
        browser()->deliver(QVariant::fromValue(FakeRenderServer::image(cell->thumbWidth, cell->thumbHeight)), job.tag);
        tips.insert(cell->media->displayName, cell->toolTip());
    }
    const struct
    {
        const char* name;
        const char* tip;
    } cases[] = {
        {"cut.jpg", "cut.jpg\nCannot be read: pixel data unreadable: the file is damaged or cut short"},
        {"empty.jpg", "empty.jpg\nCannot be read: header unreadable"},
        {"junk.jpg", "junk.jpg\nCannot be read: header unreadable"},
        {"good.jpg", "good.jpg\n4000x3000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tips.value(c.name).toStdString(), c.tip) << c.name;
}

TEST_F(BrowserLayoutTest, PluginSessionNeverAsksForThumbnails)
{
    TestApplication::instance()->host.kind = IHostAdapter::PluginSession;
    addImage(2000, 1500, "host.tif");
    makeWindow(1000, 700);
    settle(120);
    EXPECT_TRUE(server.postedOfKind(MediaCacheRequest::FilmStrip).isEmpty());
    EXPECT_EQ(scene()->currentState(), MainScene::Preview);
    EXPECT_EQ(window->undoSteps, 1);
    EXPECT_FALSE(browser()->isVisible());
    scene()->zoomGrid();
    scene()->openPreview(nullptr);
    settle(20);
    EXPECT_EQ(scene()->currentState(), MainScene::Preview);
    // Parameter changes leave the pending thumbnails alone.
    scene()->OnUIParameterChanged(fourCharCode("GRAm"), 3);
    browser()->rerenderThumbnails();
    EXPECT_TRUE(server.postedOfKind(MediaCacheRequest::FilmStrip).isEmpty());
}

} // namespace
