#pragma once

#include "ipc/core/IMutex.h"

#include <memory>
#include <string>

class ShmSegment;

// Re-entrant lock shared between processes by name. A process that dies
// while holding it does not block the others: the next locker takes it over.
class NamedMutex : public IMutex
{
public:
    enum Mode { Create, Open };

    // Create joins an existing mutex of that name; Open requires one.
    NamedMutex(Mode mode, const std::string& name);
    ~NamedMutex() override;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    void lock() override;
    void unlock() override;

    // Whether this process removes the name when the mutex goes.
    void setOwner(bool owner);
    bool isOwner() const;
    // Removes the name now; the object stays usable here.
    void unlinkName();

private:
    std::unique_ptr<ShmSegment> m_segment;
};
