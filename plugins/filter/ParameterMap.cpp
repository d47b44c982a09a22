/*
 * Turns a map of typed parameters into a flat run of byte records and back. A ParameterValue
 * carries its value in the field that kind selects, and the factories leave the other fields at
 * their defaults. A Long is written with the same record type as an Int and so comes back as an
 * Int; findParameter() asked for a Long finds none in a map read from a blob.
 */
#include "plugins/filter/ParameterMap.h"

#include <cstring>

ParameterValue ParameterValue::fromText(const std::string& v)
{
    ParameterValue p;
    p.kind = Text;
    p.text = v;
    return p;
}
ParameterValue ParameterValue::fromInt(std::int32_t v)
{
    ParameterValue p;
    p.kind = Int;
    p.integer = v;
    return p;
}
ParameterValue ParameterValue::fromLong(std::int32_t v)
{
    ParameterValue p;
    p.kind = Long;
    p.integer = v;
    return p;
}
ParameterValue ParameterValue::fromDouble(double v)
{
    ParameterValue p;
    p.kind = Double;
    p.real = v;
    return p;
}
ParameterValue ParameterValue::fromBool(bool v)
{
    ParameterValue p;
    p.kind = Bool;
    p.flag = v;
    return p;
}

bool ParameterValue::operator==(const ParameterValue& o) const
{
    // An Int never equals a Long, even with the same number. Doubles compare as numbers, so a NaN
    // differs from itself.
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Text: return text == o.text;
    case Int:
    case Long: return integer == o.integer;
    case Double: return real == o.real;
    case Bool: return flag == o.flag;
    }
    return false;
}

namespace {
std::int32_t readInt32(const std::uint8_t* p)
{
    // Bytes 01 02 00 00 give 513. The shifts are done unsigned, so a high top byte does not shift
    // into a sign bit.
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                        (std::uint32_t(p[3]) << 24));
}
void writeInt32(std::uint8_t* p, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}
} // namespace

ParameterMap readParameterBlob(const std::vector<std::uint8_t>& bytes)
{
    ParameterMap map;
    const std::size_t n = bytes.size();
    std::size_t pos = 0;
    while (pos < n) {
        // A record header takes 9 bytes: key, length and type.
        if (n - pos < 9)
            break;
        const std::int32_t key = readInt32(&bytes[pos]);
        const std::int32_t length = readInt32(&bytes[pos + 4]);
        const std::uint8_t type = bytes[pos + 8];
        pos += 9;
        // The length is compared with the bytes left instead of being added to pos, so no sum can
        // overflow.
        if (length < 0 || std::size_t(length) > n - pos)
            break;
        const std::uint8_t* value = bytes.data() + pos;
        // pos passes the value before the type is looked at, so a skipped record leaves the reader
        // at the next one. A repeated key replaces the earlier value.
        pos += std::size_t(length);
        switch (type) {
        case 0: {
            // Text stops at its first zero byte, or at the end of the record when it has none.
            std::size_t end = 0;
            while (end < std::size_t(length) && value[end] != 0)
                ++end;
            map[key] = ParameterValue::fromText(std::string(reinterpret_cast<const char*>(value), end));
            break;
        }
        case 1:
            if (length >= 8) {
                double d;
                std::uint64_t bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits |= std::uint64_t(value[i]) << (8 * i);
                std::memcpy(&d, &bits, 8);
                map[key] = ParameterValue::fromDouble(d);
            }
            break;
        case 2:
            if (length >= 4)
                map[key] = ParameterValue::fromInt(readInt32(value));
            break;
        case 3:
            if (length >= 4)
                map[key] = ParameterValue::fromBool(readInt32(value) != 0);
            break;
        default: break; // no writer of the system emits other types
        }
    }
    return map;
}

std::vector<std::uint8_t> writeParameterBlob(const ParameterMap& map)
{
    std::vector<std::uint8_t> buffer(4096, 0);
    std::size_t pos = 0;
    for (const auto& entry : map) {
        std::vector<std::uint8_t> value;
        std::uint8_t type = 0;
        const ParameterValue& v = entry.second;
        switch (v.kind) {
        case ParameterValue::Text:
            type = 0;
            value.assign(v.text.begin(), v.text.end());
            // The terminator counts in the length: "AB" is stored with length 3, in a record of 12
            // bytes.
            value.push_back(0);
            break;
        case ParameterValue::Int:
        case ParameterValue::Long:
            type = 2;
            value.resize(4);
            writeInt32(value.data(), v.integer);
            break;
        case ParameterValue::Double: {
            type = 1;
            std::uint64_t bits;
            std::memcpy(&bits, &v.real, 8);
            for (int i = 0; i < 8; ++i)
                value.push_back(std::uint8_t(bits >> (8 * i)));
            break;
        }
        case ParameterValue::Bool:
            type = 3;
            value.resize(4);
            writeInt32(value.data(), v.flag ? 1 : 0);
            break;
        }
        const std::size_t need = 9 + value.size();
        // At pos 4090 a 12-byte record needs 4102 bytes, so 4096 grows to 8204. Adding need makes
        // one step enough for a value of any size.
        if (buffer.size() < pos + need)
            buffer.resize(buffer.size() * 2 + need, 0);
        writeInt32(&buffer[pos], entry.first);
        writeInt32(&buffer[pos + 4], std::int32_t(value.size()));
        buffer[pos + 8] = type;
        std::memcpy(&buffer[pos + 9], value.data(), value.size());
        pos += need;
    }
    // Cuts off the unused tail; an empty map gives an empty blob.
    buffer.resize(pos);
    return buffer;
}

const ParameterValue* findParameter(const ParameterMap& map, std::int32_t key, ParameterValue::Kind kind)
{
    // The result points into the map and holds only while the entry stays there. A missing key and
    // a key of another kind both give null.
    auto it = map.find(key);
    return it != map.end() && it->second.kind == kind ? &it->second : nullptr;
}
