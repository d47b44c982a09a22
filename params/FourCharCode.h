#pragma once

#include <cstdint>

#include <QString>

// Parameter keys, filter modes and enumerated values are 32-bit integers whose
// first letter is the most significant byte: fourCharCode("FiMO") == 1181306191.
constexpr int32_t fourCharCode(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

// The same for a run-time text of (at least) four characters.
inline int32_t fourCharCodeFrom(const char* code)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

// The four letters of a code, for logs and dumps; 0 reads as "0".
inline QString fourCharCodeText(int32_t code)
{
    if (code == 0)
        return QStringLiteral("0");
    const uint32_t u = static_cast<uint32_t>(code);
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.append(QChar(static_cast<ushort>((u >> shift) & 0xFFu)));
    return text;
}

// Filter modes and the registry's mode groups.
constexpr int32_t kModeAllFilters = fourCharCode("FMAF");
constexpr int32_t kModeBase = 0;
constexpr int32_t kModeColorFilm = fourCharCode("l4cf");
constexpr int32_t kModeBlackAndWhite = fourCharCode("l4bw");
