#include "WizardTestSupport.h"

#include "setup/wizard/InstallerWindow.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The progress page while the installation asks whether to go on after a
// failure: its status line names the entry the question is about.
namespace {

TEST(ProgressViewTest, TheStatusNamesTheEntryTheFailureQuestionIsAbout)
{
    setupTestsApp();
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    // A factory folder that cannot be made: a file holds its name. (A
    // damaged archive no longer gets this far: it is refused before the
    // installation writes anything.)
    const QString grain = s.factoryFolder() + QStringLiteral("/Grain");
    QDir(grain).removeRecursively();
    WriteText(grain, "a file where the folder should be");
    const QString entry = QStringLiteral("Grain/Coarse.f1s");
    const HeadlessOptions options = optionsFor(s);
    WizardWaiter waiter;
    InstallerWindow window(options);
    waiter.listenTo(window.stateController(), window.model());
    window.show();
    QStringList asked;
    QStringList shown;
    window.progressView()->askContinue = [&](const QString& text) {
        asked.append(text);
        // The whole text when the line is too narrow for it.
        QLabel* status = window.progressView()->label();
        shown.append(status->toolTip().isEmpty() ? status->text() : status->toolTip());
        return false;
    };
    window.progressView()->tellFailure = [](const QString& text) { ADD_FAILURE() << qPrintable(text); };
    window.progressView()->raiseWindow = [] {};
    window.model().SetLicenseAccepted(true);
    click(window.nextButton());
    click(window.nextButton());
    click(window.nextButton());
    EXPECT_TRUE(waiter.waitFor([&] { return window.stateController().GetState() == StateError; }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(entry)) << qPrintable(asked.first());
    EXPECT_EQ(shown, QStringList(entry)) << qPrintable(asked.first());
}

// Once the answer was No, a failure that comes after (here the install log,
// which the end of the run still writes) is told, not asked about again.
TEST(ProgressViewTest, AFailureAfterTheAnswerNoIsToldWithoutTheQuestion)
{
    setupTestsApp();
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    const QString grain = s.factoryFolder() + QStringLiteral("/Grain");
    QDir(grain).removeRecursively();
    WriteText(grain, "a file where the folder should be");
    const QString filesLog = s.programFolder() + QStringLiteral("/files.log");
    WizardWaiter waiter;
    InstallerWindow window(optionsFor(s));
    waiter.listenTo(window.stateController(), window.model());
    window.show();
    QStringList asked;
    QStringList told;
    window.progressView()->askContinue = [&](const QString& text) {
        asked.append(text);
        // A folder where the log goes: its last write fails.
        QFile::remove(filesLog);
        QDir().mkpath(filesLog + QStringLiteral("/x"));
        return false;
    };
    window.progressView()->tellFailure = [&](const QString& text) { told.append(text); };
    window.progressView()->raiseWindow = [] {};
    window.model().SetLicenseAccepted(true);
    click(window.nextButton());
    click(window.nextButton());
    click(window.nextButton());
    EXPECT_TRUE(waiter.waitFor([&] { return window.stateController().GetState() == StateError; }));
    EXPECT_EQ(asked.size(), 1) << qPrintable(asked.join(QStringLiteral("\n---\n")));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("Cannot write ") + filesLog)) << qPrintable(told.last());
    for (const QString& text : told)
        EXPECT_FALSE(text.contains(SetupStrings::English(IdsContinueInstallation))) << qPrintable(text);
}

} // namespace
