/*
 * Lets code that asks the application for its host adapter or main window run against objects the
 * test controls. A test sets host.kind, host.scripted and window directly, and the overrides read
 * them at each call, so a change takes effect at once. The host's other answers are fixed.
 */
#pragma once

// The program's application object for the window and browser tests: a host
// whose kind the test chooses and the test's window as main window.

#include "app/shell/BaseGraphicsApplication.h"
#include "ipc/host/IHostAdapter.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

class FakeHost : public IHostAdapter
{
public:
    // Leaves both arguments untouched, so a caller reads back what it put there.
    void getForegroundColor(int32_t&, uint16_t[4]) override { }
    void getBackgroundColor(int32_t&, uint16_t[4]) override { }
    bool canOutputToNewLayer() override { return false; }
    bool isTransparencyMask() override { return false; }
    bool isWholeImageSelected() override { return true; }
    bool isStandalone() override { return kind == Standalone; }
    QString hostVersionString() override { return QString(); }
    bool hasScriptParameters() override { return scripted; }
    bool isInSmartLayer() override { return false; }
    bool isPlayedBackInAction() override { return false; }
    bool hasSelection() override { return false; }
    bool isApplyDirectly() override { return false; }
    bool isSessionActive() override { return true; }
    int32_t hostKind() override { return kind; }
    int32_t bytesPerSample() override { return 1; }
    void onOK() override { }
    void onCancel() override { }
    void onFinishedRendering(int32_t, int32_t) override { }

    int32_t kind = Standalone;
    bool scripted = false;
};

class HostedTestApplication : public BaseGraphicsApplication
{
public:
    using BaseGraphicsApplication::BaseGraphicsApplication;
    // The cast is needed because a const method hands out a mutable adapter; the application still
    // owns it.
    IHostAdapter* hostAdapter() const override { return const_cast<FakeHost*>(&host); }
    std::shared_ptr<QWidget> mainWindowPtr() const override { return window; }
    QWidget* mainWindow() const override { return window.get(); }
    static HostedTestApplication* instance()
    {
        // Unchecked cast: valid only while the running application was created as this class.
        return static_cast<HostedTestApplication*>(QCoreApplication::instance());
    }

    FakeHost host;
    // Empty until a test sets it, and mainWindow() returns null until then.
    std::shared_ptr<QWidget> window;
};
