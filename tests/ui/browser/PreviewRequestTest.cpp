#include "BrowserFixture.h"

#include "app/shell/UsageCounters.h"

namespace {

// One image, so the preview has the view to itself (no film strip).
class PreviewRequestTest : public BrowserFixture
{
protected:
    PreviewItem* openSingle(int imageWidth, int imageHeight, int viewWidth, int viewHeight)
    {
        image = addImage(imageWidth, imageHeight);
        makeWindow(viewWidth, viewHeight);
        waitForGeometry();
        EXPECT_EQ(scene()->currentState(), MainScene::Preview);
        return scene()->previewItem();
    }

    // The preview's jobs posted so far, or those still queued.
    QList<FakeRenderServer::Job> previewJobs(bool queuedOnly = false) const
    {
        QList<FakeRenderServer::Job> out;
        for (const auto& j : queuedOnly ? server.jobs : server.posted)
            if (j.request.kind == MediaCacheRequest::Preview || j.request.kind == MediaCacheRequest::PreviewAlternate)
                out.append(j);
        return out;
    }

    int jobIndex(const QVariant& tag) const
    {
        for (int i = 0; i < server.jobs.size(); ++i)
            if (server.jobs[i].tag == tag)
                return i;
        return -1;
    }

    std::shared_ptr<ImageMediaItem> image;
};

TEST_F(PreviewRequestTest, FirstImageOpensFittedWithOneOnScreenRender)
{
    PreviewItem* preview = openSingle(2000, 1000, 1020, 525);
    ASSERT_NE(preview, nullptr);
    const int toolBar = window->toolBarWidget->sizeHint().height();
    // (1020 - 20) / 2000 and (H - 25) / 1000, H the view less the tool bar.
    const qreal expected = std::min(0.5, (525.0 - toolBar - 25) / 1000.0);
    EXPECT_DOUBLE_EQ(preview->scale(), expected);
    EXPECT_TRUE(scene()->isFitMode());
    // The window's first layout may outlast one 50 ms debounce on a loaded
    // machine, and the render asked for after the first part then replaces
    // the one before it: one is left.
    const auto jobs = previewJobs(true);
    ASSERT_EQ(jobs.size(), 1);
    const MediaCacheRequest& r = jobs.first().request;
    EXPECT_EQ(r.kind, MediaCacheRequest::Preview);
    EXPECT_TRUE(r.fit);
    EXPECT_TRUE(r.applySetting);
    EXPECT_EQ(r.width, int(2000 * expected));
    EXPECT_EQ(r.height, int(1000 * expected));
    EXPECT_TRUE(preview->isActivityArmed());
}

TEST_F(PreviewRequestTest, FitExampleFromTheZoomModel)
{
    // The view is made so that the preview rectangle is 1020 x 525.
    image = addImage(2000, 1000);
    makeWindow(1020, 600);
    const int toolBar = window->toolBarWidget->sizeHint().height();
    view()->setFixedSize(1020, 525 + toolBar);
    settle(20);
    scene()->viewResized();
    ASSERT_EQ(scene()->PreviewRect().height(), 525);
    qreal s;
    QPointF p;
    scene()->computeFit(s, p);
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_EQ(p, QPointF(10, 12));
}

TEST_F(PreviewRequestTest, LargerThanTheViewRendersTheDetailFirstThenTheWholeImage)
{
    PreviewItem* preview = openSingle(4000, 3000, 1000, 800);
    server.posted.clear();
    server.jobs.clear();
    scene()->zoomToLevel(1.0, false);
    waitForGeometry();
    ASSERT_TRUE(preview->isDetailNeeded());
    auto jobs = previewJobs();
    ASSERT_EQ(jobs.size(), 1);
    const MediaCacheRequest detail = jobs.first().request;
    EXPECT_EQ(jobs.first().tag, preview->detailTag());
    EXPECT_EQ(detail.kind, MediaCacheRequest::Preview);
    EXPECT_FALSE(detail.fit);
    // The visible part at image resolution, whole pixels around it.
    EXPECT_LE(detail.targetRect.width(), 1002);
    EXPECT_GE(detail.targetRect.width(), 1000);
    EXPECT_EQ(detail.scaledBounds, IntRect(0, 0, 4000, 3000));

    server.deliver(jobIndex(preview->detailTag()),
                   FakeRenderServer::image(detail.targetRect.width(), detail.targetRect.height()));
    jobs = previewJobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs.last().tag, preview->wholeTag());
    EXPECT_EQ(jobs.last().request.kind, MediaCacheRequest::PreviewAlternate);
    EXPECT_TRUE(jobs.last().request.fit);
    EXPECT_FALSE(preview->processedDetailPixmap().isNull());
}

// While a render runs, an update within 500 ms of the burst's start waits
// and is replayed once on arrival; later it replaces the running render.
TEST_F(PreviewRequestTest, UpdatesDuringARunningRenderAreDeferredThenReplaced)
{
    PreviewItem* preview = openSingle(1200, 800, 1500, 1000);
    // An update 100 ms into the running render, inside the 500 ms of its
    // burst. A loaded machine may sleep past them, and then replacing is
    // right; such a try says nothing, so it is made again, a few times at most.
    bool inTime = false;
    for (int attempt = 0; attempt < 5 && !inTime; ++attempt) {
        server.deliverAll(); // ends the burst before
        server.posted.clear();
        QElapsedTimer sinceRequest;
        sinceRequest.start();
        preview->updatePreview();
        ASSERT_EQ(previewJobs().size(), 1);
        server.startAll();
        waitUntil([&] { return sinceRequest.elapsed() >= 100; });
        preview->updatePreview();
        inTime = sinceRequest.elapsed() < 500;
    }
    ASSERT_TRUE(inTime) << "no try made its update inside 500 ms";
    EXPECT_EQ(previewJobs().size(), 1);
    EXPECT_TRUE(preview->isRedrawPending());

    const int running = jobIndex(preview->wholeTag());
    ASSERT_GE(running, 0);
    server.deliver(running, FakeRenderServer::image(1200, 800));
    EXPECT_FALSE(preview->isRedrawPending());
    ASSERT_EQ(previewJobs().size(), 2); // exactly one further update
    EXPECT_EQ(server.jobs.size(), 1);

    // The replayed update began a new burst; once it is older than 500 ms
    // an update replaces its running render.
    QElapsedTimer sinceReplay;
    sinceReplay.start();
    server.startAll();
    waitUntil([&] { return sinceReplay.elapsed() > 500; });
    preview->updatePreview();
    EXPECT_EQ(previewJobs().size(), 3);
    EXPECT_EQ(server.jobs.size(), 1); // the running one was cancelled
    EXPECT_FALSE(preview->isActivityShown());
}

TEST_F(PreviewRequestTest, ParameterChangeIsThrottledIntoOneRender)
{
    PreviewItem* preview = openSingle(1200, 800, 1500, 1000);
    // Two changes 3 ms apart, then silence. A loaded machine may sleep past
    // the 10 ms tick between them, and then two renders are right; such a
    // try says nothing, so it is made again, a few times at most.
    bool closeTogether = false;
    for (int attempt = 0; attempt < 5 && !closeTogether; ++attempt) {
        waitForRedraw();
        server.deliverAll();
        server.posted.clear();
        QElapsedTimer between;
        between.start();
        scene()->OnUIParameterChanged(fourCharCode("TEst"), 3);
        settle(3);
        closeTogether = between.elapsed() < 8;
        scene()->OnUIParameterChanged(fourCharCode("TEst"), 4);
        waitForRedraw();
    }
    ASSERT_TRUE(closeTogether) << "no try kept its two changes inside 8 ms";
    const auto jobs = previewJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().tag, preview->wholeTag());
    EXPECT_EQ(image->GetParams().value(fourCharCode("TEst")).toInt(), 4);
}

TEST_F(PreviewRequestTest, PositionAndScaleBeyondTheLimitsAreRefused)
{
    PreviewItem* preview = openSingle(1000, 18, 1500, 1000);
    const QPointF pos = preview->pos();
    const qreal scale = preview->scale();
    preview->setPosAndScale(QPointF(5, 5), 50.5);
    EXPECT_EQ(preview->scale(), scale);
    preview->setPosAndScale(QPointF(5, 5), 0.5); // 9 units high
    EXPECT_EQ(preview->scale(), scale);
    EXPECT_EQ(preview->pos(), pos);
    preview->setPosAndScale(QPointF(5, 5), 50);
    EXPECT_EQ(preview->scale(), 50);
}

TEST_F(PreviewRequestTest, SplitModeAndOriginalAskForTheUnprocessedImage)
{
    PreviewItem* preview = openSingle(1200, 800, 1500, 1000);
    server.deliverAll();
    server.posted.clear();
    scene()->setSplitMode(2);
    bool unprocessed = false;
    for (const auto& j : server.posted)
        unprocessed |= j.tag == preview->unprocessedWholeTag() && !j.request.applySetting;
    EXPECT_TRUE(unprocessed);
    server.posted.clear();
    scene()->showOriginal(true);
    scene()->showOriginal(true); // twice changes nothing
    EXPECT_EQ(server.posted.size(), 1);
    EXPECT_TRUE(preview->isShowingOriginal());
}

struct WheelCase
{
    std::vector<int> deltas;
    double factor;
};

TEST_F(PreviewRequestTest, WheelZoomsOneStepPerSixtyUnitsAtMostOncePerEvent)
{
    const WheelCase cases[] = {
        {{30}, 1.0},
        {{30, 30}, 1.1111111},
        {{360}, 1.1111111},
        {{-120}, 0.9},
    };
    for (const WheelCase& c : cases) {
        PreviewItem* preview = openSingle(4000, 3000, 1000, 800);
        const qreal before = preview->scale();
        uiUsageCounts().clear();
        for (int d : c.deltas) {
            QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
            wheel.setScenePos(QPointF(500, 300));
            wheel.setDelta(d);
            wheel.setOrientation(Qt::Vertical);
            QCoreApplication::sendEvent(scene(), &wheel);
        }
        EXPECT_NEAR(preview->scale() / before, c.factor, 1e-9);
        // Every event over the preview counts, also one too small to step.
        EXPECT_EQ(uiUsageCounts().value("PreviewWheel"), int(c.deltas.size()));
        // Below the view's bottom edge: no zoom, no count.
        QGraphicsSceneWheelEvent outside(QEvent::GraphicsSceneWheel);
        outside.setScenePos(QPointF(500, 900));
        outside.setDelta(120);
        outside.setOrientation(Qt::Vertical);
        QCoreApplication::sendEvent(scene(), &outside);
        EXPECT_EQ(uiUsageCounts().value("PreviewWheel"), int(c.deltas.size()));
        TearDown();
        SetUp();
    }
}

TEST_F(PreviewRequestTest, ZoomStepsAnimateAndStayInTheView)
{
    PreviewItem* preview = openSingle(4000, 3000, 1000, 800);
    transitionDuration = 30;
    const qreal fit = preview->scale();
    QSignalSpy stepped(scene(), &MainScene::StepZoom);
    scene()->zoomIn();
    ASSERT_EQ(stepped.size(), 1);
    EXPECT_DOUBLE_EQ(stepped.first().first().toDouble(), 2 * fit);
    // A step announces its scale as it starts; it is reached at its end.
    waitUntil([&] { return preview->scale() == stepped.first().first().toDouble(); });
    EXPECT_FALSE(scene()->isFitMode());

    // Dragged so the left edge comes 10 % into the view: back to 5 %.
    QSignalSpy oneToOne(scene(), &MainScene::ZoomWasSetToOneToOne);
    scene()->zoomOneToOne();
    waitUntil([&] { return !oneToOne.isEmpty(); });
    EXPECT_EQ(oneToOne.size(), 1);
    preview->setPosAndScale(QPointF(100, preview->y()), preview->scale());
    scene()->BoundPreviewToView();
    EXPECT_DOUBLE_EQ(preview->x(), 50);

    QSignalSpy fitted(scene(), &MainScene::ZoomWasFit);
    scene()->zoomToFit();
    waitUntil([&] { return !fitted.isEmpty(); });
    EXPECT_EQ(fitted.size(), 1);
    EXPECT_DOUBLE_EQ(preview->scale(), fit);
}

} // namespace
