#pragma once

// Helpers shared by the wizard's widget tests and its screenshot program.

#include "SetupTestSupport.h"

#include "setup/engine/HeadlessSetup.h"
#include "setup/engine/InstallModel.h"
#include "setup/engine/InstallStateController.h"
#include "setup/engine/RegistryStore.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// The application of the setup_tests program, made on first use.
inline QApplication& setupTestsApp()
{
    static int argc = 1;
    static char name[] = "setup_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// The options of a wizard run on the sandbox's root with a payload (the
// fixture's unless named).
inline HeadlessOptions optionsFor(const SetupSandbox& s, const QString& payload = FixturePayload())
{
    HeadlessOptions options;
    options.root = s.root();
    options.payload = payload;
    return options;
}

// Gives the setup its English back when a test that changed the language ends.
struct LanguageGuard
{
    ~LanguageGuard() { SetupStrings::SelectLanguage(QStringLiteral("en-us")); }
};

inline void click(QAbstractButton* button)
{
    ASSERT_TRUE(button->isEnabled()) << qPrintable(button->text());
    // On the box itself: a check box stretched across its page takes clicks
    // only on its indicator and its text.
    if (qobject_cast<QCheckBox*>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// A process whose program file carries the installed program's name, as
// the running-host check looks for it; stopped when the test ends.
struct RunningProgram
{
    explicit RunningProgram(const SetupSandbox& s)
        : sandbox(s)
    {
        // A name of its own: the test looks for it among every process of
        // the machine, where other tests run theirs.
        path = s.dir.path() + QStringLiteral("/lumetra-") + QFileInfo(s.dir.path()).fileName();
        QFile::copy(QStringLiteral("/bin/sleep"), path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        recordAsInstalled();
    }
    // Names this program as the installed one again. An install records
    // its own program, whose name is the product's: any process of that
    // name on the machine (the developer's window, another test's program)
    // would hold the next run of the wizard on its running page.
    void recordAsInstalled()
    {
        RegistryStore(sandbox.env())
            .write(RegistryRoot::Machine, SetupContext().productKey, QStringLiteral("ServerPath"), path);
    }
    ~RunningProgram() { stop(); }
    void start()
    {
        process.start(path, {QStringLiteral("60")});
        process.waitForStarted();
    }
    void stop()
    {
        process.kill();
        process.waitForFinished();
    }
    const SetupSandbox& sandbox;
    QString path;
    QProcess process;
};

// Answers each message box the window opens while this lives: Yes where
// the box asks, else OK; look(box) sees it first. Keeps each box's title
// and text.
class MessageBoxAnswerer
{
public:
    explicit MessageBoxAnswerer(std::function<void(QMessageBox*)> look = {})
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, look] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            titles.append(box->windowTitle());
            texts.append(box->text());
            if (look)
                look(box);
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        });
        m_poll.start(20);
    }
    QStringList titles;
    QStringList texts;

private:
    QTimer m_poll;
};

// Waits until the wizard itself says that done() holds: at each page change
// and each event of its model (a host that stopped running), not at fixed
// times, so a loaded machine only makes it wait longer. The bound is a last
// resort against a wizard that never gets there, far beyond any real run.
// Made before the window whose controller and model it listens to, so that
// it outlives them.
class WizardWaiter : public IStateChangeNotify, public IInstallModelChangedNotify
{
public:
    void listenTo(InstallStateController& states, InstallModel& model)
    {
        states.AddListener(this);
        model.AddObserver(this);
    }
    // Whether done() came true.
    bool waitFor(const std::function<bool()>& done, int lastResortSeconds = 300)
    {
        m_done = done;
        if (!m_done()) {
            QTimer lastResort;
            lastResort.setSingleShot(true);
            QObject::connect(&lastResort, &QTimer::timeout, &m_loop, &QEventLoop::quit);
            lastResort.start(lastResortSeconds * 1000);
            m_loop.exec();
        }
        const bool reached = m_done();
        m_done = nullptr;
        return reached;
    }
    void OnStateChanged(int, int) override { check(); }
    void OnModelEvent(int) override { check(); }

private:
    void check()
    {
        if (m_done && m_done())
            m_loop.quit();
    }
    std::function<bool()> m_done;
    QEventLoop m_loop;
};
