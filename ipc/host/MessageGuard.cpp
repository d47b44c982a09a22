/*
 * Wraps the link's request handling so that unknown selectors are logged and session-changing
 * requests wait for a delivery to end. awaitCleared raises m_deliveryDepth and keeps serving;
 * wrapped handlers then queue their message, and serveOne replays the queue in arrival order
 * before it turns to the link.
 */
#include "ipc/host/MessageGuard.h"

#include "ipc/core/UnknownSelectorError.h"
#include "ipc/host/LinkLogging.h"

#include <QElapsedTimer>

MessageGuard::MessageGuard(ProxyBase& link)
    : m_link(link)
{
}

ProxyBase::Handler MessageGuard::deferrable(ProxyBase::Handler handler)
{
    return [this, handler = std::move(handler)](const msgBase* m) {
        // While the exporter delivers a result, exit or a new render would
        // pull the ground from under it: they run once it has returned.
        if (m_deliveryDepth > 0) {
            // Queued as a copy; serveOne sends it through handleRequest again at depth 0.
            m_deferred.push_back(*m);
            return;
        }
        handler(m);
    };
}

void MessageGuard::refuse(const char* what)
{
    qCWarning(lcLink, "refused a malformed %s message from the plug-in", what);
}

bool MessageGuard::isPeerBlock(const std::string& blockName, const char* prefix, std::int32_t peerProcessId)
{
    const std::string expected = std::string(prefix) + std::to_string(peerProcessId);
    return blockName.size() >= expected.size() && blockName.compare(0, expected.size(), expected) == 0;
}

bool MessageGuard::handleGuarded(const msgBase& message)
{
    try {
        m_link.handleRequest(&message);
    } catch (const UnknownSelectorError&) {
        refuse("unknown");
    }
    return true;
}

bool MessageGuard::processGuarded(int timeoutMs)
{
    try {
        return m_link.processOne(timeoutMs);
    } catch (const UnknownSelectorError&) {
        refuse("unknown");
        // A refused request still counts as served, not as silence.
        return true;
    }
}

bool MessageGuard::serveOne(int timeoutMs)
{
    if (m_deliveryDepth == 0 && !m_deferred.empty()) {
        // Removed before handling, so a handler that throws does not leave it queued.
        const msgBase message = m_deferred.front();
        m_deferred.pop_front();
        return handleGuarded(message);
    }
    return processGuarded(timeoutMs);
}

bool MessageGuard::awaitCleared(const std::atomic<bool>& pending, int stepMs, int timeoutMs)
{
    ++m_deliveryDepth;
    // Lowers the depth on every way out, link exceptions included.
    struct Leave
    {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_deliveryDepth};
    // Runs even if nothing is pending, so waiting requests are served between bands.
    processGuarded(0);
    QElapsedTimer waited;
    waited.start();
    while (pending) {
        if (waited.elapsed() > timeoutMs)
            return false;
        processGuarded(stepMs);
    }
    return true;
}
