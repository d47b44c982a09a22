#pragma once

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/CommandLine.h"

#include <functional>
#include <memory>

class HeadlessExport;
class IGeneralFilter;

// The program's application object: reads the command line, starts in the
// mode it asks for and quits with the outcome of the run.
class StandaloneHostApplication : public BaseGraphicsApplication
{
    Q_OBJECT
public:
    StandaloneHostApplication(int& argc, char** argv);
    ~StandaloneHostApplication() override;

    IHostAdapter* hostAdapter() const override { return m_adapter; }
    const CommandLine& commandLine() const { return m_commandLine; }
    // The exit code that main returns: the outcome of the run.
    int exitCode() const { return m_exitCode; }

    // Opens the filter window of a windowed start; installed by the window
    // code. Without one, a windowed start reports that it cannot open.
    using WindowOpener = std::function<bool(StandaloneHostApplication&)>;
    static void setWindowOpener(WindowOpener opener);

signals:
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();

public slots:
    void startAsServer();
    void startAsStandAlone();
    void RunUI();
    void onQuitApp();

private:
    void fail(const QString& message);

    CommandLine m_commandLine;
    IHostAdapter* m_adapter = nullptr;
    IGeneralFilter* m_filterModule = nullptr;
    std::unique_ptr<HeadlessExport> m_headless;
    int m_exitCode = 0;
};
