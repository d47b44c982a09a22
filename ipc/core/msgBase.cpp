/*
 * Builds a message as a new zeroed record or from received bytes, clamping the length so that no
 * copy overruns the array.
 */
#include "ipc/core/msgBase.h"

#include <algorithm>
#include <cstring>

msgBase::msgBase(std::int32_t selector, int length)
    : m_length(std::clamp(length, 4, maxLength))
{
    std::memcpy(m_bytes.data(), &selector, 4);
}

msgBase::msgBase(const void* bytes, int length)
    : m_length(std::clamp(length, 0, maxLength))
{
    if (m_length > 0)
        std::memcpy(m_bytes.data(), bytes, static_cast<std::size_t>(m_length));
}

std::int32_t msgBase::selector() const
{
    // Too short to hold a selector.
    if (m_length < 4)
        return -1;
    std::int32_t s;
    std::memcpy(&s, m_bytes.data(), 4);
    return s;
}
