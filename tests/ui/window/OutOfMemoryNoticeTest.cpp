#include "WindowFixture.h"

#include "library/cache/MediaCacheServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// The media cache's report of an image it could not open for lack of
// memory, as the window installs it: a box later on the window's thread,
// the first time only.
TEST_F(WindowTest, AnOutOfMemoryReportShowsOneBoxLaterAndNoneWithoutTheWindow)
{
    open(1);
    int boxes = 0;
    QString title, text;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    answer.start();

    const std::function<void()> report = MediaCacheServices::instance().outOfMemory;
    ASSERT_TRUE(report) << "the window installs the report";
    report();
    report();
    EXPECT_EQ(boxes, 0) << "queued: nothing is shown inside the cache's call";
    QTest::qWait(300);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, QStringLiteral("Out of memory"));
    EXPECT_EQ(text, QStringLiteral("The program ran out of memory while opening a file. Some images will not be "
                                   "displayed properly."));
    report();
    QTest::qWait(300);
    EXPECT_EQ(boxes, 1) << "once in the window's life";

    closeWindow();
    MediaCacheServices::instance().outOfMemory();
    QTest::qWait(100);
    EXPECT_EQ(boxes, 1) << "a window that is gone is not reached";
}

} // namespace
