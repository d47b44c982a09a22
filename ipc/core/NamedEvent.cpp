/*
 * Keeps an auto-reset event in one shared 32-bit word, 1 for signalled and 0 for not. A setter
 * stores 1 and wakes a sleeper; a waiter consumes the signal by swapping 1 for 0, and sleeps only
 * while the word is 0. Ownership and the name are left to the segment.
 */
#include "ipc/core/NamedEvent.h"

#include "ipc/core/ShmSegment.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::uint32_t* wordOf(ShmSegment& s)
{
    return static_cast<std::uint32_t*>(s.data());
}

long futex(std::uint32_t* word, int op, std::uint32_t value, const timespec* deadline, std::uint32_t mask)
{
    return ::syscall(SYS_futex, word, op, value, deadline, nullptr, mask);
}

} // namespace

NamedEvent::NamedEvent(std::unique_ptr<ShmSegment> segment)
    : m_segment(std::move(segment))
{
}

NamedEvent::~NamedEvent() = default;

std::unique_ptr<NamedEvent> NamedEvent::create(const std::string& name)
{
    // The segment starts zeroed: not signalled.
    std::unique_ptr<ShmSegment> s = ShmSegment::create(name, ShmSegment::Kind::Event, sizeof(std::uint32_t), nullptr);
    if (!s)
        return nullptr;
    return std::unique_ptr<NamedEvent>(new NamedEvent(std::move(s)));
}

NamedEvent::WaitResult NamedEvent::wait(int milliseconds)
{
    std::uint32_t* word = wordOf(*m_segment);
    timespec deadline{};
    if (milliseconds > 0) {
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        // The kernel refuses a tv_nsec of a full second or more: 1500 ms from 10 s 700000000 ns
        // gives 11 s 1200000000 ns, carried to 12 s 200000000 ns.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
    }
    for (;;) {
        std::uint32_t expected = 1;
        if (__atomic_compare_exchange_n(word, &expected, 0u, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return WaitResult::Signalled;
        if (milliseconds == 0)
            return WaitResult::TimedOut;
        // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC deadline, so
        // spurious wake-ups and signals never stretch the wait.
        long r = futex(word, FUTEX_WAIT_BITSET, 0u, milliseconds > 0 ? &deadline : nullptr, FUTEX_BITSET_MATCH_ANY);
        // Waking proves nothing, as another waiter may have swapped first, so try again. EAGAIN
        // means the word was no longer 0.
        if (r == 0 || errno == EAGAIN || errno == EINTR)
            continue;
        if (errno == ETIMEDOUT) {
            // A set may land just as the deadline passes. The failed swap left 0 in expected, so
            // it is put back to 1.
            expected = 1;
            if (__atomic_compare_exchange_n(word, &expected, 0u, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
                return WaitResult::Signalled;
            return WaitResult::TimedOut;
        }
        return WaitResult::Failed;
    }
}

void NamedEvent::set()
{
    std::uint32_t* word = wordOf(*m_segment);
    // Store before waking, or the woken waiter could find 0 and sleep again. Repeated sets before
    // a wait merge into one signal.
    __atomic_store_n(word, 1u, __ATOMIC_RELEASE);
    futex(word, FUTEX_WAKE, 1u, nullptr, 0u);
}

void NamedEvent::setOwner(bool owner)
{
    m_segment->setOwner(owner);
}

bool NamedEvent::isOwner() const
{
    return m_segment->isOwner();
}

void NamedEvent::unlinkName()
{
    m_segment->unlinkName();
}
