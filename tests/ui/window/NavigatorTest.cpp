/*
 * Drives a ThumbnailWidget directly, with a FakeRenderServer that records posted requests and lets
 * a test start and deliver them by hand. Selecting an image fixes the thumbnail's geometry and
 * posts a render. Presses are mapped back through that geometry to image points, while
 * setCurrentRectangle maps the other way, into viewRect. The expected numbers all follow from the
 * widget width and the image size, so a change to frame or fitting shifts them together.
 */
#include "WindowFixture.h"

#include "FakeRenderServer.h"
#include "library/media/ImageMediaItem.h"
#include "params/FourCharCode.h"
#include "ui/window/ThumbnailWidget.h"

#include <QSignalSpy>

namespace {

MediaItemPtr imageOfSize(int width, int height)
{
    auto item = std::make_shared<ImageMediaItem>();
    item->path = QStringLiteral("/photos/%1x%2.jpg").arg(width).arg(height);
    item->SetImageSize({width, height});
    return item;
}

// Press and release fall on the same point, so no drag is involved, and the tests expect one
// signal at most for the pair.
void press(ThumbnailWidget& n, QPoint p)
{
    QTest::mousePress(&n, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(&n, Qt::LeftButton, Qt::NoModifier, p);
}

} // namespace

TEST(Navigator, ItsHeightIsThreeQuartersOfItsWidthRounded)
{
    // Declared before the widget, which is given its address, so that it is destroyed after it.
    FakeRenderServer server;
    // Three quarters of 250 is 187.5, expected as 188, and of 101 is 75.75, expected as 76, so
    // plain truncation would fail here.
    for (auto [width, height] : {std::pair<int, int>{288, 216}, {250, 188}, {101, 76}}) {
        ThumbnailWidget n(width, &server);
        EXPECT_EQ(n.minimumSize(), QSize(width, height));
        EXPECT_EQ(n.maximumSize(), QSize(width, height));
    }
}

TEST(Navigator, ImagesAreFittedCentredAndSmallOnesKeepTheirSize)
{
    FakeRenderServer server;
    ThumbnailWidget n(288, &server); // contents 286 x 214 inside the 1-pixel frame
    ASSERT_EQ(n.contentsRect().size(), QSize(286, 214));
    struct Case
    {
        int width, height;
        // Built from two inclusive corners: (0, 11) to (284, 200) is 285 x 190. The expected
        // values fit a box of 285 x 213, one less than the contents each way: 285 * 4000 / 6000 =
        // 190, and (213 - 190) / 2 gives the top, 11.
        QRect drawn;
        QSize requested;
    };
    const Case cases[] = {
        {6000, 4000, QRect(QPoint(0, 11), QPoint(284, 200)), QSize(285, 190)},
        {4000, 6000, QRect(QPoint(71, 0), QPoint(212, 212)), QSize(142, 213)},
        // Smaller than the navigator: drawn at its own size, centred; the
        // render is never larger than the image.
        {100, 60, QRect(QPoint(92, 76), QPoint(191, 135)), QSize(100, 60)},
    };
    for (const Case& c : cases) {
        server.posted.clear();
        n.currentImageChanged(imageOfSize(c.width, c.height), QPixmap());
        EXPECT_EQ(n.imageRect, c.drawn) << c.width << "x" << c.height;
        // Relative to the thumbnail's own corner, not to the widget; with no visible rectangle set
        // it covers the whole thumbnail.
        EXPECT_EQ(n.viewRect, QRect(QPoint(0, 0), QPoint(c.drawn.width() - 1, c.drawn.height() - 1)));
        ASSERT_EQ(server.postedOfKind(MediaCacheRequest::Navigator).size(), 1);
        const MediaCacheRequest r = server.postedOfKind(MediaCacheRequest::Navigator).first().request;
        EXPECT_EQ(QSize(r.width, r.height), c.requested);
        EXPECT_TRUE(r.fit);
        EXPECT_TRUE(r.applySetting);
    }
}

TEST(Navigator, PressesMapToImagePointsClampedAtTheEdgesAndAreSentOnce)
{
    FakeRenderServer server;
    ThumbnailWidget n(288, &server);
    n.currentImageChanged(imageOfSize(6000, 4000), QPixmap());
    QSignalSpy sent(&n, &ThumbnailWidget::viewRecentered);
    // The counts outlive a single widget, so the entry is dropped for the total below to start at
    // zero.
    uiUsageCounts().remove(QStringLiteral("NavigatorUsed"));
    struct Case
    {
        QPoint at;
        double x, y;
    };
    const Case cases[] = {
        {QPoint(0, 1), 0, 0},           // above the thumbnail: 0
        {QPoint(285, 230), 6000, 4000}, // beyond the right and bottom edges
        {QPoint(142, 105), 142 * 6000.0 / 285, 94 * 4000.0 / 190},
    };
    for (const Case& c : cases) {
        sent.clear();
        press(n, c.at);
        ASSERT_EQ(sent.count(), 1) << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(sent.first().at(0).toDouble(), c.x, 1e-9);
        EXPECT_NEAR(sent.first().at(1).toDouble(), c.y, 1e-9);
    }
    sent.clear();
    press(n, QPoint(142, 105));
    EXPECT_EQ(sent.count(), 0) << "the same image point again sends nothing";
    EXPECT_EQ(uiUsageCounts().value(QStringLiteral("NavigatorUsed")), 3);
}

TEST(Navigator, WithoutAnImageOrWithEmptyBoundsNothingHappens)
{
    FakeRenderServer server;
    ThumbnailWidget n(288, &server);
    QSignalSpy sent(&n, &ThumbnailWidget::viewRecentered);
    press(n, QPoint(100, 100));
    n.setCurrentRectangle(QRectF(10, 10, 100, 100));
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(server.postedOfKind(MediaCacheRequest::Navigator).isEmpty());
    // An image, then none again: the old image's geometry maps nothing.
    n.currentImageChanged(imageOfSize(600, 400), QPixmap());
    n.currentImageChanged(MediaItemPtr(), QPixmap());
    // This point lies inside the area the 600 x 400 image covered, so leftover geometry would send
    // a signal.
    press(n, QPoint(100, 100));
    EXPECT_EQ(sent.count(), 0);
}

TEST(Navigator, TheVisibleRectangleIsScaledIntoThumbnailPixels)
{
    FakeRenderServer server;
    ThumbnailWidget n(288, &server);
    n.currentImageChanged(imageOfSize(6000, 4000), QPixmap());
    // The left edge is 3000 * 285 / 6000 = 142.5, expected as 142, and the height 1000 * 190 /
    // 4000 = 47.5, expected as 47.
    n.setCurrentRectangle(QRectF(3000, 2000, 1500, 1000));
    // 285 / 6000 and 190 / 4000 of each edge, truncated.
    EXPECT_EQ(n.viewRect, QRect(QPoint(142, 95), QPoint(142 + 71 - 1, 95 + 47 - 1)));
}

TEST(Navigator, RendersCollapseWhileOneRunsAndRestartAfterAStop)
{
    FakeRenderServer server;
    ThumbnailWidget n(288, &server);
    MediaItemPtr item = imageOfSize(6000, 4000);
    n.currentImageChanged(item, QPixmap());
    ASSERT_EQ(server.posted.size(), 1);
    // Same parameters: nothing more to render.
    n.NewRenderedImageOfSelectedItem();
    EXPECT_EQ(server.posted.size(), 1);
    // Changes while the render runs collapse into one check at delivery.
    server.startAll();
    // Without a changed value the check at delivery would find the parameters already rendered and
    // post no second request.
    item->SetParam(fourCharCode("CFbc"), 10);
    n.NewRenderedImageOfSelectedItem();
    n.NewRenderedImageOfSelectedItem();
    EXPECT_EQ(server.posted.size(), 1);
    EXPECT_TRUE(n.requestPending);
    server.deliver(0, FakeRenderServer::image(285, 190));
    EXPECT_EQ(server.posted.size(), 2);
    EXPECT_FALSE(n.thumbnail.isNull());
    // A refused close stops and cancels; once running again it asks anew
    // for what it never received.
    EXPECT_FALSE(n.stopRequests());
    n.NewRenderedImageOfSelectedItem();
    EXPECT_EQ(server.posted.size(), 2) << "stopped";
    // The second request was never delivered, so the same parameters are posted again instead of
    // counting as done.
    n.stopped = false;
    n.NewRenderedImageOfSelectedItem();
    EXPECT_EQ(server.posted.size(), 3);
    // Selecting the same item again repeats nothing.
    n.currentImageChanged(item, QPixmap());
    EXPECT_EQ(server.posted.size(), 3);
}
