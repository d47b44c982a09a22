#pragma once

#include "ipc/core/ProxyBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

class MessageWindow;

// The plug-in's end of the link: starts the program in server mode or joins
// one an earlier run kept alive, checks that it answers, serves its requests
// on the host's thread and sends the plug-in's one-way messages.
class ServerProxy : public ProxyBase
{
public:
    ServerProxy();
    ~ServerProxy() override;

    // Serves the program's requests until a steering handler clears loopRunning.
    virtual void runMessageLoop();
    // The host waits here, serving the program's requests, until
    // endModalWait() or the program's death ("The remote process is not running.").
    virtual void runModalWait(std::intptr_t parentWindow);
    virtual void endModalWait();
    virtual void reservedHookA() { }
    virtual void reservedHookB() { }
    virtual void onCreated() { }

    void startServer();
    bool reconnectServer(const std::string& sessionName, std::int32_t programProcessId);
    std::shared_ptr<msgBase> pingServer();
    bool processPendingRequest();

    void exitServer();
    void keepServerAlive();
    void bringServerToFront();

    // The program to start: the link "Quarrow Lumetra 6" next to the
    // plug-in, else LUMETRA_SERVER_PATH, else ServerPath in the
    // configuration file; empty when none is found.
    static std::string findServerPath();
    // Where the configuration file is looked for.
    static std::string configurationFile();
    void launchServer();

    // The wait's clock and liveness poll, in milliseconds (tests shorten them).
    void setWaitTimings(int pumpIntervalMs, int livenessIntervalMs);

    bool loopRunning = false;

protected:
    // The host's wait window while runModalWait runs (none without a display).
    std::unique_ptr<MessageWindow> m_waitWindow;
    bool m_waitEnded = false;
    bool m_programDied = false;
    int m_pumpIntervalMs = 10;
    int m_livenessIntervalMs = 2000;
};
