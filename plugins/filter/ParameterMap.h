#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One filter parameter as the plug-in carries it between the host and the
// program. Integers read from a scripting descriptor are of the long kind; an
// int read does not accept a long and the reverse.
struct ParameterValue
{
    enum Kind { Text, Int, Long, Double, Bool };
    Kind kind = Int;
    std::string text; // UTF-8
    std::int32_t integer = 0;
    double real = 0.0;
    bool flag = false;

    static ParameterValue fromText(const std::string& v);
    static ParameterValue fromInt(std::int32_t v);
    static ParameterValue fromLong(std::int32_t v);
    static ParameterValue fromDouble(double v);
    static ParameterValue fromBool(bool v);
    bool operator==(const ParameterValue& o) const;
};

// Ordered by ascending signed key (four-character codes, first character in
// the most significant byte).
using ParameterMap = std::map<std::int32_t, ParameterValue>;

// The parameter blob: records of int32 key, int32 length, one type byte
// (0 text, 1 double, 2 int32, 3 bool) and the value bytes, little-endian.
// The reader never reads outside the buffer: a record that would runs off
// its end ends the blob, and one too short for its type is skipped.
ParameterMap readParameterBlob(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> writeParameterBlob(const ParameterMap& map);

// The value of key when the map holds it with that kind.
const ParameterValue* findParameter(const ParameterMap& map, std::int32_t key, ParameterValue::Kind kind);
