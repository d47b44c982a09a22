#include "ipc/core/NamedCondition.h"

#include "ipc/core/IMutex.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/NamedEvent.h"
#include "ipc/core/NamedMutex.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// A condition that does not own its shared objects leaves them open until
// the process ends, so a peer that still uses them keeps working. They are
// parked here, still reachable, rather than leaked.
struct KeptOpen
{
    std::unique_ptr<IPCMemoryBuffer> countBlock;
    std::unique_ptr<NamedEvent> event;
    std::unique_ptr<NamedMutex> waiterLock;
};

std::mutex& keptOpenLock()
{
    static std::mutex m;
    return m;
}

std::vector<KeptOpen>& keptOpen()
{
    static std::vector<KeptOpen> kept;
    return kept;
}

std::int32_t readCount(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void writeCount(unsigned char* p, std::int32_t v)
{
    std::memcpy(p, &v, 4);
}

} // namespace

NamedCondition::NamedCondition(Mode mode, const std::string& name)
{
    std::unique_ptr<IPCMemoryBuffer> block;
    std::unique_ptr<NamedMutex> waiterLock;
    if (mode == Create) {
        block.reset(new IPCMemoryBuffer(name, std::string(), 4, false));
        writeCount(block->data(), 0);
        m_event = NamedEvent::create(name + "_signalEvent");
        if (!m_event)
            throw InterProcessException("Error creating event in NamedCondition");
        waiterLock.reset(new NamedMutex(NamedMutex::Create, name + "_waitersCountLock"));
    } else {
        block.reset(new IPCMemoryBuffer(false));
        block->open(name);
        if (block->size() < 4)
            throw InterProcessException("IPC cannot map view of file");
        m_event = NamedEvent::create(name + "_signalEvent");
        if (!m_event)
            throw InterProcessException("Error opening event in NamedCondition");
        waiterLock.reset(new NamedMutex(NamedMutex::Open, name + "_waitersCountLock"));
    }
    m_waiterCount = block->data();
    m_countBlock = block.release();
    m_waiterLock = waiterLock.release();
}

NamedCondition::~NamedCondition()
{
    std::unique_ptr<IPCMemoryBuffer> block(m_countBlock);
    std::unique_ptr<NamedMutex> waiterLock(m_waiterLock);
    if (m_owner)
        return; // closes all three
    // Not the owner: the names go if this process is the one that made them
    // (the layer's own bookkeeping), but the objects stay mapped.
    if (block->ownsName())
        block->unlinkName();
    if (m_event->isOwner())
        m_event->unlinkName();
    if (waiterLock->isOwner())
        waiterLock->unlinkName();
    std::lock_guard<std::mutex> guard(keptOpenLock());
    keptOpen().push_back(KeptOpen{std::move(block), std::move(m_event), std::move(waiterLock)});
}

bool NamedCondition::timed_wait(int milliseconds, IMutex& lock)
{
    m_waiterLock->lock();
    writeCount(m_waiterCount, readCount(m_waiterCount) + 1);
    m_waiterLock->unlock();

    lock.unlock();
    NamedEvent::WaitResult result = m_event->wait(milliseconds);

    m_waiterLock->lock();
    writeCount(m_waiterCount, readCount(m_waiterCount) - 1);
    m_waiterLock->unlock();

    if (result == NamedEvent::WaitResult::Failed)
        throw InterProcessException("Wait failed in NamedCondition::timed_wait");
    lock.lock();
    return result == NamedEvent::WaitResult::Signalled;
}

void NamedCondition::notify()
{
    m_waiterLock->lock();
    bool waiting = readCount(m_waiterCount) > 0;
    m_waiterLock->unlock();
    if (waiting)
        m_event->set();
}

void NamedCondition::setOwner(bool owner)
{
    m_owner = owner;
    m_countBlock->setCreator(owner);
    m_event->setOwner(owner);
    m_waiterLock->setOwner(owner);
}
