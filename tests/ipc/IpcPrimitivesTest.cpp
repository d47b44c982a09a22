/*
 * Exercises the named blocks, mutexes, conditions and platform helpers the link is built on,
 * mostly within one process: a second opening of the same name, sometimes on another thread, plays
 * the other side. Failure cases compare the exception's type and its exact text through
 * thrownText. Cases about cleanup then ask objectsNamed what is still there, so the point at which
 * a buffer or mutex is destroyed matters to the result. A few cases forge the state itself, by
 * writing into a block's header, changing a file's owner or borrowing the pid of an ended process.
 */
#include "IpcTestSupport.h"

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/MessageQueue.h"
#include "ipc/core/Mutex.h"
#include "ipc/core/NamedCondition.h"
#include "ipc/core/NamedMutex.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs `f` and returns the text of what it threw, "" when it threw nothing.
template <class E>
std::string thrownText(const std::function<void()>& f)
{
    // Only E is caught, so an exception of another type escapes and fails the test: the type is
    // checked together with the text.
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return std::string();
}

pid_t deadPid()
{
    // The child is reaped before its pid is returned, so the pid names no process, not even a
    // zombie. The system may hand the number out again later, so use it soon.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST(IpcPrimitives, OpeningWhatNobodyCreatedFails)
{
    const std::string name = uniqueName("nobody");
    // A condition fails at its count block, before it touches the event.
    EXPECT_EQ(thrownText<InterProcessException>([&] { NamedCondition c(NamedCondition::Open, name); }),
              "IPC cannot create file mapping");
    EXPECT_EQ(thrownText<std::runtime_error>([&] { NamedMutex m(NamedMutex::Open, name); }), "Cannot open NamedMutex");
    EXPECT_EQ(thrownText<InterProcessException>([&] {
                  IPCMemoryBuffer b(false);
                  b.open(name);
              }),
              "IPC cannot create file mapping");
    // A queue reports the mutex's text because opening its mutex is the step that fails.
    EXPECT_EQ(thrownText<std::runtime_error>([&] { MessageQueue q(name); }), "Cannot open NamedMutex");
    // A failed open must not leave an object behind under the name it looked for.
    EXPECT_TRUE(objectsNamed(name).empty());
}

TEST(IpcPrimitives, InterProcessExceptionIsNotARuntimeError)
{
    bool caughtAsRuntime = false;
    try {
        // The inner handler has to let the exception pass to the outer one. Code that catches only
        // std::runtime_error therefore misses it and needs a handler for this type or for
        // std::exception.
        try {
            throw InterProcessException("x");
        } catch (const std::runtime_error&) {
            caughtAsRuntime = true;
        }
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "x");
    }
    EXPECT_FALSE(caughtAsRuntime);
}

TEST(IpcPrimitives, UnsafeNamesAreRefused)
{
    for (const char* bad : {"", "../etc", "a/b", ".hidden", "sp ace", "x\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(thrownText<InterProcessException>([&] { IPCMemoryBuffer b(bad, "", 8, false); }),
                  "IPC cannot create file mapping");
        EXPECT_EQ(thrownText<std::runtime_error>([&] { NamedMutex m(NamedMutex::Create, bad); }),
                  "Cannot create NamedMutex");
    }
}

TEST(IpcPrimitives, ConditionNotifiedWhileNobodyWaitsStaysUnsignalled)
{
    const std::string name = uniqueName("cond");
    NamedCondition cond(NamedCondition::Create, name);
    Mutex lock;
    lock.lock();
    cond.notify();
    std::int64_t t0 = IpcPlatform::monotonicMs();
    // The notify above came before any wait and must not be stored, so this wait runs its full 60
    // ms. The check accepts 50 to leave room for clock rounding.
    EXPECT_FALSE(cond.timed_wait(60, lock));
    EXPECT_GE(IpcPlatform::monotonicMs() - t0, 50);
    t0 = IpcPlatform::monotonicMs();
    // A timeout of zero only polls; the wide 200 ms limit allows for a busy machine.
    EXPECT_FALSE(cond.timed_wait(0, lock));
    EXPECT_LT(IpcPlatform::monotonicMs() - t0, 200);
    lock.unlock();
}

TEST(IpcPrimitives, ConditionWakesAWaiterThroughAnotherOpening)
{
    const std::string name = uniqueName("cond");
    NamedCondition created(NamedCondition::Create, name);
    NamedCondition opened(NamedCondition::Open, name);
    NamedMutex lock(NamedMutex::Create, name + "_lock");
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        lock.lock();
        // The wait has to give up the lock while it sleeps, or the notifying loop would block on
        // it, and take it again before returning, since the next line unlocks.
        woke = opened.timed_wait(5000, lock);
        lock.unlock();
    });
    // Notify only once the waiter is registered, as the queue does under its mutex.
    for (int i = 0; i < 500 && !woke; ++i) {
        // A notify sent before the waiter is registered is lost, hence the repeats: up to 500
        // rounds with 2 ms pauses, about a second, well inside the waiter's 5 seconds.
        lock.lock();
        created.notify();
        lock.unlock();
        ::usleep(2000);
    }
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(IpcPrimitives, NumberedBlockNamesCountUpAndGrowReplacesTheMapping)
{
    const std::string suffix = uniqueName("s");
    // The name is prefix, suffix and a counter starting at 0 joined without a separator, so a
    // suffix ending in 12 gives 120 here and 121 after the first real growth.
    IPCMemoryBuffer block("In", suffix + "12", 100, true);
    EXPECT_EQ(block.name(), "In" + suffix + "120");
    EXPECT_EQ(block.size(), 100);
    std::memset(block.data(), 0x5a, 100);

    // Requests that already fit, 100 and 50 in a block of 100, return false and leave name and
    // contents alone.
    EXPECT_FALSE(block.grow(100));
    EXPECT_FALSE(block.grow(50));
    EXPECT_EQ(block.name(), "In" + suffix + "120");
    EXPECT_EQ(block.data()[99], 0x5a);

    IPCMemoryBuffer reader(true);
    EXPECT_EQ(reader.data(), nullptr);
    EXPECT_EQ(reader.size(), 0);
    reader.open(block.name());
    EXPECT_EQ(reader.size(), 100);
    EXPECT_EQ(reader.data()[0], 0x5a);
    EXPECT_FALSE(reader.grow(1000)); // an opener never grows

    EXPECT_TRUE(block.grow(300));
    EXPECT_EQ(block.name(), "In" + suffix + "121");
    EXPECT_EQ(block.size(), 300);
    // The reader keeps seeing the old block until it opens the new name.
    EXPECT_EQ(reader.size(), 100);
    EXPECT_EQ(reader.data()[0], 0x5a);
    // Growing removes the old name at once, though the reader still has that memory mapped; a
    // mapping outlives its name.
    EXPECT_EQ(objectsNamed(suffix + "120").size(), 0u);
    reader.open(block.name());
    EXPECT_EQ(reader.size(), 300);
    EXPECT_EQ(objectsNamed(suffix).size(), 1u);
}

TEST(IpcPrimitives, OpenedBlockTrustsItsSizeFieldOnlyWithinTheMapping)
{
    const std::string name = uniqueName("forged");
    IPCMemoryBuffer block(name, "", 16, false);
    // 17 is just one past the real 16; the last value is the smallest 32-bit integer, written as a
    // subtraction because its positive half does not fit an int.
    for (std::int32_t forged : {17, 1 << 30, -1, -2147483647 - 1}) {
        SCOPED_TRACE(forged);
        // The first four bytes of the mapping hold the size that an opener reads.
        std::memcpy(block.mapping(), &forged, 4);
        EXPECT_EQ(thrownText<InterProcessException>([&] {
                      IPCMemoryBuffer reader(false);
                      reader.open(name);
                  }),
                  "IPC cannot map view of file");
    }
    // Putting 16 back shows that the refusals came from the size field alone.
    std::int32_t honest = 16;
    std::memcpy(block.mapping(), &honest, 4);
    IPCMemoryBuffer reader(false);
    reader.open(name);
    EXPECT_EQ(reader.size(), 16);
}

TEST(IpcPrimitives, CreatingABlockWhoseNameIsInUseJoinsItOnlyIfItIsLargeEnough)
{
    const std::string name = uniqueName("join");
    IPCMemoryBuffer first(name, "", 64, false);
    first.data()[0] = 42;
    // A joiner reports the 16 bytes it asked for, not the 64 of the block it shares.
    IPCMemoryBuffer smaller(name, "", 16, false);
    EXPECT_EQ(smaller.data()[0], 42); // the same memory
    EXPECT_EQ(smaller.size(), 16);
    // Larger than the mapping that exists: refused, never a write past it.
    EXPECT_EQ(thrownText<InterProcessException>([&] { IPCMemoryBuffer larger(name, "", 65, false); }),
              "IPC cannot create file mapping");
}

TEST(IpcPrimitives, ObjectsArePrivateToTheirUser)
{
    const std::string name = uniqueName("private");
    IPCMemoryBuffer block(name, "", 8, false);
    const std::string path = IpcPlatform::localPath(name);
    // The user id is part of the path, so two users with the same object name get different files.
    EXPECT_NE(path.find("-" + std::to_string(::geteuid()) + "-"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An object of the same name that belongs to someone else is never used.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);
    EXPECT_EQ(thrownText<InterProcessException>([&] {
                  IPCMemoryBuffer reader(false);
                  reader.open(name);
              }),
              "IPC cannot create file mapping");
    // Ownership goes back before the block is destroyed, so its cleanup meets the file as it was
    // created.
    ASSERT_EQ(::chown(path.c_str(), ::geteuid(), ::getegid()), 0);
}

TEST(IpcPrimitives, CreatingAMutexThatExistsJoinsIt)
{
    const std::string name = uniqueName("mutex");
    // Held by pointer so that the owner can be destroyed further down while the second opening
    // still exists.
    auto first = std::make_unique<NamedMutex>(NamedMutex::Create, name);
    NamedMutex second(NamedMutex::Create, name);
    EXPECT_TRUE(first->isOwner());
    EXPECT_FALSE(second.isOwner());
    // One lock, re-entrant for its thread; another thread has to wait.
    first->lock();
    // The same thread locks again through another object without blocking. The lock now counts two
    // holds, so the other thread gets in only after both unlocks.
    second.lock();
    std::atomic<bool> otherGotIt{false};
    std::thread other([&] {
        NamedMutex third(NamedMutex::Open, name);
        third.lock();
        otherGotIt = true;
        third.unlock();
    });
    ::usleep(50000);
    EXPECT_FALSE(otherGotIt);
#if !defined(__SANITIZE_THREAD__) // the thread checker reports the deliberate misuse
    // A thread that does not hold it cannot release it for us.
    std::thread([&] { second.unlock(); }).join();
    ::usleep(20000);
    EXPECT_FALSE(otherGotIt);
#endif
    second.unlock();
    first->unlock();
    other.join();
    EXPECT_TRUE(otherGotIt);
    first.reset();
    EXPECT_TRUE(objectsNamed(name).empty()); // the owner took the name along
}

// In a mount namespace of its own (a user's too), which takes the mount away
// with the process.
TEST(IpcPrimitives, AFullSharedMemoryFileSystemFailsCleanly)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    const std::string mountPoint = std::string(LUMETRA_TEST_BINARY_DIR) + "/smalltmpfs-" + std::to_string(::getpid());
    ::mkdir(mountPoint.c_str(), 0700);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k,mode=1777") != 0) {
        // Saved first because rmdir may overwrite errno.
        const int refused = errno;
        ::rmdir(mountPoint.c_str());
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(refused);
    }
    ::setenv("LUMETRA_IPC_DIR", mountPoint.c_str(), 1);
    // 4 MiB cannot fit in 256 KiB. The failure has to come as an exception on creation, since
    // writing to a tmpfs page without space behind it would kill the process with SIGBUS. Results
    // are kept in variables and checked after the unmount.
    std::string text = thrownText<InterProcessException>([] { IPCMemoryBuffer big("Big", "", 4 << 20, false); });
    std::vector<std::string> left = objectsNamed("Big");
    {
        // A small block must still fit after the failure; the inner scope destroys it before the
        // objects are listed.
        IPCMemoryBuffer small("Small", "", 1024, false);
        std::memset(small.data(), 1, 1024);
    }
    std::vector<std::string> afterSmall = objectsNamed("");
    ::unsetenv("LUMETRA_IPC_DIR");
    ::umount(mountPoint.c_str());
    ::rmdir(mountPoint.c_str());
    EXPECT_EQ(text, "IPC cannot create file mapping");
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(afterSmall.empty());
}

TEST(IpcPrimitives, SweepRemovesObjectsOfDeadOwnersOnly)
{
    const std::string name = uniqueName("sweep");
    IPCMemoryBuffer alive(name + "alive", "", 8, false);
    IPCMemoryBuffer orphan(name + "orphan", "", 8, false);
    // Make the orphan's recorded owner a process that has ended.
    const pid_t dead = deadPid();
    const std::string orphanPath = IpcPlatform::localPath(name + "orphan");
    {
        int fd = ::open(orphanPath.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        // The owner's pid sits in four bytes at offset 8 of the block, so a change to the header
        // layout must be followed here.
        ASSERT_EQ(::pwrite(fd, &dead, 4, 8), 4);
        ::close(fd);
    }
    // A half-made object whose maker died.
    const std::string tmpPath = IpcPlatform::localPath(name + "x.tmp." + std::to_string(dead) + ".ab");
    // This file is empty, so only the pid within its name can tell the sweep that its maker is
    // dead.
    int fd = ::open(tmpPath.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    // (Tests running in parallel may sweep them first; either way they go.)
    IpcPlatform::sweepStaleObjects();
    std::vector<std::string> left = objectsNamed(name);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("alive"), std::string::npos);
}

TEST(IpcPrimitives, ProcessLiveness)
{
    EXPECT_TRUE(IpcPlatform::isProcessAlive(::getpid(), IpcPlatform::processStartTime(::getpid())));
    // Same pid, another start time: a reused pid is not our process.
    EXPECT_FALSE(IpcPlatform::isProcessAlive(::getpid(), IpcPlatform::processStartTime(::getpid()) + 1));
    EXPECT_FALSE(IpcPlatform::isProcessAlive(deadPid(), 0));
    EXPECT_FALSE(IpcPlatform::isProcessAlive(0, 0));
    // A zombie is dead although its pid still exists.
    pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    ::usleep(50000);
    // The ended child stays a zombie until the waitpid below, so a check that merely asks whether
    // the pid exists would wrongly call it alive.
    EXPECT_FALSE(IpcPlatform::isProcessAlive(zombie, 0));
    ::waitpid(zombie, nullptr, 0);
    EXPECT_TRUE(IpcPlatform::isProcessOfCurrentUser(::getpid()));
    EXPECT_FALSE(IpcPlatform::isProcessOfCurrentUser(deadPid()));
}

TEST(IpcPrimitives, SessionNamesAreLongAndRandom)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string s = IpcPlatform::makeSessionName();
        ASSERT_EQ(s.size(), 16u);
        // Sixteen hexadecimal digits carry at most 64 bits; with random names a repeat among 200
        // is practically impossible, so a smaller set means poor randomness.
        EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 200u);
}
