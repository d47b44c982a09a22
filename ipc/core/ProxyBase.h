#pragma once

#include "ipc/core/msgBase.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IPCMemoryBuffer;
class Mutex;
class ProxyChannel;

// What both ends of the link share: the channel this endpoint created (its
// requests out, the peer's replies in), the channel of the peer that it
// opened (the peer's requests in, our replies out), the handlers of the
// peer's requests and the watch on the peer's process.
class ProxyBase
{
public:
    using Handler = std::function<void(const msgBase*)>;

    ProxyBase();
    virtual ~ProxyBase();
    ProxyBase(const ProxyBase&) = delete;
    ProxyBase& operator=(const ProxyBase&) = delete;

    // "vxipcreq"/"vxipcrsp" + session + decimal process id.
    static std::string requestQueueName(const std::string& session, std::int32_t processId);
    static std::string responseQueueName(const std::string& session, std::int32_t processId);

    void registerHandler(std::int32_t selector, Handler handler);
    // Takes at most one request of the peer and runs its handler; false when
    // none came within the time-out.
    bool processOne(int timeoutMs);
    // Throws UnknownSelectorError for a selector without a handler.
    void handleRequest(const msgBase* message);
    // Answers the peer's request; takes no lock, so a handler may answer
    // while another thread waits in postMessage.
    void sendResponse(const void* data, std::int32_t length);
    void sendResponse(const msgBase& record) { sendResponse(record.data(), record.length()); }
    // False once the peer's process has ended; the first such answer also
    // removes the named objects the dead peer left behind.
    bool isPeerAlive();

    // One-way message; waits for a free slot up to the send time-out.
    void sendMessage(const msgBase& record);
    // Best effort: dropped when the queue is full.
    void trySendMessage(const msgBase& record);
    // Request and wait for its reply, as long as the peer lives.
    std::shared_ptr<msgBase> postMessage(const msgBase& record, std::int32_t replySelector, int replyLength);

    // A block this endpoint made and announced in a message that has no
    // answer (the profile block with the session information): its name is
    // removed when the next reply arrives, by which time the peer, which
    // handles messages in order, has copied what it needed.
    void unlinkAfterNextReply(const std::shared_ptr<IPCMemoryBuffer>& block);

    bool isBroken() const { return m_broken; }
    std::int32_t peerProcessId() const { return m_peerProcessId; }
    const std::string& sessionName() const { return m_sessionName; }
    ProxyChannel* ownChannel() const { return m_ownChannel.get(); }
    ProxyChannel* peerChannel() const { return m_peerChannel.get(); }

    // The defaults are the link's (10000 ms and 60000 ms); tests shorten them.
    void setTimeouts(int sendTimeoutMs, int replyWaitStepMs);

protected:
    void setPeerProcess(std::int32_t processId);
    void setSessionName(const std::string& session) { m_sessionName = session; }
    void setOwnChannel(std::shared_ptr<ProxyChannel> channel) { m_ownChannel = std::move(channel); }
    void setPeerChannel(std::shared_ptr<ProxyChannel> channel) { m_peerChannel = std::move(channel); }

private:
    bool peerGone();

    std::int32_t m_peerProcessId = 0;
    std::shared_ptr<int> m_peerHandle; // pidfd of the peer
    std::mutex m_peerHandleLock;       // the GUI thread's watch and posting threads both ask
    bool m_peerSwept = false;
    std::string m_sessionName;
    std::shared_ptr<ProxyChannel> m_ownChannel;
    std::shared_ptr<ProxyChannel> m_peerChannel;
    std::map<std::int32_t, Handler> m_handlers;
    std::shared_ptr<Mutex> m_sendLock;
    // Render threads post progress while the GUI thread sends.
    std::atomic<bool> m_broken{false};
    std::vector<std::weak_ptr<IPCMemoryBuffer>> m_unlinkOnReply;
    int m_sendTimeoutMs;
    int m_replyWaitStepMs;
};
