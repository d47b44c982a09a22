#pragma once

#include <QObject>
#include <QSet>
#include <QVariant>

class RequestClient;

// The server side of the image request contract. Its one implementation is
// the media cache; clients register both ways so a destroyed client never
// receives a delivery.
class RequestServer : public QObject
{
    Q_OBJECT
public:
    RequestServer();

    void AddClient(RequestClient* client);
    bool HasClient(RequestClient* client) const { return m_clients.contains(client); }

    virtual void ClientDestroyed(RequestClient* client) = 0;
    virtual void CancelRequests(RequestClient* client) = 0;
    virtual void CancelRequest(RequestClient* client, QVariant tag) = 0;
    virtual bool IsRequestRunning(RequestClient* client, QVariant tag) = 0;

private:
    friend class RequestClient;
    QSet<RequestClient*> m_clients;
};
