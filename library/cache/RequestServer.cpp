/*
 * Registers clients in both objects' sets, so adding one twice changes nothing.
 */
#include "library/cache/RequestServer.h"

#include "library/cache/RequestClient.h"

RequestServer::RequestServer()
    : QObject(nullptr)
{
}

void RequestServer::AddClient(RequestClient* client)
{
    m_clients.insert(client);
    client->m_servers.insert(this);
}
