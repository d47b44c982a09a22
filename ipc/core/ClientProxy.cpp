#include "ipc/core/ClientProxy.h"

#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/ProxyChannel.h"

#include <stdexcept>
#include <unistd.h>

ClientProxy::ClientProxy(const std::string& sessionName, std::int32_t peerProcessId)
{
    // Another user's process could otherwise make us serve its requests.
    if (peerProcessId > 0 && IpcPlatform::isProcessAlive(peerProcessId, 0) &&
        !IpcPlatform::isProcessOfCurrentUser(peerProcessId))
        throw std::runtime_error("The client process belongs to another user.");
    setPeerProcess(peerProcessId);
    setSessionName(sessionName);
    // Leftovers of earlier sessions whose processes died would otherwise
    // stay in shared memory for good.
    IpcPlatform::sweepStaleObjects();
    setPeerChannel(std::make_shared<ProxyChannel>(requestQueueName(sessionName, peerProcessId),
                                                  responseQueueName(sessionName, peerProcessId), false));
    const std::int32_t self = static_cast<std::int32_t>(::getpid());
    setOwnChannel(std::make_shared<ProxyChannel>(requestQueueName(sessionName, self),
                                                 responseQueueName(sessionName, self), true));
    registerHandler(LinkSelector::Ping, [this](const msgBase* m) { onPing(m); });
}

void ClientProxy::onPing(const msgBase*)
{
    sendResponse(msgBase(LinkSelector::PingResponse, 4));
}
