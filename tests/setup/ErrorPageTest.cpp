#include "WizardTestSupport.h"
#include "base/qt/AtomicFileReplacer.h"
#include "setup/engine/SetupStrings.h"
#include "setup/wizard/InstallerWindow.h"
#include "setup/wizard/WizardPages.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void waitForState(InstallerWindow& window, int state)
{
    for (int i = 0; i < 400 && window.stateController().GetState() != state; ++i)
        QTest::qWait(25);
}

// The error page names the cause it can: after a full disk, closing the
// plug-in hosts is not what helps.
TEST(ErrorPageTest, TheErrorPageSaysWhatHelps)
{
    setupTestsApp();
    struct Case
    {
        const char* what;
        bool fullDisk;
        int text;
    };
    const Case cases[] = {
        {"a disk with room for 4 KiB of each file", true, IdsErrorDiskSupportText},
        {"a file where a factory folder should be", false, IdsErrorSupportText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupSandbox s;
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        if (!c.fullDisk) {
            ASSERT_TRUE(s.install());
            const QString grain = s.factoryFolder() + QStringLiteral("/Grain");
            QDir(grain).removeRecursively();
            WriteText(grain, "a file where the folder should be");
        }
        InstallerWindow window(optionsFor(s));
        window.show();
        window.progressView()->askContinue = [](const QString&) { return false; };
        window.progressView()->tellFailure = [](const QString&) {};
        window.progressView()->raiseWindow = [] {};
        window.model().SetLicenseAccepted(true);
        if (c.fullDisk)
            AtomicFileReplacer::setWriteLimitForTesting(4096);
        click(window.nextButton());
        click(window.nextButton());
        click(window.nextButton());
        waitForState(window, StateError);
        AtomicFileReplacer::setWriteLimitForTesting(-1);
        ASSERT_EQ(window.stateController().GetState(), StateError);
        auto* error = static_cast<ErrorView*>(window.page(StateError));
        EXPECT_EQ(error->link()->text(), LoadResString(c.text));
    }
}

} // namespace
