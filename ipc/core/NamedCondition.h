#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IMutex;
class IPCMemoryBuffer;
class NamedEvent;
class NamedMutex;

// Condition shared between processes by name: an auto-reset event plus a
// count of the waiters of all processes, kept in a small shared block.
class NamedCondition
{
public:
    enum Mode { Create, Open };

    NamedCondition(Mode mode, const std::string& name);
    ~NamedCondition();
    NamedCondition(const NamedCondition&) = delete;
    NamedCondition& operator=(const NamedCondition&) = delete;

    // Called with `lock` held; returns with it held again, true when
    // signalled, false after the time-out.
    bool timed_wait(int milliseconds, IMutex& lock);
    // Wakes one waiter if any process has one registered.
    void notify();
    void setOwner(bool owner);
    bool isOwner() const { return m_owner; }

private:
    IPCMemoryBuffer* m_countBlock = nullptr;
    std::unique_ptr<NamedEvent> m_event;
    NamedMutex* m_waiterLock = nullptr;
    unsigned char* m_waiterCount = nullptr;
    bool m_owner = false;
};
