#include "IpcTestSupport.h"

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/MessageQueue.h"
#include "ipc/core/NamedEvent.h"
#include "ipc/core/NamedMutex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <unistd.h>

namespace {

std::int32_t sequenceOf(const unsigned char* slot)
{
    std::int32_t v;
    std::memcpy(&v, slot + 4, 4);
    return v;
}

bool sendNumber(MessageQueue& q, std::int32_t i, int timeoutMs)
{
    unsigned char m[8];
    std::int32_t selector = 1000 + i;
    std::memcpy(m, &selector, 4);
    std::memcpy(m + 4, &i, 4);
    return q.send(m, 8, timeoutMs);
}

} // namespace

TEST(MessageQueue, LayoutOfALinkQueue)
{
    const std::string name = uniqueName("layout");
    MessageQueue q(name, 10, 768);
    ASSERT_TRUE(sendNumber(q, 7, 0));
    // Read the block as the other process would, by its offsets.
    IPCMemoryBuffer raw(false);
    raw.open(name);
    const unsigned char* b = raw.mapping();
    auto at = [&](int offset) {
        std::int32_t v;
        std::memcpy(&v, b + offset, 4);
        return v;
    };
    EXPECT_EQ(at(0), 7732);
    EXPECT_EQ(at(4), 10);
    EXPECT_EQ(at(8), 768);
    EXPECT_EQ(at(12), 0);
    EXPECT_EQ(at(16), 1);
    EXPECT_EQ(at(20), 0);
    EXPECT_EQ(at(56), 1007);
    EXPECT_EQ(at(60), 7);
}

TEST(MessageQueue, EmptyQueueAnswersAtOnce)
{
    MessageQueue q(uniqueName("empty"), 10, 768);
    unsigned char buffer[768];
    std::int64_t t0 = IpcPlatform::monotonicMs();
    EXPECT_FALSE(q.receive(buffer, 768, 0));
    EXPECT_FALSE(q.tryReceive(buffer, 768));
    EXPECT_LT(IpcPlatform::monotonicMs() - t0, 200);
    EXPECT_TRUE(sendNumber(q, 1, 0));
    EXPECT_TRUE(q.tryReceive(buffer, 768));
    EXPECT_EQ(sequenceOf(buffer), 1);
}

// An event left set by an earlier notify must not cut a wait short: a send
// that gave up at once on a full queue would break the whole link.
TEST(MessageQueue, AStaleWakeUpDoesNotEndTheWaitEarly)
{
    const std::string name = uniqueName("stale");
    MessageQueue q(name, 2, 16);
    unsigned char buffer[16] = {};
    NamedEvent::create(name + "_sentCond_signalEvent")->set();
    std::int64_t t0 = IpcPlatform::monotonicMs();
    EXPECT_FALSE(q.receive(buffer, 16, 150));
    EXPECT_GE(IpcPlatform::monotonicMs() - t0, 140);

    ASSERT_TRUE(q.send(buffer, 16, 0));
    ASSERT_TRUE(q.send(buffer, 16, 0));
    NamedEvent::create(name + "_receivedCond_signalEvent")->set();
    t0 = IpcPlatform::monotonicMs();
    EXPECT_FALSE(q.send(buffer, 16, 150));
    EXPECT_GE(IpcPlatform::monotonicMs() - t0, 140);
}

TEST(MessageQueue, RefusesMessagesLargerThanASlotAndBadGeometry)
{
    MessageQueue q(uniqueName("size"), 2, 16);
    unsigned char big[32] = {};
    EXPECT_THROW(q.send(big, 17, 0), InterProcessException);
    EXPECT_THROW(q.receive(big, 17, 0), InterProcessException);
    EXPECT_THROW(q.send(big, -1, 0), InterProcessException);
    EXPECT_TRUE(q.send(big, 16, 0));
    for (auto geometry :
         {std::make_pair(0, 768), std::make_pair(-3, 768), std::make_pair(10, 0), std::make_pair(1 << 20, 1 << 20)}) {
        SCOPED_TRACE(geometry.first);
        EXPECT_THROW(MessageQueue(uniqueName("geo"), geometry.first, geometry.second), InterProcessException);
    }
}

TEST(MessageQueue, OpeningChecksTheGeometryItReadsAndTheReadIndex)
{
    const std::string name = uniqueName("forged");
    MessageQueue q(name, 10, 768);
    IPCMemoryBuffer raw(false);
    raw.open(name);
    std::int32_t huge = 1 << 24;
    std::memcpy(raw.data(), &huge, 4); // slot count far beyond the block
    EXPECT_THROW(MessageQueue{name}, InterProcessException);
    std::int32_t ten = 10;
    std::memcpy(raw.data(), &ten, 4);
    MessageQueue opened(name);
    // A read index scribbled out of range is refused, never followed.
    std::int32_t wild = 4000;
    std::memcpy(raw.data() + 8, &wild, 4);
    unsigned char buffer[768];
    EXPECT_THROW(opened.tryReceive(buffer, 768), InterProcessException);
    EXPECT_THROW(sendNumber(q, 1, 0), InterProcessException);
    std::int32_t zero = 0;
    std::memcpy(raw.data() + 8, &zero, 4);
    EXPECT_TRUE(sendNumber(q, 1, 0));
    EXPECT_TRUE(opened.tryReceive(buffer, 768));
}

TEST(MessageQueue, CreatingAQueueStillOpenEmptiesIt)
{
    const std::string name = uniqueName("reuse");
    MessageQueue first(name, 10, 768);
    ASSERT_TRUE(sendNumber(first, 1, 0));
    MessageQueue second(name, 10, 768);
    unsigned char buffer[768];
    EXPECT_FALSE(first.tryReceive(buffer, 768));
}

// The other process fills the queue: ten go in, the eleventh waits once for
// its time-out and is refused; then everything comes out in order.
TEST(MessageQueue, TwoProcessesTenFitTheEleventhIsRefused)
{
    const std::string name = uniqueName("fill");
    MessageQueue q(name, 10, 768);
    ChildProcess child({"fill", name, "11", "300"});
    EXPECT_EQ(child.readLine(10000), "sent 10");
    EXPECT_EQ(child.wait(), 0);
    unsigned char buffer[768];
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(q.receive(buffer, 768, 1000));
        EXPECT_EQ(sequenceOf(buffer), i);
    }
    EXPECT_FALSE(q.tryReceive(buffer, 768));
}

// 95 messages through 10 slots: the read index wraps nine times while the
// writer blocks on a full queue and the reader on an empty one.
TEST(MessageQueue, TwoProcessesKeepOrderAcrossTheWrap)
{
    const std::string name = uniqueName("wrap");
    MessageQueue q(name, 10, 768);
    ChildProcess child({"stream", name, "95"});
    unsigned char buffer[768];
    for (int i = 0; i < 95; ++i) {
        ASSERT_TRUE(q.receive(buffer, 768, 5000)) << "message " << i;
        ASSERT_EQ(sequenceOf(buffer), i);
        if (i % 20 == 0)
            ::usleep(20000); // let the writer run into a full queue now and then
    }
    EXPECT_EQ(child.readLine(5000), "done");
    EXPECT_EQ(child.wait(), 0);
}

TEST(MessageQueue, KillingTheProcessThatHoldsTheMutexDoesNotDeadlock)
{
    const std::string name = uniqueName("kill");
    MessageQueue q(name, 10, 768);
    ChildProcess child({"hold", name});
    ASSERT_EQ(child.readLine(10000), "locked");
    // While it holds the lock we cannot get in.
    auto blocked = std::async(std::launch::async, [&] { return sendNumber(q, 1, 0); });
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    child.kill9();
    EXPECT_EQ(child.wait(), 128 + 9);
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "survivor deadlocked";
    EXPECT_TRUE(blocked.get());
    unsigned char buffer[768];
    EXPECT_TRUE(q.receive(buffer, 768, 0));
    EXPECT_EQ(sequenceOf(buffer), 1);
    EXPECT_TRUE(sendNumber(q, 2, 0));
}

TEST(MessageQueue, NothingIsLeftAfterANormalExit)
{
    const std::string name = uniqueName("normal");
    ChildProcess child({"create", name, "exit"});
    EXPECT_EQ(child.readLine(10000), "created");
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(objectsNamed(name), std::vector<std::string>());
    {
        MessageQueue own(name, 10, 768);
        EXPECT_EQ(objectsNamed(name).size(), 8u); // block, mutex, two conditions of three
    }
    EXPECT_EQ(objectsNamed(name), std::vector<std::string>());
}

TEST(MessageQueue, NothingIsLeftAfterAKillAndASweep)
{
    const std::string name = uniqueName("killed");
    ChildProcess child({"create", name, "stay"});
    ASSERT_EQ(child.readLine(10000), "created");
    {
        MessageQueue opened(name); // the survivor was using it
        child.kill9();
        EXPECT_EQ(child.wait(), 128 + 9);
        // Left behind: block, mutex, two conditions of three objects (unless
        // a test running in parallel has swept them already).
        EXPECT_LE(objectsNamed(name).size(), 8u);
        IpcPlatform::sweepStaleObjects();
        EXPECT_EQ(objectsNamed(name), std::vector<std::string>());
        // What the survivor has mapped keeps working after the sweep.
        EXPECT_TRUE(sendNumber(opened, 3, 0));
    }
    EXPECT_EQ(objectsNamed(name), std::vector<std::string>());
}
