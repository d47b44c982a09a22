#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ProxyQueue;

// The pair of queues one endpoint creates: requests it initiates, and the
// peer's replies to them.
class ProxyChannel
{
public:
    ProxyChannel(const std::string& requestName, const std::string& responseName, bool create);
    ~ProxyChannel();

    bool sendRequest(const void* data, std::int32_t length, int timeoutMs);
    bool receiveRequest(void* buffer, std::int32_t length, int timeoutMs);
    bool tryReceiveRequest(void* buffer, std::int32_t length);
    bool receiveResponse(void* buffer, std::int32_t length, int timeoutMs);
    bool sendResponse(const void* data, std::int32_t length, int timeoutMs);

    // Hands every named object of both queues to this process or away from
    // it; the program takes over the plug-in's channel for a replay this way.
    void setOwner(bool owner);
    bool isOwner() const { return m_owner; }

    const std::string& requestQueueName() const { return m_requestName; }
    const std::string& responseQueueName() const { return m_responseName; }

private:
    bool m_owner;
    std::string m_requestName;
    std::string m_responseName;
    std::shared_ptr<ProxyQueue> m_requestQueue;
    std::shared_ptr<ProxyQueue> m_responseQueue;
};
