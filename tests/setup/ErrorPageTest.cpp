/*
 * Drives the installer window through failing installs and checks which help text the error page
 * links to: the disk text when space ran out, the general one otherwise. Each case gets a sandbox
 * of its own, provokes its failure, clicks through to the installation and waits for the error
 * state. The write limit and PATH belong to the whole process, so the loop puts both back before
 * it judges the result.
 */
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

// Polls up to 400 times in steps of 25 ms, about ten seconds; qWait keeps the event loop running
// so that the window can change state. A timeout is not reported, so the caller has to assert the
// state itself.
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
        // A tool on the PATH in place of the system's, with what it says.
        const char* tool;
        const char* toolSays;
    };
    const Case cases[] = {
        {"a disk with room for 4 KiB of each file", true, IdsErrorDiskSupportText, nullptr, nullptr},
        {"a file where a factory folder should be", false, IdsErrorSupportText, nullptr, nullptr},
        // Outside the archive entries: the type database's tool on a full disk.
        {"a full disk under the type database", false, IdsErrorDiskSupportText, "update-mime-database",
         "Failed to write 'mime.cache': No space left on device"},
        {"a type database tool that fails otherwise", false, IdsErrorSupportText, "update-mime-database",
         "Unknown media type in type 'x'"},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupSandbox s;
        if (c.tool) {
            const QString tools = s.dir.path() + QStringLiteral("/tools");
            QDir().mkpath(tools);
            QDir().mkpath(s.root() + QStringLiteral("/usr/share/mime/packages"));
            const QString tool = tools + QLatin1Char('/') + QLatin1String(c.tool);
            WriteText(tool, QByteArray("#!/bin/sh\necho \"") + c.toolSays + "\" >&2\nexit 1\n");
            // Without the execute bit the search along PATH would pass over the script.
            QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
            qputenv("PATH", QFile::encodeName(tools) + ':' + path);
        }
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        if (!c.fullDisk) {
            // Cases without the write limit, those with a tool included, start from a finished
            // install whose Grain folder then gives way to a file of that name.
            ASSERT_TRUE(s.install());
            const QString grain = s.factoryFolder() + QStringLiteral("/Grain");
            QDir(grain).removeRecursively();
            WriteText(grain, "a file where the folder should be");
        }
        InstallerWindow window(optionsFor(s));
        window.show();
        // The callbacks are replaced so that no dialog waits for a user; the answer to whether to
        // continue is No.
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
        // Undone before the assertion, which leaves the function when it fails and would otherwise
        // hand the limit and PATH to later tests.
        AtomicFileReplacer::setWriteLimitForTesting(-1);
        qputenv("PATH", path);
        ASSERT_EQ(window.stateController().GetState(), StateError);
        auto* error = static_cast<ErrorView*>(window.page(StateError));
        EXPECT_EQ(error->link()->text(), LoadResString(c.text));
    }
}

} // namespace
