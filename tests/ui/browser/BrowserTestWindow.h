#pragma once

#include "ui/browser/IBrowserWindow.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "ipc/host/IHostAdapter.h"

#include <QMainWindow>

class MainScene;
class MainWidget;
class QAction;
class QToolButton;

// A host adapter whose kind the test chooses.
class TestHostAdapter : public IHostAdapter
{
public:
    void getForegroundColor(int32_t&, uint16_t[4]) override {}
    void getBackgroundColor(int32_t&, uint16_t[4]) override {}
    bool canOutputToNewLayer() override { return false; }
    bool isTransparencyMask() override { return false; }
    bool isWholeImageSelected() override { return true; }
    bool isStandalone() override { return kind != PluginSession; }
    QString hostVersionString() override { return QString(); }
    bool hasScriptParameters() override { return false; }
    bool isInSmartLayer() override { return false; }
    bool isPlayedBackInAction() override { return false; }
    bool hasSelection() override { return false; }
    bool isApplyDirectly() override { return false; }
    bool isSessionActive() override { return true; }
    int32_t hostKind() override { return kind; }
    int32_t bytesPerSample() override { return 0; }
    void onOK() override {}
    void onCancel() override {}
    void onFinishedRendering(int32_t, int32_t) override {}

    int32_t kind = Standalone;
};

// The program's application object as the browser sees it, with a host of
// the test's choice and the test's window as main window.
class TestApplication : public BaseGraphicsApplication
{
public:
    using BaseGraphicsApplication::BaseGraphicsApplication;
    IHostAdapter* hostAdapter() const override { return const_cast<TestHostAdapter*>(&adapter); }
    std::shared_ptr<QWidget> mainWindowPtr() const override { return window; }
    QWidget* mainWindow() const override { return window.get(); }

    static TestApplication* instance() { return static_cast<TestApplication*>(QCoreApplication::instance()); }

    TestHostAdapter adapter;
    std::shared_ptr<QWidget> window;
};

// Stands in for the filter window: what the browser calls on it, a tool bar
// with a Grid button and a "Paste Preset" action.
class BrowserTestWindow : public QMainWindow, public IBrowserWindow
{
    Q_OBJECT
public:
    explicit BrowserTestWindow(MainScene* scene = nullptr);

    MainWidget* mainWidget() const { return widget; }
    MainScene* scene() const;

    void copyParameters(const MediaParams& from, MediaParams& to) override;
    QAction* pastePresetAction() const override { return pastePreset; }
    Qt::ApplicationState applicationState() const override { return appState; }
    void AddStepToUndoStack() override { ++undoSteps; }
    void urlsDropped(QList<QUrl> urls) override;

    int undoSteps = 0;
    int copies = 0;
    QList<QUrl> dropped;
    Qt::ApplicationState appState = Qt::ApplicationActive;
    QWidget* toolBarWidget = nullptr;
    QToolButton* gridButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWidget* widget;
    QAction* pastePreset;
};
