#include "WizardTestSupport.h"

#include "setup/wizard/InstallerWindow.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

// The progress page while the installation asks whether to go on after a
// failure, and after the answer.
namespace {

// Runs the wizard to its error page on an install whose factory folder
// Grain cannot be made (a file holds its name), with ask and tell in place
// of its boxes. (A damaged archive no longer gets this far: it is refused
// before the installation writes anything.)
void installWithGrainAFile(SetupSandbox& s, const std::function<bool(InstallerWindow&, const QString&)>& ask,
                           const std::function<void(const QString&)>& tell)
{
    setupTestsApp();
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    const QString grain = s.factoryFolder() + QStringLiteral("/Grain");
    QDir(grain).removeRecursively();
    WriteText(grain, "a file where the folder should be");
    WizardWaiter waiter;
    InstallerWindow window(optionsFor(s));
    waiter.listenTo(window.stateController(), window.model());
    window.show();
    window.progressView()->askContinue = [&](const QString& text) { return ask(window, text); };
    window.progressView()->tellFailure = tell;
    window.progressView()->raiseWindow = [] {};
    window.model().SetLicenseAccepted(true);
    click(window.nextButton());
    click(window.nextButton());
    click(window.nextButton());
    EXPECT_TRUE(waiter.waitFor([&] { return window.stateController().GetState() == StateError; }));
}

// The status line names the entry the question is about.
TEST(ProgressViewTest, TheStatusNamesTheEntryTheFailureQuestionIsAbout)
{
    SetupSandbox s;
    const QString entry = QStringLiteral("Grain/Coarse.f1s");
    QStringList asked;
    QStringList shown;
    installWithGrainAFile(
        s,
        [&](InstallerWindow& window, const QString& text) {
            asked.append(text);
            // The whole text when the line is too narrow for it.
            QLabel* status = window.progressView()->label();
            shown.append(status->toolTip().isEmpty() ? status->text() : status->toolTip());
            return false;
        },
        [](const QString& text) { ADD_FAILURE() << qPrintable(text); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(entry)) << qPrintable(asked.first());
    EXPECT_EQ(shown, QStringList(entry)) << qPrintable(asked.first());
}

// Once the answer was No, a failure that comes after (here the install log,
// which the end of the run still writes) is told, not asked about again.
TEST(ProgressViewTest, AFailureAfterTheAnswerNoIsToldWithoutTheQuestion)
{
    SetupSandbox s;
    const QString filesLog = s.programFolder() + QStringLiteral("/files.log");
    QStringList asked;
    QStringList told;
    installWithGrainAFile(
        s,
        [&](InstallerWindow&, const QString& text) {
            asked.append(text);
            // A folder where the log goes: its last write fails.
            QFile::remove(filesLog);
            QDir().mkpath(filesLog + QStringLiteral("/x"));
            return false;
        },
        [&](const QString& text) { told.append(text); });
    EXPECT_EQ(asked.size(), 1) << qPrintable(asked.join(QStringLiteral("\n---\n")));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("Cannot write ") + filesLog)) << qPrintable(told.last());
    for (const QString& text : told)
        EXPECT_FALSE(text.contains(SetupStrings::English(IdsContinueInstallation))) << qPrintable(text);
}

} // namespace
