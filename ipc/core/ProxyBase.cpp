#include "ipc/core/ProxyBase.h"

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/Mutex.h"
#include "ipc/core/ProxyChannel.h"
#include "ipc/core/UnknownSelectorError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

std::shared_ptr<int> openProcess(std::int32_t processId)
{
    if (processId <= 0)
        return nullptr;
    int fd = IpcPlatform::openProcessHandle(processId);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<int>(new int(fd), [](int* p) {
        ::close(*p);
        delete p;
    });
}

} // namespace

ProxyBase::ProxyBase()
    : m_sendLock(std::make_shared<Mutex>())
    , m_sendTimeoutMs(LinkConstants::sendTimeoutMs)
    , m_replyWaitStepMs(LinkConstants::replyWaitStepMs)
{
}

ProxyBase::~ProxyBase()
{
    m_sendLock.reset();
    m_handlers.clear();
    m_peerChannel.reset();
    m_ownChannel.reset();
    m_sessionName.clear();
    m_peerHandle.reset();
}

std::string ProxyBase::requestQueueName(const std::string& session, std::int32_t processId)
{
    return LinkConstants::requestQueuePrefix + session + std::to_string(processId);
}

std::string ProxyBase::responseQueueName(const std::string& session, std::int32_t processId)
{
    return LinkConstants::responseQueuePrefix + session + std::to_string(processId);
}

void ProxyBase::setPeerProcess(std::int32_t processId)
{
    std::lock_guard<std::mutex> guard(m_peerHandleLock);
    m_peerProcessId = processId;
    m_peerHandle = openProcess(processId);
    m_peerSwept = false;
}

void ProxyBase::setTimeouts(int sendTimeoutMs, int replyWaitStepMs)
{
    m_sendTimeoutMs = sendTimeoutMs;
    m_replyWaitStepMs = replyWaitStepMs;
}

void ProxyBase::unlinkAfterNextReply(const std::shared_ptr<IPCMemoryBuffer>& block)
{
    IMutexLocker lock(*m_sendLock);
    m_unlinkOnReply.push_back(block);
}

void ProxyBase::registerHandler(std::int32_t selector, Handler handler)
{
    m_handlers[selector] = std::move(handler);
}

bool ProxyBase::processOne(int timeoutMs)
{
    if (!m_peerChannel)
        return false;
    unsigned char buffer[msgBase::maxLength];
    bool got = m_peerChannel->tryReceiveRequest(buffer, sizeof buffer);
    if (!got && timeoutMs > 0)
        got = m_peerChannel->receiveRequest(buffer, sizeof buffer, timeoutMs);
    if (!got)
        return false;
    msgBase message(buffer, sizeof buffer);
    handleRequest(&message);
    return true;
}

void ProxyBase::handleRequest(const msgBase* message)
{
    auto it = m_handlers.find(message->selector());
    if (it == m_handlers.end() || !it->second)
        throw UnknownSelectorError(message->selector());
    // A copy: the handler may replace itself or others while it runs.
    Handler handler = it->second;
    handler(message);
}

void ProxyBase::sendResponse(const void* data, std::int32_t length)
{
    if (!m_peerChannel || !m_peerChannel->sendResponse(data, length, m_sendTimeoutMs))
        throw std::runtime_error("Unable to send response");
}

bool ProxyBase::isPeerAlive()
{
    std::lock_guard<std::mutex> guard(m_peerHandleLock);
    if (!m_peerHandle) {
        m_peerHandle = openProcess(m_peerProcessId);
        if (m_peerProcessId != 0 && !m_peerHandle)
            return peerGone();
        if (!m_peerHandle)
            return true; // nobody to watch: as the link always did
    }
    // The pidfd keeps naming the peer even if its pid is reused.
    return IpcPlatform::isHandleAlive(*m_peerHandle) || peerGone();
}

bool ProxyBase::peerGone()
{
    // A dead peer never removes its channel and blocks; we are the only
    // ones left who know them. Once is enough: the peer makes no more.
    if (!m_peerSwept) {
        m_peerSwept = true;
        IpcPlatform::sweepObjectsOf(m_peerProcessId);
    }
    return false;
}

void ProxyBase::sendMessage(const msgBase& record)
{
    if (m_broken)
        throw std::runtime_error("Coms are broken in sendMessage.");
    if (!m_ownChannel)
        throw std::runtime_error("Unable to send message on outgoing channel.");
    IMutexLocker lock(*m_sendLock);
    if (!m_ownChannel->sendRequest(record.data(), record.length(), m_sendTimeoutMs)) {
        m_broken = true;
        throw std::runtime_error("Unable to send message on outgoing channel.");
    }
}

void ProxyBase::trySendMessage(const msgBase& record)
{
    if (m_broken)
        throw std::runtime_error("Coms are broken");
    if (!m_ownChannel)
        return;
    IMutexLocker lock(*m_sendLock);
    m_ownChannel->sendRequest(record.data(), record.length(), 0);
}

namespace {

// How often a wait for a reply asks whether the peer still lives.
constexpr int kPeerCheckMs = 1000;

} // namespace

std::shared_ptr<msgBase> ProxyBase::postMessage(const msgBase& record, std::int32_t replySelector, int replyLength)
{
    if (m_broken)
        throw std::runtime_error("Coms are broken");
    if (!m_ownChannel)
        throw std::runtime_error("Unable to post message on outgoing channel.");
    IMutexLocker lock(*m_sendLock);
    if (!m_ownChannel->sendRequest(record.data(), record.length(), m_sendTimeoutMs)) {
        m_broken = true;
        throw std::runtime_error("Unable to post message on outgoing channel.");
    }
    unsigned char buffer[msgBase::maxLength];
    // The reply is awaited for as long as the peer lives. It is asked after
    // every second at the most, even with the link's minute-long step: a
    // peer killed during a transfer would otherwise hold the waiting thread,
    // and the quit that joins it, for up to a minute.
    const int slice = std::min(m_replyWaitStepMs, kPeerCheckMs);
    for (;;) {
        if (m_ownChannel->receiveResponse(buffer, sizeof buffer, slice))
            break;
        if (!isPeerAlive()) {
            m_broken = true;
            throw std::runtime_error("The remote process is not running.");
        }
    }
    for (const auto& weak : m_unlinkOnReply)
        if (auto block = weak.lock())
            block->unlinkName();
    m_unlinkOnReply.clear();
    auto reply = std::make_shared<msgBase>(buffer, std::clamp(replyLength, 4, msgBase::maxLength));
    if (reply->selector() != replySelector)
        throw std::runtime_error("Unexpected selector received.");
    return reply;
}
