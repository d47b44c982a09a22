/*
 * Checks the contract between cache clients and their server, then the pure calculations behind a
 * media request. RecordingServer keeps the pointers passed to ClientDestroyed, so a test can count
 * notifications after a client has gone. The geometry and queue tests run tables of cases through
 * free-standing functions and need neither a server nor an event loop.
 */
#include "library/cache/MediaCache.h"
#include "library/cache/MediaCacheRequest.h"
#include "library/cache/RequestClient.h"
#include "library/cache/RequestServer.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// A server that records what the contract calls on it.
class RecordingServer : public RequestServer
{
public:
    void ClientDestroyed(RequestClient* client) override { destroyed.append(client); }
    void CancelRequests(RequestClient*) override { }
    void CancelRequest(RequestClient*, QVariant) override { }
    bool IsRequestRunning(RequestClient*, QVariant) override { return false; }

    QList<RequestClient*> destroyed;
};

class NullClient : public RequestClient
{
public:
    void deliver(QVariant, QVariant) override { }
};

} // namespace

TEST(RequestContract, RegistrationIsTwoWayAndIdempotent)
{
    RecordingServer server;
    // Holds the client's address beyond its scope. It is compared afterwards but not dereferenced,
    // since the client no longer exists by then.
    RequestClient* seen = nullptr;
    {
        NullClient client;
        server.AddClient(&client);
        server.AddClient(&client);
        // The third registration of the same pair; a server that kept duplicates would be notified
        // more than once below.
        EXPECT_TRUE(RequestClient::ConnectToServer(&client, &server));
        EXPECT_TRUE(server.HasClient(&client));
        seen = &client;
    }
    // One registration, so exactly one notification, and the client is gone.
    ASSERT_EQ(server.destroyed.size(), 1);
    EXPECT_EQ(server.destroyed.first(), seen);
    EXPECT_FALSE(server.HasClient(seen));
}

TEST(RequestContract, DefaultRequest)
{
    const MediaCacheRequest request;
    EXPECT_EQ(request.kind, 2);
    EXPECT_TRUE(request.fit);
    EXPECT_FALSE(request.applySetting);
    EXPECT_EQ(request.maxSampleValue, -1);
    EXPECT_TRUE(request.settingKey.isEmpty());
}

TEST(RequestContract, Geometry)
{
    struct Case
    {
        int w, h;
        MediaCacheRequest request;
        IntRect target, extent;
    };
    MediaCacheRequest fit200(200, 200, IntRect(0, 0, 200, 200), false, 5, true);
    MediaCacheRequest fit100(100, 100, IntRect(0, 0, 100, 100), false, 5, true);
    MediaCacheRequest fit160(160, 120, IntRect(0, 0, 160, 120), false, 5, true);
    MediaCacheRequest region(0, 0, IntRect(800, 600, 1600, 1200), false, 2, false);
    region.scaledBounds = IntRect(0, 0, 2000, 1500);
    // A fitted picture takes the smaller of the two ratios: 4000x3000 in 200x200 scales by
    // 200/4000 = 0.05 to 200x150. A side never falls below one pixel, so 4000x4 gives 200x1
    // although 4 * 0.05 is 0.2. With the size unknown (-1) the target is the requested box and the
    // extent 1x1. A region keeps its own bounds as target and takes scaledBounds as extent.
    const Case cases[] = {
        {4000, 3000, fit200, IntRect(0, 0, 200, 150), IntRect(0, 0, 200, 150)},
        {3000, 4000, fit200, IntRect(0, 0, 150, 200), IntRect(0, 0, 150, 200)},
        {4000, 4, fit200, IntRect(0, 0, 200, 1), IntRect(0, 0, 200, 1)},
        {1001, 1, fit100, IntRect(0, 0, 100, 1), IntRect(0, 0, 100, 1)},
        {-1, -1, fit160, IntRect(0, 0, 160, 120), IntRect(0, 0, 1, 1)},
        {4000, 3000, region, IntRect(800, 600, 1600, 1200), IntRect(0, 0, 2000, 1500)},
    };
    for (const Case& c : cases) {
        const RequestGeometry g = resolveRequestGeometry(c.request, c.w, c.h);
        EXPECT_EQ(g.target, c.target) << c.w << "x" << c.h;
        EXPECT_EQ(g.extent, c.extent) << c.w << "x" << c.h;
    }
    EXPECT_DOUBLE_EQ(resolveRequestGeometry(fit200, 4000, 3000).scale, 0.05);
}

TEST(RequestContract, QueuePositionOfPriorityJobs)
{
    struct Case
    {
        QList<int> pending;
        int position;
    };
    // Where the list starts with 4, the position is two past the last 4: {4, 5, 4, 5, 5} has it at
    // index 2 and gives 4. A leading 5 gives 0 even with 4s behind it, and {2, 4} gives 2, the end
    // of the list.
    const Case cases[] = {
        {{}, 0},           {{5, 5, 5}, 0}, {{4, 5, 5}, 2}, {{4, 5, 4, 5, 5}, 4},
        {{4, 4, 5, 5}, 3}, {{5, 4, 4}, 0}, {{2, 4}, 2},    {{0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaCache::queuePosition(c.pending), c.position) << c.pending.size();
}
