#pragma once

#include "ipc/core/ProxyBase.h"

// The program's end of the link: opens the channel the plug-in created for
// this session and creates its own.
class ClientProxy : public ProxyBase
{
public:
    ClientProxy(const std::string& sessionName, std::int32_t peerProcessId);

    void onPing(const msgBase* message);
};
