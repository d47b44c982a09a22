/*
 * Drives an InstallerWindow by simulated clicks and keys, or by direct calls, over a sandbox root
 * on disk, and judges it by the controller's state, the widgets and the files left behind.
 * prepare() brings the sandbox to a known start and result() captures it after a run, so two runs
 * can be compared as maps. Each test calls setupTestsApp() before it makes a window, because Qt
 * widgets need the application object first.
 */
#include "WizardTestSupport.h"

#include "setup/wizard/InstallerWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Wipes the root first, because the comparison test calls this twice on one sandbox: files left by
// the wizard's run would otherwise count as the command line's.
void prepare(SetupSandbox& s)
{
    QDir(s.root()).removeRecursively();
    QDir().mkpath(s.home() + QStringLiteral("/Desktop"));
    QDir().mkpath(s.hostPlugins());
    QDir().mkpath(s.root() + QStringLiteral("/usr/share/applications"));
    QDir().mkpath(s.root() + QStringLiteral("/usr/share/mime/packages"));
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
}

// The root with the random identifier left out.
QMap<QString, QString> result(const SetupSandbox& s)
{
    auto snapshot = Snapshot(s.root());
    // The value is replaced and the key stays, so two maps can be equal although each install drew
    // its own identifier.
    snapshot[s.root() + QStringLiteral("/usr/share/Quarrow/EntityResolver.guid")] = QStringLiteral("identifier");
    return snapshot;
}

TEST(WizardTest, ClickedThroughGivesTheSameResultAsTheCommandLine)
{
    setupTestsApp();
    SetupSandbox s;
    prepare(s);
    const HeadlessOptions options = optionsFor(s);
    {
        // Window and waiter live only in this block, so both are gone before the snapshot is taken
        // and before prepare() wipes the root.
        WizardWaiter waiter;
        InstallerWindow window(options);
        waiter.listenTo(window.stateController(), window.model());
        window.show();
        window.activateWindow();
        // Qt ties keyboard focus and shortcuts to the active window, so the key presses below must
        // wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(window.stateController().GetState(), StateLicense);
        EXPECT_FALSE(window.nextButton()->isEnabled());
        EXPECT_EQ(window.backButton()->text(), QStringLiteral("Quit"));
        click(window.page(StateLicense)->findChild<QCheckBox*>(QStringLiteral("agree")));
        QTest::keyClick(&window, Qt::Key_Return);
        ASSERT_EQ(window.stateController().GetState(), StateChooseHost);
        // Shift+Return goes back a page where Return alone goes forward.
        QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
        ASSERT_EQ(window.stateController().GetState(), StateLicense);
        // The agree box is not ticked again: click() asserts that the button is enabled, so this
        // also shows that the acceptance survived going back.
        click(window.nextButton());
        ASSERT_EQ(window.stateController().GetState(), StateChooseHost);
        auto* hosts = window.page(StateChooseHost)->findChild<QListWidget*>(QStringLiteral("hosts"));
        ASSERT_EQ(hosts->count(), 1);
        EXPECT_EQ(hosts->item(0)->checkState(), Qt::Checked);
        click(window.nextButton());
        ASSERT_EQ(window.stateController().GetState(), StateShortcuts);
        EXPECT_TRUE(window.page(StateShortcuts)->findChild<QCheckBox*>(QStringLiteral("desktop"))->isChecked());
        EXPECT_EQ(window.nextButton()->text(), QStringLiteral("Next"));
        // Set before the click that starts the install. A failure is recorded against the test and
        // answered with true, so nobody has to be there to reply.
        window.progressView()->askContinue = [](const QString& failure) {
            ADD_FAILURE() << qPrintable(failure);
            return true;
        };
        click(window.nextButton());
        // waitFor() checks the condition before entering its event loop, so an install that ended
        // within the click is not missed. Its return value can be dropped because the next line
        // asserts the state itself.
        waiter.waitFor([&] { return window.stateController().GetState() == StateComplete; });
        ASSERT_EQ(window.stateController().GetState(), StateComplete);
        EXPECT_EQ(window.nextButton()->text(), QStringLiteral("Finish"));
        // No browser during a test.
        window.page(StateComplete)->findChild<QCheckBox*>(QStringLiteral("onlineHelp"))->setChecked(false);
        click(window.nextButton());
        EXPECT_TRUE(window.ended());
    }
    auto wizard = result(s);
    // The choice of the help box is a value of the wizard alone.
    const QString userStore = s.home() + QStringLiteral("/.config/Quarrow/setup-registry.ini");
    EXPECT_TRUE(ReadAll(userStore).contains("show_support_url=NO"));

    // The same sandbox serves again because the snapshot's keys are full paths under its root; a
    // second sandbox would give different keys.
    prepare(s);
    QProcess headless;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The separate process learns the sandbox's home from HOME; the inherited value would point it
    // at the home of whoever runs the tests.
    environment.insert(QStringLiteral("HOME"), s.home());
    headless.setProcessEnvironment(environment);
    headless.start(
        QStringLiteral(LUMETRA_SETUP_PROGRAM),
        {QStringLiteral("--root"), s.root(), QStringLiteral("--payload"), FixturePayload(), QStringLiteral("install")});
    // False both when the program could not start and when it still runs after 60 seconds.
    ASSERT_TRUE(headless.waitForFinished(60000));
    EXPECT_EQ(headless.exitCode(), 0) << headless.readAllStandardError().constData();
    auto command = result(s);
    // Dropped from both maps, since the wizard's help choice makes this file differ; its other
    // values are not compared here.
    wizard.remove(userStore);
    command.remove(userStore);
    EXPECT_EQ(wizard, command);
}

TEST(WizardTest, UninstallCommandRemovesWhatTheInstallLogged)
{
    setupTestsApp();
    SetupSandbox s;
    prepare(s);
    const HeadlessOptions options = optionsFor(s);
    InstallerWindow window(options);
    EXPECT_FALSE(window.uninstallNow().isEmpty()); // nothing installed yet: refused
    // Installs through the sandbox after the window was made, so uninstallNow() must find the
    // install when called, not from what the window read at its start.
    ASSERT_TRUE(s.install());
    const QString program = s.programFolder() + QStringLiteral("/Quarrow Lumetra 6");
    ASSERT_TRUE(QFileInfo::exists(program));
    // An empty string means success; a refusal returns a text, as above.
    EXPECT_EQ(window.uninstallNow(), QString());
    EXPECT_FALSE(QFileInfo::exists(program));
    EXPECT_FALSE(QFileInfo::exists(s.hostPlugins() + QStringLiteral("/Quarrow")));
    EXPECT_EQ(window.stateController().GetState(), StateLicense); // the wizard stays where it was
}

// The last page tells of this run's install: Alt+U before there is one
// (refused, or removing an earlier install) leaves the page to it.
TEST(WizardTest, UninstallCommandBeforeThisRunsInstallLeavesTheLastPage)
{
    setupTestsApp();
    SetupSandbox s;
    prepare(s);
    InstallerWindow window(optionsFor(s));
    const auto* said = window.page(StateComplete)->findChild<QLabel*>(QStringLiteral("completionText"));
    const QString ready = said->text();
    {
        // Must exist before the call, because its timer answers from within the message box's own
        // event loop. A fresh one for each call keeps the count of 2 to that call's boxes.
        MessageBoxAnswerer answer;
        window.confirmAndUninstall(); // nothing installed: refused
        ASSERT_EQ(answer.texts.size(), 2);
        EXPECT_TRUE(answer.texts.last().contains(QStringLiteral("not installed"))) << qPrintable(answer.texts.last());
    }
    EXPECT_EQ(said->text(), ready);
    ASSERT_TRUE(s.install());
    {
        MessageBoxAnswerer answer;
        window.confirmAndUninstall();
        ASSERT_EQ(answer.texts.size(), 2);
        EXPECT_EQ(answer.texts.last(), LoadResString(IdsUninstallCompleted));
    }
    EXPECT_FALSE(QFileInfo::exists(s.programFolder() + QStringLiteral("/Quarrow Lumetra 6")));
    EXPECT_EQ(said->text(), ready);
    // The window is never shown here, so isVisible() would be false; isVisibleTo() asks whether
    // the box would appear once its page does.
    EXPECT_TRUE(window.page(StateComplete)
                    ->findChild<QCheckBox*>(QStringLiteral("onlineHelp"))
                    ->isVisibleTo(window.page(StateComplete)));
}

TEST(WizardTest, CustomInstallAfterAltC)
{
    setupTestsApp();
    SetupSandbox s;
    prepare(s);
    const HeadlessOptions options = optionsFor(s);
    InstallerWindow window(options);
    window.show();
    // Accepts the licence through the model instead of the check box, which is enough to enable
    // Next.
    window.model().SetLicenseAccepted(true);
    click(window.nextButton());
    EXPECT_FALSE(window.customButton()->isVisible());
    window.enableCustomInstall();
    EXPECT_TRUE(window.customButton()->isVisible());
    EXPECT_TRUE(window.customButton()->isEnabled()); // Alt+C cleared the host checks
    click(window.customButton());
    ASSERT_EQ(window.stateController().GetState(), StateCustomInstall);
    EXPECT_FALSE(window.nextButton()->isEnabled());
    const QString folder = s.root() + QStringLiteral("/chosen");
    auto* custom = static_cast<CustomInstallView*>(window.page(StateCustomInstall));
    click(custom->box64());
    EXPECT_FALSE(window.nextButton()->isEnabled()); // ticked without a folder
    custom->folder64()->setFocus();
    // The test never creates this folder: typing a path is enough to enable Next.
    QTest::keyClicks(custom->folder64(), folder);
    EXPECT_TRUE(window.nextButton()->isEnabled());
    click(window.backButton());
    EXPECT_EQ(window.stateController().GetState(), StateChooseHost);
    // Going back does not tick the hosts again that enableCustomInstall() cleared.
    EXPECT_TRUE(window.model().GetSelectedHosts().isEmpty());
}

} // namespace
