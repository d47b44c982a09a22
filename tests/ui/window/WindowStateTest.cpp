/*
 * Checks what the window keeps in QSettings between starts (geometry, screens, split mode,
 * thumbnail size, dismissed notices, docked panes) and how it treats dropped files. Tests that
 * need a start with prepared settings build the TestWindow by hand, because open() clears the
 * store first. Such a window is handed to the application, which owns it, and to the fixture's raw
 * pointer, so that closeWindow() in TearDown can release it. The peer gives access to window
 * internals that the tests press or read.
 */
#include "WindowFixture.h"

#include "ui/window/NewThumbnailSizeSlide.h"
#include "ui/window/NotificationPanel.h"
#include "ui/window/PaneAutoHide.h"
#include "ui/presets/SettingsWidget.h"

#include <QCheckBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Builds a stored screen list: a count, then left, top, right and bottom of each rectangle, all as
// qint32. QRect::right() is left + width - 1, so one 800 x 600 screen at the origin is written as
// 1, 0, 0, 799, 599, which makes 20 bytes. The order and integer width must stay in step with what
// the window reads, or the "same screen" case below fails.
QByteArray screensWith(const QList<QRect>& rects)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out << qint32(rects.size());
    for (const QRect& r : rects)
        out << qint32(r.left()) << qint32(r.top()) << qint32(r.right()) << qint32(r.bottom());
    return blob;
}

} // namespace

TEST_F(WindowTest, GeometryScreensAndSplitModeSurviveARestart)
{
    FilterWindow* w = open(2);
    EXPECT_TRUE(w->isMaximized()) << "the first start opens maximized";
    EXPECT_EQ(w->minimumSize(), QSize(1000, 650));
    peer(w).splitModeActions()[FilterWindow::HORIZONTAL_BA]->trigger();
    EXPECT_EQ(count("SplitMode-HORIZONTAL_BA"), 1);
    EXPECT_EQ(w->mainScene()->currentSplitMode(), 3);
    // The window is still maximized from its first start, so it has to return to normal before the
    // size set next can be the one that is stored.
    w->showNormal();
    w->setGeometry(40, 50, 1100, 700);
    // Cancelling writes the settings, so the store is read only after this call.
    w->OnCancel();
    QSettings settings;
    EXPECT_EQ(settings.value("FilterDialog/Lumetra/split mode").toInt(), 3);
    EXPECT_EQ(settings.value("FilterDialog/screens").toByteArray(), FilterWindow::screensBlob());
    EXPECT_FALSE(settings.contains("FilterDialog/Lumetra/last used")) << "a cancelled close keeps the last used";
    EXPECT_EQ(settings.value("FilterDialog/Lumetra/last tab").toInt(), 0);
    const QByteArray geometry = settings.value("FilterDialog/geometry").toByteArray();

    // The second start, with the same store.
    closeWindow();
    // Host kind 2 is still set from the open() above; only the window is new.
    auto made = std::make_shared<TestWindow>();
    WindowTestApplication::instance()->window = made;
    window = made.get();
    made->prepareToShow();
    EXPECT_FALSE(made->isMaximized());
    // Only the size is compared, not the position.
    EXPECT_EQ(made->geometry().size(), QSize(1100, 700));
    EXPECT_EQ(peer(made).splitMode(), 3);
    EXPECT_EQ(made->mainScene()->currentSplitMode(), 3) << "the restored mode reaches the previews";
    EXPECT_EQ(peer(made).splitModeButton()->toolTip(), QStringLiteral("After/Before Top/Bottom"));
    ASSERT_FALSE(geometry.isEmpty());
}

// The stored geometry is used only when the stored screens still match the present ones; otherwise
// the window falls back to maximized.
TEST_F(WindowTest, StoredGeometryThatNoLongerFitsOpensMaximized)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case
    {
        const char* name;
        QByteArray screens;
        bool maximized;
    };
    // Each row changes only the screen list. On an 800 x 600 screen the third row claims 1200 x
    // 900, larger than what is there now; the last holds two bytes, too few even for the count.
    const Case cases[] = {
        {"same screen", screensWith({screen}), false},
        {"saved on two screens", screensWith({screen, screen.translated(screen.width(), 0)}), true},
        {"a screen that grew smaller", screensWith({screen.adjusted(0, 0, 400, 300)}), true},
        {"garbage", QByteArray("xy"), true},
    };
    for (const Case& c : cases) {
        FilterWindow* w = open(2);
        w->showNormal();
        w->setGeometry(20, 30, 1050, 660);
        // A real geometry blob, taken from a window above the 1000 x 650 minimum, so the screen
        // list alone decides the outcome.
        const QByteArray geometry = w->saveGeometry();
        closeWindow();
        // Stored after the window is gone, so nothing written while it closes can replace the
        // prepared values.
        QSettings().setValue("FilterDialog/screens", c.screens);
        QSettings().setValue("FilterDialog/geometry", geometry);
        auto made = std::make_shared<TestWindow>();
        WindowTestApplication::instance()->window = made;
        window = made.get();
        made->prepareToShow();
        EXPECT_EQ(made->isMaximized(), c.maximized) << c.name;
    }
}

TEST_F(WindowTest, AStoredSplitModeOutsideTheTableShowsNoSplitAndIsKept)
{
    // The value has to be in the store before the window is made. The window then keeps the 9 as
    // it is and falls back only for display, so cancelling writes 9 back and not the mode shown.
    QSettings().setValue("FilterDialog/Lumetra/split mode", 9);
    WindowTestApplication::instance()->host.kind = 2;
    auto made = std::make_shared<TestWindow>();
    WindowTestApplication::instance()->window = made;
    window = made.get();
    made->prepareToShow();
    EXPECT_EQ(peer(made).splitMode(), 9);
    EXPECT_EQ(peer(made).splitModeButton()->toolTip(), QStringLiteral("No Split"));
    made->OnCancel();
    EXPECT_EQ(QSettings().value("FilterDialog/Lumetra/split mode").toInt(), 9);
}

TEST_F(WindowTest, EachRejectedDropGetsItsOwnMessageAndFoldersAreTakenQuietly)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("folder/inner");
    // The files are created empty, so the counts below show that acceptance does not depend on
    // readable image content.
    for (const char* name :
         {"a.jpg", "b.tif", "c.png", "d.txt", "folder/e.jpg", "folder/notes.txt", "folder/inner/f.tiff"}) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
    }
    auto url = [&](const char* name) { return QUrl::fromLocalFile(dir.filePath(name)); };
    struct Case
    {
        const char* name;
        QList<QUrl> urls;
        int added;
        QStringList messages;
    };
    const QString prefix = QStringLiteral("Cannot process these files, they are in the wrong file format:\n\n");
    // Messages come in the order of the drop, one for each rejected entry. The folder adds e.jpg
    // and, one level deeper, f.tiff, while notes.txt is skipped without a message. A web address
    // has no local path, so its message is the prefix alone.
    const Case cases[] = {
        {"three files, one a PNG", {url("a.jpg"), url("b.tif"), url("c.png")}, 2, {prefix + dir.filePath("c.png")}},
        {"two unsupported files and a folder",
         {url("c.png"), url("folder"), url("d.txt")},
         2,
         {prefix + dir.filePath("c.png"), prefix + dir.filePath("d.txt")}},
        {"a location that is not a file", {QUrl("https://example.org/x.jpg")}, 0, {prefix}},
    };
    for (const Case& c : cases) {
        // Opening anew empties the library and the recorded rejections, so both checks see this
        // drop only.
        TestWindow* w = open(1);
        w->urlsDropped(c.urls);
        EXPECT_EQ(images()->size(), c.added) << c.name;
        EXPECT_EQ(w->rejections, c.messages) << c.name;
    }
    // Other host kinds take no drops at all.
    for (int kind : {2, 3}) {
        TestWindow* w = open(kind);
        w->urlsDropped({url("a.jpg"), url("c.png")});
        EXPECT_EQ(images()->size(), 0) << kind;
        EXPECT_TRUE(w->rejections.isEmpty());
    }
}

TEST_F(WindowTest, TheFirstThumbnailSizeUsesTheSliderPosition)
{
    struct Case
    {
        QVariant stored;
        int position;
    };
    // An invalid QVariant stands for no stored value and gives 100. Stored numbers are held to 0
    // to 100: -40 becomes 0 and 400 becomes 100.
    for (const Case& c : {Case{QVariant(), 100}, Case{0, 0}, Case{50, 50}, Case{-40, 0}, Case{400, 100}}) {
        closeWindow();
        QSettings().clear();
        if (c.stored.isValid())
            QSettings().setValue("FilterDialog/Browser Thumbnail Size", c.stored);
        NewThumbnailSizeSlide slide;
        EXPECT_EQ(slide.position(), c.position);
        // The five sizes lie 25 positions apart, so position 50 picks index 2, which is 95, and
        // position 100 picks index 4, which is 400.
        EXPECT_EQ(NewThumbnailSizeSlide::sizeForPosition(slide.position()),
                  QList<int>({30, 41, 95, 210, 400}).value(c.position / 25));
    }
}

TEST_F(WindowTest, NoticesShowHideAndStayDismissed)
{
    FilterWindow* w = open(2);
    NotificationPanel* panel = peer(w).notificationPanel();
    EXPECT_FALSE(panel->isVisible());
    // The panel's controls exist before any notice was loaded.
    w->updateAvailable({QStringLiteral("6.0"), QStringLiteral("6.1")});
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->messageLabel()->text(),
              QStringLiteral("New Update Available!\r\nCurrentVersion: 6.0\r\nNew Version: 6.1"));

    w->ShowNotifyPanel(2, QStringLiteral("Broken"));
    // isVisibleTo() tells whether the button itself is hidden inside the panel, whatever the state
    // of the windows around it.
    EXPECT_FALSE(panel->dismissButton()->isVisibleTo(panel)) << "a critical notice cannot be dismissed";
    EXPECT_FALSE(panel->dontShowAgain()->isVisibleTo(panel));
    EXPECT_FALSE(panel->learnMoreButton()->isVisibleTo(panel));
    w->ShowNotifyPanel(0, QStringLiteral("A tip"), 1, QStringLiteral("https://example.org"));
    EXPECT_TRUE(panel->learnMoreButton()->isVisibleTo(panel));
    // The box must be ticked before the dismiss click, since that click is what stores the choice.
    panel->dontShowAgain()->setChecked(true);
    panel->dismissButton()->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(QSettings().value("NotificationDismiss/NotificationTip").toBool());
    // The dismissal is kept per kind of notice, so a warning still appears after tips were
    // dismissed.
    w->ShowNotifyPanel(1, QStringLiteral("A warning"));
    EXPECT_TRUE(panel->isVisible());
    w->ShowNotifyPanel(0, QStringLiteral("Another tip"));
    EXPECT_FALSE(panel->isVisible()) << "tips stay dismissed, even over another notice";
    // A level without a name of its own gets the fallback key.
    EXPECT_EQ(NotificationPanel::dismissKey(7), QStringLiteral("NotificationNone"));
}

TEST_F(WindowTest, PanesDockAndFloatAndRememberIt)
{
    FilterWindow* w = open(2);
    PaneAutoHide* right = peer(w).rightPane();
    EXPECT_TRUE(right->isDocked());
    EXPECT_TRUE(peer(w).rightPaneWidget()->isVisible());
    // The press alone toggles the pane; no release is sent.
    QTest::mousePress(right->handleButton(), Qt::LeftButton);
    EXPECT_FALSE(right->isDocked());
    EXPECT_FALSE(peer(w).rightPaneWidget()->isVisible()) << "undocking hides the content at once";
    EXPECT_EQ(QSettings().value("FilterDialog/PaneAutoHide-rightPane").toBool(), false);
    EXPECT_EQ(right->handleButton()->property("arrowIcon").toString(), QStringLiteral(":/icons/L-Arrow-Side-Passive"));
    // The pointer still on the handle shows nothing until the pane was left.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(right->handleButton(), &move);
    EXPECT_FALSE(peer(w).rightPaneWidget()->isVisible());
    // The leave event goes to the pane, not the handle. It is what lets the same move event, sent
    // again, open the content this time.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(right, &leave);
    QApplication::sendEvent(right->handleButton(), &move);
    EXPECT_TRUE(peer(w).rightPaneWidget()->isVisible()) << "hovering the handle brings the controls";
    const QRect floating = right->floatingGeometry();
    const QPoint handleLeft = w->mapFromGlobal(right->handleButton()->mapToGlobal(QPoint(0, 0)));
    // right() is the last column inside the rectangle, so adding 1 gives the first column beyond
    // it: left 100 and width 50 end at 149, and the handle starts at 150.
    EXPECT_EQ(floating.right() + 1, handleLeft.x()) << "the floating payload touches the handle";
    // Hovering and leaving are not counted as toggles; only the press was.
    EXPECT_EQ(count("rightPane Toggled"), 1);

    // The next start opens floating and hidden.
    closeWindow();
    WindowTestApplication::instance()->host.kind = 2;
    auto made = std::make_shared<TestWindow>();
    WindowTestApplication::instance()->window = made;
    window = made.get();
    made->prepareToShow();
    made->show();
    EXPECT_FALSE(peer(made).rightPane()->isDocked());
    EXPECT_FALSE(peer(made).rightPaneWidget()->isVisible());
    EXPECT_EQ(uiStateValues().value("rightPane"), QStringLiteral("Floating"));
    // A press on the handle of a floating pane docks it again and stores that at once, without
    // closing the window.
    QTest::mousePress(peer(made).rightPane()->handleButton(), Qt::LeftButton);
    EXPECT_TRUE(peer(made).rightPane()->isDocked());
    EXPECT_TRUE(QSettings().value("FilterDialog/PaneAutoHide-rightPane").toBool());
}
