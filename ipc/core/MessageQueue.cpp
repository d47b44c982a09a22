#include "ipc/core/MessageQueue.h"

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/NamedCondition.h"
#include "ipc/core/NamedMutex.h"

#include <cstring>
#include <limits>

namespace {

std::int32_t load(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store(unsigned char* p, std::int32_t v)
{
    std::memcpy(p, &v, 4);
}

// Payload of the block for a geometry, or -1 when it does not fit an int32.
std::int64_t blockPayload(std::int64_t slotCount, std::int64_t slotSize)
{
    if (slotCount < 1 || slotSize < 1)
        return -1;
    std::int64_t payload = (slotSize + 4) * slotCount + 12;
    if (payload > std::numeric_limits<std::int32_t>::max() - 4)
        return -1;
    return payload;
}

int remainingMs(std::int64_t deadline)
{
    std::int64_t left = deadline - IpcPlatform::monotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Unlocks even when a failed wait already gave the lock up: releasing a lock
// this thread does not hold has no effect.
class QueueLocker
{
public:
    explicit QueueLocker(IMutex& m)
        : m_mutex(m)
    {
        m_mutex.lock();
    }
    ~QueueLocker() { m_mutex.unlock(); }

private:
    IMutex& m_mutex;
};

} // namespace

MessageQueue::MessageQueue(const std::string& name, std::int32_t slotCount, std::int32_t slotSize)
    : m_owner(true)
    , m_name(name)
{
    std::int64_t payload = blockPayload(slotCount, slotSize);
    if (payload < 0)
        throw InterProcessException("IPC queue geometry is invalid");
    auto mutex = std::make_shared<NamedMutex>(NamedMutex::Create, name + "_mutex");
    m_mutex = mutex;
    m_sentCondition = std::make_shared<NamedCondition>(NamedCondition::Create, name + "_sentCond");
    m_receivedCondition = std::make_shared<NamedCondition>(NamedCondition::Create, name + "_receivedCond");

    QueueLocker lock(*m_mutex);
    m_block = std::make_shared<IPCMemoryBuffer>(name, std::string(), static_cast<std::int32_t>(payload), false);
    m_slotCount = slotCount;
    m_slotSize = slotSize;
    unsigned char* h = m_block->data();
    store(h, slotCount);
    store(h + 4, slotSize);
    store(h + 8, 0);
    bindLayout();
    for (std::int32_t i = 0; i < slotCount; ++i)
        setFull(i, false);
}

MessageQueue::MessageQueue(const std::string& name)
    : m_owner(false)
    , m_name(name)
{
    m_mutex = std::make_shared<NamedMutex>(NamedMutex::Open, name + "_mutex");
    m_sentCondition = std::make_shared<NamedCondition>(NamedCondition::Open, name + "_sentCond");
    m_receivedCondition = std::make_shared<NamedCondition>(NamedCondition::Open, name + "_receivedCond");

    QueueLocker lock(*m_mutex);
    auto block = std::make_shared<IPCMemoryBuffer>(false);
    block->open(name);
    // Geometry from the other process: it must describe exactly the block.
    std::int32_t slotCount = -1, slotSize = -1;
    if (block->size() >= 12) {
        slotCount = load(block->data());
        slotSize = load(block->data() + 4);
    }
    std::int64_t payload = blockPayload(slotCount, slotSize);
    if (payload < 0 || payload != block->size())
        throw InterProcessException("IPC queue geometry is invalid");
    m_block = block;
    m_slotCount = slotCount;
    m_slotSize = slotSize;
    bindLayout();
}

MessageQueue::~MessageQueue()
{
    m_name.clear();
    m_sentCondition.reset();
    m_receivedCondition.reset();
    m_mutex.reset();
    m_block.reset();
}

void MessageQueue::bindLayout()
{
    m_header = m_block->data();
    m_fullFlags = m_header + 12;
    m_slots = m_fullFlags + 4 * static_cast<std::size_t>(m_slotCount);
}

std::int32_t MessageQueue::readIndex() const
{
    std::int32_t r = load(m_header + 8);
    if (r < 0 || r >= m_slotCount)
        throw InterProcessException("IPC queue read index is out of range");
    return r;
}

bool MessageQueue::isFull(std::int32_t index) const
{
    return load(m_fullFlags + 4 * static_cast<std::size_t>(index)) == 1;
}

void MessageQueue::setFull(std::int32_t index, bool full)
{
    store(m_fullFlags + 4 * static_cast<std::size_t>(index), full ? 1 : 0);
}

unsigned char* MessageQueue::slot(std::int32_t index) const
{
    return m_slots + static_cast<std::size_t>(index) * static_cast<std::size_t>(m_slotSize);
}

bool MessageQueue::putIn(const void* data, std::int32_t length)
{
    const std::int32_t start = readIndex();
    for (std::int32_t j = 0; j < m_slotCount; ++j) {
        std::int32_t c = (start + j) % m_slotCount;
        if (load(m_fullFlags + 4 * static_cast<std::size_t>(c)) == 0) {
            std::memcpy(slot(c), data, static_cast<std::size_t>(length));
            setFull(c, true);
            m_sentCondition->notify();
            return true;
        }
    }
    return false;
}

void MessageQueue::takeOut(void* buffer, std::int32_t length)
{
    const std::int32_t r = readIndex();
    std::memcpy(buffer, slot(r), static_cast<std::size_t>(length));
    m_receivedCondition->notify();
    setFull(r, false);
    store(m_header + 8, (r + 1) % m_slotCount);
}

bool MessageQueue::send(const void* data, std::int32_t length, int timeoutMs)
{
    if (length < 0 || length > m_slotSize)
        throw InterProcessException("IPC message does not fit a queue slot");
    QueueLocker lock(*m_mutex);
    if (putIn(data, length))
        return true;
    // A wake-up can be stale (an event left set by an earlier notify); keep
    // waiting out the rest of the time-out rather than fail early, which
    // would break the link for nothing.
    const std::int64_t deadline = IpcPlatform::monotonicMs() + timeoutMs;
    for (;;) {
        m_receivedCondition->timed_wait(remainingMs(deadline), *m_mutex);
        if (putIn(data, length))
            return true;
        if (remainingMs(deadline) <= 0)
            return false;
    }
}

bool MessageQueue::receive(void* buffer, std::int32_t length, int timeoutMs)
{
    if (length < 0 || length > m_slotSize)
        throw InterProcessException("IPC message does not fit a queue slot");
    QueueLocker lock(*m_mutex);
    if (!isFull(readIndex())) {
        // As in send: a stale wake-up does not end the wait early.
        const std::int64_t deadline = IpcPlatform::monotonicMs() + timeoutMs;
        for (;;) {
            m_sentCondition->timed_wait(remainingMs(deadline), *m_mutex);
            if (isFull(readIndex()))
                break;
            if (remainingMs(deadline) <= 0)
                return false;
        }
    }
    takeOut(buffer, length);
    return true;
}

bool MessageQueue::tryReceive(void* buffer, std::int32_t length)
{
    if (length < 0 || length > m_slotSize)
        throw InterProcessException("IPC message does not fit a queue slot");
    QueueLocker lock(*m_mutex);
    if (!isFull(readIndex()))
        return false;
    takeOut(buffer, length);
    return true;
}

void MessageQueue::setOwner(bool owner)
{
    m_owner = owner;
    m_block->setCreator(owner);
    static_cast<NamedMutex*>(m_mutex.get())->setOwner(owner);
    m_sentCondition->setOwner(owner);
    m_receivedCondition->setOwner(owner);
}
