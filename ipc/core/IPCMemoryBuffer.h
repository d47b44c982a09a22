#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ShmSegment;

// Named shared-memory block whose first four bytes hold its payload size.
// The creator names it prefix + suffix (+ a running number when numbered) and
// hands the name to the other process, which opens it by that name.
class IPCMemoryBuffer
{
public:
    // Creates and maps the block.
    IPCMemoryBuffer(const std::string& prefix, const std::string& suffix, std::int32_t size, bool numbered);
    // Open mode: nothing mapped until open().
    explicit IPCMemoryBuffer(bool numbered);
    ~IPCMemoryBuffer();
    IPCMemoryBuffer(const IPCMemoryBuffer&) = delete;
    IPCMemoryBuffer& operator=(const IPCMemoryBuffer&) = delete;

    // Open mode only: drops what is mapped and maps the block `name`.
    void open(const std::string& name);
    // Creator: makes the mapping under the current name and returns 0;
    // opener: maps `name` and returns the payload size its creator wrote.
    std::int32_t map();
    // Creator only: remaps at a larger size under the next numbered name; the
    // old content is not kept.
    bool grow(std::int32_t newSize);

    unsigned char* data() const;
    std::int32_t size() const;
    const std::string& name() const { return m_name; }
    bool isCreator() const { return m_creator; }

    // The whole mapping, size field first, and its usable length.
    unsigned char* mapping() const { return m_view; }
    std::size_t mappingLength() const;

    // Creator flag and, with it, whether this process removes the name.
    void setCreator(bool creator);
    // Removes the name once the peer has taken what it needed; the mapping
    // stays valid here.
    void unlinkName();
    // Whether this process removes the name when the block goes.
    bool ownsName() const;

private:
    void release();

    bool m_numbered = false;
    std::string m_name;
    std::string m_prefix;
    std::int32_t m_size = 0;
    bool m_creator = false;
    std::string m_suffix;
    std::int32_t m_counter = 0;
    unsigned char* m_view = nullptr;
    std::unique_ptr<ShmSegment> m_mapping;
};
