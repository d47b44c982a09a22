#pragma once

#include <memory>
#include <string>

class MessageQueue;

// One queue of a link channel: ten slots of 768 bytes.
class ProxyQueue
{
public:
    ProxyQueue(const std::string& name, bool create);
    MessageQueue& queue() const { return *m_queue; }

private:
    std::shared_ptr<MessageQueue> m_queue;
};
