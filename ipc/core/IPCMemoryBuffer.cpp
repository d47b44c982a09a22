/*
 * Keeps one shared-memory block mapped, either made here or opened by the name another process
 * sent. The mapping is 4 bytes longer than the payload: map() writes or checks the size in front,
 * and data() points just behind it. Until map() succeeds, data() is null and size() is 0.
 */
#include "ipc/core/IPCMemoryBuffer.h"

#include "ipc/core/InterProcessException.h"
#include "ipc/core/ShmSegment.h"

#include <cstring>
#include <limits>

IPCMemoryBuffer::IPCMemoryBuffer(const std::string& prefix, const std::string& suffix, std::int32_t size, bool numbered)
    : m_numbered(numbered)
    , m_prefix(prefix)
    , m_size(size)
    , m_creator(true)
    , m_suffix(suffix)
{
    map();
}

IPCMemoryBuffer::IPCMemoryBuffer(bool numbered)
    : m_numbered(numbered)
{
}

// Defined here because unique_ptr needs the complete ShmSegment type to delete it, and the header
// only declares that class.
IPCMemoryBuffer::~IPCMemoryBuffer() = default;

void IPCMemoryBuffer::release()
{
    m_mapping.reset();
    m_view = nullptr;
}

void IPCMemoryBuffer::open(const std::string& name)
{
    // A creator's block is replaced through grow(), so for it this call does nothing.
    if (m_creator)
        return;
    release();
    m_name = name;
    map();
}

std::int32_t IPCMemoryBuffer::map()
{
    if (m_creator) {
        m_name = m_prefix + m_suffix;
        // The counter moves on with every mapping, so prefix "a" and suffix "b" give "ab0", then
        // "ab1" after a grow().
        if (m_numbered)
            m_name += std::to_string(m_counter++);
        // Leaves room for the size field, so the total still fits 32 bits.
        if (m_size < 0 || m_size > std::numeric_limits<std::int32_t>::max() - 4)
            throw InterProcessException("IPC cannot create file mapping");
        m_mapping = ShmSegment::create(m_name, ShmSegment::Kind::Block, static_cast<std::size_t>(m_size) + 4, nullptr);
        if (!m_mapping)
            throw InterProcessException("IPC cannot create file mapping");
        m_view = static_cast<unsigned char*>(m_mapping->data());
        std::memcpy(m_view, &m_size, 4);
        return 0;
    }
    m_mapping = ShmSegment::open(m_name, ShmSegment::Kind::Block);
    if (!m_mapping)
        throw InterProcessException("IPC cannot create file mapping");
    // The size field comes from the other process: trust it only as far as
    // the mapping we actually hold reaches.
    std::int32_t size = -1;
    if (m_mapping->length() >= 4)
        std::memcpy(&size, m_mapping->data(), 4);
    // A mapping under 4 bytes leaves size at -1 and stops at the first test, before length() - 4
    // could wrap around.
    if (size < 0 || static_cast<std::size_t>(size) > m_mapping->length() - 4) {
        m_mapping.reset();
        throw InterProcessException("IPC cannot map view of file");
    }
    m_view = static_cast<unsigned char*>(m_mapping->data());
    m_size = size;
    return size;
}

bool IPCMemoryBuffer::grow(std::int32_t newSize)
{
    if (!m_creator || newSize <= m_size)
        return false;
    // Pointers from data() end here. If map() then throws, the block stays unmapped.
    release();
    m_size = newSize;
    map();
    return true;
}

unsigned char* IPCMemoryBuffer::data() const
{
    return m_view && m_mapping ? m_view + 4 : nullptr;
}

std::int32_t IPCMemoryBuffer::size() const
{
    return m_view && m_mapping ? m_size : 0;
}

std::size_t IPCMemoryBuffer::mappingLength() const
{
    return m_mapping ? m_mapping->length() : 0;
}

void IPCMemoryBuffer::setCreator(bool creator)
{
    m_creator = creator;
    if (m_mapping)
        m_mapping->setOwner(creator);
}

void IPCMemoryBuffer::unlinkName()
{
    if (m_mapping)
        m_mapping->unlinkName();
}

bool IPCMemoryBuffer::ownsName() const
{
    return m_mapping && m_mapping->isOwner();
}
