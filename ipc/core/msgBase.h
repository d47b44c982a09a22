#pragma once

#include <array>
#include <cstdint>

// One message of the link as bytes: at most one queue slot, beginning with
// its int32 selector. Fields are read and written at their offsets through
// LinkProtocol's records, never by casting the bytes to a struct.
class msgBase
{
public:
    static constexpr int maxLength = 768;

    msgBase() = default;
    // A zero-filled record of `length` bytes carrying `selector`.
    msgBase(std::int32_t selector, int length);
    // A copy of received bytes (at most maxLength of them).
    msgBase(const void* bytes, int length);

    std::int32_t selector() const;
    int length() const { return m_length; }
    const unsigned char* data() const { return m_bytes.data(); }
    unsigned char* data() { return m_bytes.data(); }

private:
    std::array<unsigned char, maxLength> m_bytes{};
    int m_length = 0;
};
