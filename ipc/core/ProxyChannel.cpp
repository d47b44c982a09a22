/*
 * Pairs two one-directional queues, so that requests and replies never mix. The endpoint that made
 * the channel sends requests and receives responses; the other endpoint opens the same two names
 * and does the reverse. Each call passes its time-out and result straight through.
 */
#include "ipc/core/ProxyChannel.h"

#include "ipc/core/MessageQueue.h"
#include "ipc/core/ProxyQueue.h"

// With create false both queues are opened by name instead of made, and the channel starts as
// non-owner.
ProxyChannel::ProxyChannel(const std::string& requestName, const std::string& responseName, bool create)
    : m_owner(create)
    , m_requestName(requestName)
    , m_responseName(responseName)
    , m_requestQueue(std::make_shared<ProxyQueue>(requestName, create))
    , m_responseQueue(std::make_shared<ProxyQueue>(responseName, create))
{
}

ProxyChannel::~ProxyChannel() = default;

bool ProxyChannel::sendRequest(const void* data, std::int32_t length, int timeoutMs)
{
    return m_requestQueue->queue().send(data, length, timeoutMs);
}

bool ProxyChannel::receiveRequest(void* buffer, std::int32_t length, int timeoutMs)
{
    return m_requestQueue->queue().receive(buffer, length, timeoutMs);
}

bool ProxyChannel::tryReceiveRequest(void* buffer, std::int32_t length)
{
    return m_requestQueue->queue().tryReceive(buffer, length);
}

bool ProxyChannel::receiveResponse(void* buffer, std::int32_t length, int timeoutMs)
{
    return m_responseQueue->queue().receive(buffer, length, timeoutMs);
}

bool ProxyChannel::sendResponse(const void* data, std::int32_t length, int timeoutMs)
{
    return m_responseQueue->queue().send(data, length, timeoutMs);
}

void ProxyChannel::setOwner(bool owner)
{
    // The flag is this object's own copy, so ownership must change here and not on a single queue,
    // or isOwner() would disagree.
    m_owner = owner;
    m_requestQueue->queue().setOwner(owner);
    m_responseQueue->queue().setOwner(owner);
}
