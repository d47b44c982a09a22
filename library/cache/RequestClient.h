#pragma once

#include <QSet>
#include <QVariant>

class RequestServer;

// Mixed into every object that asks the media cache for images. Results
// arrive through deliver() on the GUI thread with the tag given with the
// request. Not a QObject: the views mix it in next to their own bases.
class RequestClient
{
public:
    RequestClient() = default;
    RequestClient(const RequestClient&) = delete;
    RequestClient& operator=(const RequestClient&) = delete;

    // Cancels this client's jobs on every server and unregisters it.
    ~RequestClient();

    virtual void deliver(QVariant result, QVariant tag) = 0;

    static bool ConnectToServer(RequestClient* client, RequestServer* server);

private:
    friend class RequestServer;
    QSet<RequestServer*> m_servers;
};
