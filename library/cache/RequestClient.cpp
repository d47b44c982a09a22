#include "library/cache/RequestClient.h"

#include "library/cache/RequestServer.h"

RequestClient::~RequestClient()
{
    // Work on a copy: ClientDestroyed may call back into the server.
    const QSet<RequestServer*> servers = m_servers;
    for (RequestServer* server : servers) {
        server->ClientDestroyed(this);
        server->m_clients.remove(this);
    }
    m_servers.clear();
}

bool RequestClient::ConnectToServer(RequestClient* client, RequestServer* server)
{
    server->AddClient(client);
    return true;
}
