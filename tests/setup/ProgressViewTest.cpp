#include "WizardTestSupport.h"

#include "setup/wizard/InstallerWindow.h"

#include <QLabel>
#include <QProcess>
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
    // The plug-ins' archive lists its entries but one breaks when extracted.
    const QString broken = s.dir.path() + QStringLiteral("/broken-payload");
    QProcess cut;
    cut.start(QStringLiteral(LUMETRA_SETUP_TEST_SCRIPTS "/make-cut-payload.sh"),
              {FixturePayload(), broken, QStringLiteral("plugins.zip")});
    ASSERT_TRUE(cut.waitForFinished(60000));
    ASSERT_EQ(cut.exitCode(), 0) << cut.readAllStandardError().constData();
    const QString entry = QString::fromUtf8(cut.readAllStandardOutput().trimmed());
    HeadlessOptions options;
    options.root = s.root();
    options.payload = broken;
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
        return true;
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

} // namespace
