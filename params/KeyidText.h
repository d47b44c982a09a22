#pragma once

#include <cstdint>

#include <QStringRef>

// Reads the keyid attribute of a setting document: an unsigned decimal number
// of at most 32 bits, or (as older writers produced) the signed form of the
// same bits. Nothing else is accepted: no blanks, no sign but a leading "-".
inline bool parseKeyidText(const QStringRef& text, int32_t* keyid)
{
    const int length = text.size();
    int pos = 0;
    const bool negative = length > 0 && text.at(0) == QLatin1Char('-');
    if (negative)
        pos = 1;
    if (pos >= length || length - pos > 10)
        return false;
    int64_t value = 0;
    for (; pos < length; ++pos) {
        const ushort c = text.at(pos).unicode();
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (negative) {
        if (value > 2147483648LL)
            return false;
        *keyid = static_cast<int32_t>(-value);
        return true;
    }
    if (value > 4294967295LL)
        return false;
    *keyid = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}
