// Every wizard page in the language the environment asks for, saved as a
// PNG under screenshots/<language>/ of the test folder, with checks of what
// the frame and the pages draw. CTest runs it under LANG=C.UTF-8 and under
// LANG=ja_JP.UTF-8.
#include "WizardTestSupport.h"

#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/wizard/InstallerWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Creates the application on the first call and returns the same object afterwards. It is never
// deleted, so it outlives every window. The language is chosen here, before Qt's own translation
// is installed and before a test builds a page.
QApplication& app()
{
    // Static because QApplication takes argc by reference and keeps using argc and argv for as
    // long as it lives.
    static int argc = 1;
    static char name[] = "setup_screenshots";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        SetupStrings::SelectLanguage(SetupStrings::UiLanguage());
        SetupStrings::InstallQtTranslation(*a);
        return a;
    }();
    return *instance;
}

// Reads LANG directly instead of asking SetupStrings, so the test has a second opinion to hold the
// program's own choice against.
bool japaneseExpected()
{
    return qEnvironmentVariable("LANG").startsWith(QLatin1String("ja"));
}

// mkpath also succeeds when the folder is already there, so this can be called for every picture.
QString shotFolder()
{
    const QString folder = QStringLiteral(LUMETRA_TEST_BINARY_DIR "/screenshots/") +
                           (japaneseExpected() ? QStringLiteral("ja") : QStringLiteral("en"));
    QDir().mkpath(folder);
    return folder;
}

// Counts the pixels of area that are not exactly ground, alpha included. The area must lie inside
// the image. QRect's bottom() and right() are the last row and column themselves, hence <= in both
// loops: a rectangle at 10 with width 128 covers x 10 to 137.
int differingPixels(const QImage& image, const QRect& area, QRgb ground)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != ground;
    }
    return count;
}

// Saves the window and checks the frame's own drawing: the logo in the
// lower left corner and the etched line above the buttons.
QImage shoot(QWidget& window, const QString& name)
{
    // Lets pending layout, show and paint events run first, so the grab shows the page's current
    // state.
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    EXPECT_TRUE(image.save(shotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
    const int h = image.height();
    // The frame's background colour, taken from the palette so that the checks do not depend on
    // one theme. The positions below are image pixels and match window coordinates only at a
    // device pixel ratio of 1.
    const QRgb ground = window.palette().button().color().rgb();
    // The square holds 128 * 128 = 16384 pixels. More than 3000 must differ, which leaves room for
    // a logo with much background while a missing one, giving 0, fails.
    EXPECT_GT(differingPixels(image, QRect(10, h - 138, 128, 128), ground), 3000) << "the logo";
    EXPECT_EQ(differingPixels(image, QRect(0, h - 150, 10, 150), ground), 0) << "nothing left of the logo";
    EXPECT_EQ(image.pixel(300, h - 40), window.palette().dark().color().rgb()) << "the separator's shadow";
    EXPECT_EQ(image.pixel(300, h - 37), window.palette().light().color().rgb()) << "the separator's highlight";
    EXPECT_EQ(image.pixel(144, h - 40), ground) << "the separator starts at x 145";
    return image;
}

// Four wizard runs, each in its own block so that its window is gone before the next is built: a
// full install with uninstall, a run with a payload file missing, a run answered No, and a start
// without rights. They share the sandbox, the program and options, and whatever one run leaves in
// them is there for the next.
TEST(WizardScreenshots, EveryPageInTheLanguageOfTheEnvironment)
{
    app();
    // An ASSERT, so a wrong language ends the test before any picture lands in the other
    // language's folder.
    ASSERT_EQ(SetupStrings::JapaneseSelected(), japaneseExpected()) << qPrintable(SetupStrings::UiLanguage());
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    const QString second = s.root() + QStringLiteral("/opt/editor2/Plug-ins");
    QDir().mkpath(second);
    s.seedHost(QStringLiteral("70.0"), second);
    // A 32-bit editor, which this platform's plug-ins cannot serve.
    const QString third = s.root() + QStringLiteral("/opt/editor32/Plug-ins");
    QDir().mkpath(third);
    s.seedHost(QStringLiteral("60.0"), third, 1);
    RegistryStore(s.env()).write(RegistryRoot::Machine, QStringLiteral("SOFTWARE\\Adobe\\Photoshop\\60.0"),
                                 QStringLiteral("ApplicationPath"),
                                 s.root() + QStringLiteral("/opt/editor32/Adobe Photoshop CS6"), 1);
    RunningProgram program(s);
    HeadlessOptions options = optionsFor(s);
    {
        // Declared before the window, so it is destroyed after it and is still there for whatever
        // the window signals while closing.
        WizardWaiter waiter;
        InstallerWindow window(options);
        waiter.listenTo(window.stateController(), window.model());
        // Replaces the hook with one that does nothing, so no browser is started from the test.
        window.openUrl = [](const QString&) {};
        window.show();
        EXPECT_EQ(window.titleText()->text(), LoadResString(IdsLicenseAgreement));
        if (japaneseExpected()) {
            EXPECT_EQ(window.titleText()->text(), QStringLiteral("使用許諾契約"));
            // Drawn with glyphs, not empty boxes (scripts/install-deps.sh installs a Japanese font).
            EXPECT_FALSE(QFontDatabase().families(QFontDatabase::Japanese).isEmpty());
        }
        shoot(window, QStringLiteral("01-license"));
        click(static_cast<LicenseView*>(window.page(StateLicense))->agreeBox());
        click(window.nextButton());
        shoot(window, QStringLiteral("02-hosts"));
        window.enableCustomInstall();
        shoot(window, QStringLiteral("02-hosts-custom-install"));
        click(window.customButton());
        auto* custom = static_cast<CustomInstallView*>(window.page(StateCustomInstall));
        click(custom->box64());
        // A folder of the sandbox: the run below installs into it.
        const QString customFolder = s.dir.path() + QStringLiteral("/Plug-ins");
        custom->folder64()->setText(customFolder);
        // setText() does not emit textEdited, which Qt keeps for typing by the user. It is emitted
        // by hand so that whatever listens for an edit sees the new folder.
        emit custom->folder64()->textEdited(custom->folder64()->text());
        shoot(window, QStringLiteral("03-custom"));
        click(window.nextButton());
        shoot(window, QStringLiteral("04-shortcuts"));
        // Must run before the click: the program being up is what turns this Next to the
        // host-running page instead of the installation.
        program.start();
        click(window.nextButton());
        EXPECT_EQ(window.stateController().GetState(), StateHostRunning);
        shoot(window, QStringLiteral("05-host-running"));
        program.stop();
        auto* running = static_cast<HostIsRunningView*>(window.page(StateHostRunning));
        // Nothing is clicked here. The page has to notice by itself that the program ended, so the
        // test waits for its text to change.
        EXPECT_TRUE(waiter.waitFor([&] { return !running->showingRunningText(); }));
        shoot(window, QStringLiteral("06-ready-to-proceed"));
        bool shot = false;
        // This hook is called while the installation runs, which makes it the moment to photograph
        // the progress page. The flag keeps later calls from taking the picture again, and proves
        // afterwards that the hook was reached.
        window.progressView()->raiseWindow = [&] {
            if (!shot) {
                shoot(window, QStringLiteral("07-progress"));
                // The status line ends where its bar does.
                const auto* status = window.progressView()->findChild<QLabel*>(QStringLiteral("status"));
                const auto* bar = window.progressView()->findChild<QProgressBar*>(QStringLiteral("progress"));
                EXPECT_EQ(status->geometry().right(), bar->geometry().right());
            }
            shot = true;
        };
        // No failure is expected in this run, so each one fails the test. Returning true lets the
        // installation go on, so later failures are reported too.
        window.progressView()->askContinue = [](const QString& failure) {
            ADD_FAILURE() << qPrintable(failure);
            return true;
        };
        click(window.nextButton());
        // The result of the wait is not used: after a timeout the ASSERT below reports the state
        // the wizard is really in.
        waiter.waitFor([&] { return window.stateController().GetState() == StateComplete; });
        EXPECT_TRUE(shot);
        ASSERT_EQ(window.stateController().GetState(), StateComplete);
        EXPECT_TRUE(QFileInfo::exists(customFolder + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")));
        const QImage complete = shoot(window, QStringLiteral("08-complete"));
        auto* page = static_cast<CompleteView*>(window.page(StateComplete));
        EXPECT_TRUE(page->picture()->loaded());
        EXPECT_EQ(page->picture()->size(), QSize(200, 200));
        // The green badge at the top, centred on the page.
        const QPoint centre = page->picture()->mapTo(&window, QPoint(100, 100));
        // 60 pixels left of the middle, the picture's own point (40, 100), samples the badge's
        // colour away from the mark at its centre.
        const QColor badge(complete.pixel(centre + QPoint(-60, 0)));
        EXPECT_GT(badge.green(), badge.red() + 60) << qPrintable(badge.name());
        // The page area is 462 wide and begins at x 138, so the picture's left edge belongs at 138
        // + 131 = 269.
        EXPECT_EQ(page->picture()->mapTo(&window, QPoint(0, 0)).x(), 138 + (462 - 200) / 2);
        page->onlineHelpBox()->setChecked(false);

        // Alt+U from this page: its boxes open centred on the window, in
        // the page's language, and the page then says what is true.
        int shown = 0;
        // Runs for the boxes of both answerers below. The counter lives outside them, so the
        // second uninstall continues the numbering and does not overwrite the first one's
        // pictures.
        auto look = [&](QMessageBox* box) {
            ++shown;
            const QPoint off = box->frameGeometry().center() - window.frameGeometry().center();
            // Allows for rounding when a centre falls between pixels. The length is |x| + |y|: an
            // offset of (1, 1) passes, (2, 1) does not.
            EXPECT_LE(off.manhattanLength(), 2)
                << "box " << shown << " off the centre by " << off.x() << "," << off.y();
            box->grab().save(shotFolder() + QStringLiteral("/08-uninstall-box-%1.png").arg(shown));
        };
        const auto* said = page->findChild<QLabel*>(QStringLiteral("completionText"));
        auto* title = window.findChild<QLabel*>(QStringLiteral("title"));
        {
            // First with the type database's tool failing: the product is
            // only partly removed, and the page says so and how to finish.
            const QByteArray path = qgetenv("PATH");
            const QString tools = s.dir.path() + QStringLiteral("/failing-tools");
            QDir().mkpath(tools);
            // The script kills itself, so the caller sees a tool ended by a signal and not one
            // that returned an exit code.
            WriteText(tools + QStringLiteral("/update-mime-database"), "#!/bin/sh\nkill -9 $$\n");
            QFile::setPermissions(tools + QStringLiteral("/update-mime-database"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // Put in front of the old PATH, so this script is found before a real tool of that
            // name while all other programs are still found.
            qputenv("PATH", QFile::encodeName(tools) + ':' + path);
            MessageBoxAnswerer answer(look);
            window.confirmAndUninstall();
            // Restored before the checks, because a failing ASSERT leaves the function and would
            // otherwise leave the changed PATH behind.
            qputenv("PATH", path);
            ASSERT_EQ(answer.titles.size(), 2);
            EXPECT_TRUE(answer.texts.last().contains(QStringLiteral("update-mime-database")))
                << qPrintable(answer.texts.last());
            // The plug-in is gone although the tool failed: one failing step does not keep the
            // files installed.
            EXPECT_FALSE(QFileInfo::exists(customFolder + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")));
            const QImage partly = shoot(window, QStringLiteral("08-complete-partly-uninstalled"));
            EXPECT_EQ(said->text(), LoadResString(IdsUninstallPartlyText));
            // The red badge, not the tick of a finished job.
            const QColor mark(partly.pixel(page->picture()->mapTo(&window, QPoint(40, 100))));
            EXPECT_GT(mark.red(), mark.green() + 60) << qPrintable(mark.name());
            EXPECT_FALSE(page->onlineHelpBox()->isVisible());
            EXPECT_EQ(title->text(), LoadResString(IdsUninstallCaption));
        }
        // Again once the tool works: the removal finishes.
        MessageBoxAnswerer answer(look);
        window.confirmAndUninstall();
        EXPECT_EQ(answer.titles, QStringList({LoadResString(IdsUninstallCaption), LoadResString(IdsUninstallCaption)}));
        EXPECT_EQ(answer.texts.last(), LoadResString(IdsUninstallCompleted));
        EXPECT_FALSE(QFileInfo::exists(customFolder + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")));
        const QImage uninstalled = shoot(window, QStringLiteral("08-complete-uninstalled"));
        EXPECT_GT(QColor(uninstalled.pixel(centre + QPoint(-60, 0))).green(),
                  QColor(uninstalled.pixel(centre + QPoint(-60, 0))).red() + 60);
        EXPECT_NE(said->text(), LoadResString(IdsCompletionText));
        EXPECT_TRUE(said->text().contains(LoadResString(IdsUninstallCompleted).trimmed())) << qPrintable(said->text());
        EXPECT_FALSE(page->onlineHelpBox()->isVisible());
        EXPECT_EQ(title->text(), LoadResString(IdsUninstallCaption));
    }
    {
        program.recordAsInstalled();
        const QString broken = s.dir.path() + QStringLiteral("/broken-payload");
        QDir().mkpath(broken);
        // Copies the payload's files except plugins.zip, so the run starts normally and fails once
        // it needs that archive.
        for (const QString& name : QDir(FixturePayload()).entryList(QDir::Files)) {
            if (name != QLatin1String("plugins.zip"))
                QFile::copy(FixturePayload() + QLatin1Char('/') + name, broken + QLatin1Char('/') + name);
        }
        options.payload = broken;
        WizardWaiter waiter;
        InstallerWindow window(options);
        waiter.listenTo(window.stateController(), window.model());
        window.show();
        // The failure hooks are replaced so that no modal box opens and blocks the test. Even with
        // the answer to continue, this run has to end on the error page.
        window.progressView()->askContinue = [](const QString&) { return true; };
        window.progressView()->tellFailure = [](const QString&) {};
        window.progressView()->raiseWindow = [] {};
        click(static_cast<LicenseView*>(window.page(StateLicense))->agreeBox());
        click(window.nextButton());
        click(window.nextButton());
        click(window.nextButton());
        // The editors seeded here count as running when any process of the
        // machine carries their program's name: no page waits for them here.
        ASSERT_NE(window.stateController().GetState(), StateHostRunning)
            << "a process named Photoshop.exe runs on this machine";
        waiter.waitFor([&] { return window.stateController().GetState() == StateError; });
        ASSERT_EQ(window.stateController().GetState(), StateError);
        const QImage error = shoot(window, QStringLiteral("09-error"));
        auto* page = static_cast<ErrorView*>(window.page(StateError));
        EXPECT_TRUE(page->picture()->loaded());
        const QColor badge(error.pixel(page->picture()->mapTo(&window, QPoint(40, 100))));
        EXPECT_GT(badge.red(), badge.green() + 60) << qPrintable(badge.name());
        // The English page offers a link, the Japanese one text without an anchor.
        EXPECT_EQ(page->link()->text().contains(QStringLiteral("<a href")), !japaneseExpected());
    }
    {
        // The real boxes of a failure answered No and of those after it (the
        // log the stopped run still writes): only the first asks.
        program.recordAsInstalled();
        // Back to the complete payload, so the failures of this run come only from the obstacles
        // set up below.
        options.payload = FixturePayload();
        const QString grain = s.factoryFolder() + QStringLiteral("/Grain");
        QDir(grain).removeRecursively();
        // A plain file under the folder's name makes creating that folder fail.
        WriteText(grain, "a file where the folder should be");
        const QString filesLog = s.programFolder() + QStringLiteral("/files.log");
        WizardWaiter waiter;
        InstallerWindow window(options);
        waiter.listenTo(window.stateController(), window.model());
        window.show();
        window.progressView()->raiseWindow = [] {};
        QStringList texts;
        QList<bool> asking;
        QTimer answer;
        // A modal box runs its own event loop inside the installer's call, so the test cannot act
        // after it. The timer still fires in that loop and answers from there; a tick without a
        // visible box does nothing.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.append(box->text());
            // A No button tells a question from a mere notice.
            asking.append(box->button(QMessageBox::No) != nullptr);
            box->grab().save(shotFolder() + QStringLiteral("/09-failure-box-%1.png").arg(texts.size()));
            if (asking.last()) {
                QFile::remove(filesLog);
                // Done before No is clicked, so the log written after the stop meets a folder
                // instead of a file. The subfolder keeps it from being removed as an empty one.
                QDir().mkpath(filesLog + QStringLiteral("/x"));
                box->button(QMessageBox::No)->click();
            } else {
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(20);
        click(static_cast<LicenseView*>(window.page(StateLicense))->agreeBox());
        click(window.nextButton());
        click(window.nextButton());
        click(window.nextButton());
        waiter.waitFor([&] { return window.stateController().GetState() == StateError; });
        answer.stop();
        ASSERT_EQ(window.stateController().GetState(), StateError);
        // One question and at least one notice. How many notices follow is left open, but last()
        // and mid(1) below need these entries.
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(asking.count(true), 1);
        EXPECT_TRUE(asking.first());
        EXPECT_TRUE(texts.first().endsWith(LoadResString(IdsContinueInstallation))) << qPrintable(texts.first());
        for (const QString& text : texts.mid(1))
            EXPECT_FALSE(text.contains(LoadResString(IdsContinueInstallation))) << qPrintable(text);
        EXPECT_TRUE(texts.last().contains(filesLog)) << qPrintable(texts.last());
        // Clears both obstacles from the sandbox: one is a file, the other by now a folder with
        // content, hence the two ways of removing.
        QFile::remove(grain);
        QDir(filesLog).removeRecursively();
    }
    {
        // With false as second argument the window opens directly on the not-admin page, with no
        // click needed.
        InstallerWindow window(options, false);
        window.show();
        ASSERT_EQ(window.stateController().GetState(), StateNotAdmin);
        shoot(window, QStringLiteral("10-not-admin"));
    }
}

} // namespace
