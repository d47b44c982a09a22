#pragma once

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/CommandLine.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class HeadlessExport;
class IGeneralFilter;
class SingleInstance;

// The program's application object: reads the command line, starts in the
// mode it asks for, hands a later start's images to the running instance,
// turns the main window's end into the dialog outcome and quits.
class StandaloneHostApplication : public BaseGraphicsApplication
{
    Q_OBJECT
public:
    // `argv` holds what Qt may read; `paths` are the arguments after "--",
    // which Qt never sees.
    StandaloneHostApplication(int& argc, char** argv, const QStringList& paths = QStringList());
    ~StandaloneHostApplication() override;

    IHostAdapter* hostAdapter() const override { return m_adapter; }
    QWidget* mainWindow() const override { return mainWindowRef.get(); }
    std::shared_ptr<QWidget> mainWindowPtr() const override { return mainWindowRef; }
    const CommandLine& commandLine() const { return m_commandLine; }
    // Image paths taken in so far (command line, file-open events, later starts).
    const QStringList& imageList() const { return m_imageList; }
    // The exit code that main returns: the outcome of the run.
    int exitCode() const { return m_exitCode; }
    // How the session ended ("Canceled", "OK", "Exited"), as the last quit
    // recorded it; empty when the session did not count.
    const QStringList& exitPaths() const { return m_exitPaths; }

    // Makes, prepares and shows the main window of a windowed start (each
    // time in server mode the plug-in asks for it); installed by the window
    // code. The window may declare a signal mainWindowClosed() (connected to
    // onMainWindowClose) and an int property "cancelResult" (non-zero when
    // it closed without OK; absent counts as cancelled). Without an opener,
    // or when it returns null, a windowed start reports that it cannot open.
    using WindowOpener = std::function<std::shared_ptr<QWidget>(StandaloneHostApplication&)>;
    static void setWindowOpener(WindowOpener opener);
    // The file-open dialog of an empty user start (the window's
    // showFileOpen, with the window's modalBusy set around it); it gets the
    // main window.
    using FileOpenDialog = std::function<void(StandaloneHostApplication&, QWidget* window)>;
    static void setFileOpenDialog(FileOpenDialog dialog);

signals:
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();

public slots:
    void VxAssertFailed(QString fileName, uint lineNumber, QString function, void* result);
    void ShowFileOpenIfNeeded();
    void startAsServer();
    void startAsStandAlone();
    void CheckForClients();
    void RunUI();
    void onMainWindowClose();
    void onOK();
    void onCancel();
    void onQuitApp();
    // Started as an external editor: the end of Apply's write-back.
    void onExternalEditWritten();
    void sendSessionSpecs();
    void sendUIUsage();

protected:
    bool event(QEvent* e) override;

private:
    void fail(const QString& message);
    bool handOverToRunningInstance();
    void importPaths(const QStringList& paths);
    void showRejected(const RejectedFiles& rejected);

    CommandLine m_commandLine;
    QStringList m_imageList;
    QTimer pollTimer;
    std::unique_ptr<SingleInstance> sharedBlock;
    IHostAdapter* m_adapter = nullptr;
    IGeneralFilter* m_filterModule = nullptr;
    std::shared_ptr<QWidget> mainWindowRef;
    std::unique_ptr<HeadlessExport> m_headless;
    QTimer* closeCheckTimer = nullptr;
    bool accepted = false;
    bool cancelled = false;
    bool m_quitting = false;
    bool m_reportsStarted = false;
    QStringList m_exitPaths;
    int m_exitCode = 0;
};
