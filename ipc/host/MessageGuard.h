#pragma once

#include "ipc/core/ProxyBase.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

// How the program takes the plug-in's requests: one at a time, a request
// without a handler refused while the session goes on, and the requests
// that change the session held back while a delivery (the exporter writing a
// band back) is in progress, to run once it has returned. Link failures
// pass through to the caller.
class MessageGuard
{
public:
    explicit MessageGuard(ProxyBase& link);

    // The handler, held back while a delivery is in progress.
    ProxyBase::Handler deferrable(ProxyBase::Handler handler);

    // Handles one request: a held-back one when no delivery is in progress,
    // else the next from the link, waiting up to timeoutMs. False when none
    // came.
    bool serveOne(int timeoutMs);

    // A delivery: serves requests, stepMs at a time, while `pending` is set,
    // for at most timeoutMs in all. False when that time ran out.
    bool awaitCleared(const std::atomic<bool>& pending, int stepMs, int timeoutMs);

    // Logs a malformed or unknown request of the plug-in.
    static void refuse(const char* what);
    // Whether a block a request names is the plug-in's: its name starts with
    // `prefix` and the plug-in's process id. Checked here, with the other
    // checks of what the plug-in sends, so that no request makes this side
    // open another process's blocks.
    static bool isPeerBlock(const std::string& blockName, const char* prefix, std::int32_t peerProcessId);

private:
    bool handleGuarded(const msgBase& message);
    bool processGuarded(int timeoutMs);

    ProxyBase& m_link;
    int m_deliveryDepth = 0;
    std::deque<msgBase> m_deferred;
};
