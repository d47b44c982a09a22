#pragma once

#include <memory>
#include <string>

class ShmSegment;

// Auto-reset event shared between processes by name: a set releases one
// waiter (or the next one to come) and resets. Built on a futex word, so a
// process killed while waiting leaves nothing behind to repair.
class NamedEvent
{
public:
    enum class WaitResult { Signalled, TimedOut, Failed };

    // Creates the event or joins the existing one; null on failure.
    static std::unique_ptr<NamedEvent> create(const std::string& name);
    ~NamedEvent();

    // Waits at most `milliseconds` on CLOCK_MONOTONIC (negative: no limit).
    WaitResult wait(int milliseconds);
    void set();

    void setOwner(bool owner);
    bool isOwner() const;
    // Removes the name now; the object stays usable here.
    void unlinkName();

private:
    explicit NamedEvent(std::unique_ptr<ShmSegment> segment);
    std::unique_ptr<ShmSegment> m_segment;
};
