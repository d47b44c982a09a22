/*
 * Either creates a queue with the link's fixed slot layout or opens one by name alone.
 */
#include "ipc/core/ProxyQueue.h"

#include "ipc/core/LinkProtocol.h"
#include "ipc/core/MessageQueue.h"

ProxyQueue::ProxyQueue(const std::string& name, bool create)
    : m_queue(create ? std::make_shared<MessageQueue>(name, LinkConstants::slotCount, LinkConstants::slotSize)
                     : std::make_shared<MessageQueue>(name))
{
}
