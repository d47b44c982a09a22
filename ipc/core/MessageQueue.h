#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IMutex;
class IPCMemoryBuffer;
class NamedCondition;

// Named queue of fixed-size slots in shared memory, one writing and one
// reading process. Layout of the block (int32, little-endian): block size,
// slot count, slot size, read index, one full flag per slot, then the slots.
class MessageQueue
{
public:
    // Creates the queue, or joins and empties one of that name still open.
    MessageQueue(const std::string& name, std::int32_t slotCount, std::int32_t slotSize);
    // Opens an existing queue; its geometry comes from the block.
    explicit MessageQueue(const std::string& name);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Copies `length` bytes (at most one slot) in or out; false when the
    // queue stayed full (send) or empty (receive) through one wait.
    bool send(const void* data, std::int32_t length, int timeoutMs);
    bool receive(void* buffer, std::int32_t length, int timeoutMs);
    bool tryReceive(void* buffer, std::int32_t length);

    // Hands the queue's named objects to this process (true) or away from it
    // (false): whoever owns them removes them at the end.
    void setOwner(bool owner);
    bool isOwner() const { return m_owner; }

    std::int32_t slotCount() const { return m_slotCount; }
    std::int32_t slotSize() const { return m_slotSize; }
    const std::string& name() const { return m_name; }

private:
    void bindLayout();
    std::int32_t readIndex() const;
    bool isFull(std::int32_t slot) const;
    void setFull(std::int32_t slot, bool full);
    unsigned char* slot(std::int32_t index) const;
    bool putIn(const void* data, std::int32_t length);
    void takeOut(void* buffer, std::int32_t length);

    unsigned char* m_header = nullptr;
    unsigned char* m_fullFlags = nullptr;
    unsigned char* m_slots = nullptr;
    bool m_owner = false;
    std::shared_ptr<IPCMemoryBuffer> m_block;
    std::shared_ptr<IMutex> m_mutex;
    std::shared_ptr<NamedCondition> m_sentCondition;
    std::shared_ptr<NamedCondition> m_receivedCondition;
    std::string m_name;
    // Geometry as read once at creation or opening; the shared copy may be
    // scribbled on by the peer, these never are.
    std::int32_t m_slotCount = 0;
    std::int32_t m_slotSize = 0;
};
