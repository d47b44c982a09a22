#include "WindowFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// Answers every message box as soon as it runs, noting its text and parent.
struct BoxAnswerer
{
    BoxAnswerer()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->windowTitle() + ": " + box->text();
                parents << box->parentWidget();
                box->accept();
            }
        });
        timer.start();
    }
    QTimer timer;
    QStringList texts;
    QList<QWidget*> parents;
};

// The preset library speaks while the window is built (its scene attached,
// a manifest and Fav.dat rewritten). A box then would run the event loop in
// the middle of the building and hand the photograph to a window without
// its preset browser: it waits until the window is on screen, and comes
// over it once the start that showed the window is over. A window hidden
// again (between two plug-in runs) keeps its boxes for its next showing;
// one on screen shows them at once.
TEST_F(WindowTest, ALibraryBoxWaitsUntilTheWindowIsOnScreen)
{
    BoxAnswerer answerer;
    bool eventLoopRan = false;
    TestWindow* w = open(1, {}, {}, [&](TestWindow* building) {
        QTimer::singleShot(0, [&] { eventLoopRan = true; });
        building->showWarning("The favourites could not be saved.");
        EXPECT_FALSE(eventLoopRan) << "the box ran the event loop inside the building";
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" / ").toStdString();
    });
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(answerer.texts, QStringList{"Lumetra: The favourites could not be saved."});
    EXPECT_EQ(answerer.parents, QList<QWidget*>{w});

    w->showInformation("The preset file was exported successfully.");
    EXPECT_EQ(answerer.texts.size(), 2) << "on screen, a box comes at once";

    w->hide();
    w->showCritical("The file could not be written.");
    EXPECT_EQ(answerer.texts.size(), 2);
    w->show();
    EXPECT_EQ(answerer.texts.size(), 2) << "after the show, not inside it";
    while (answerer.texts.size() < 3)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(answerer.texts.value(2), "Lumetra: The file could not be written.");
}

} // namespace
