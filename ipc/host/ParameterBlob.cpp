/*
 * Turns the parameter map into a flat run of records and back. A record is a 32-bit key, a 32-bit
 * value length and a type byte, then the value, with numbers little-endian; there is no count or
 * end mark, so read goes on until the bytes run out. read fills a local map and replaces the
 * caller's only on success, so a malformed blob leaves that one unchanged.
 */
#include "ipc/host/ParameterBlob.h"

#include "params/ParameterKeys.h"

#include <cstring>

namespace {

void put32(QByteArray& out, std::uint32_t v)
{
    // Shifts fix the byte order whatever the machine's: 258 becomes 2, 1, 0, 0.
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.append(b, 4);
}

std::uint32_t get32(const char* p)
{
    // Read as unsigned, because a negative char would spread its sign bits over the higher bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}

void putRecord(QByteArray& out, int key, ParameterBlob::Type type, const QByteArray& value)
{
    // Grow by doubling so long sets do not reallocate per record.
    const int needed = out.size() + ParameterBlob::recordHeaderBytes + value.size();
    // With 4090 of 4096 bytes used, a 13-byte integer record needs 4103, so 8192 + 13 are
    // reserved.
    if (needed > out.capacity())
        out.reserve(out.capacity() * 2 + ParameterBlob::recordHeaderBytes + value.size());
    put32(out, std::uint32_t(key));
    put32(out, std::uint32_t(value.size()));
    out.append(char(type));
    out.append(value);
}

QByteArray int32Bytes(std::int32_t v)
{
    QByteArray b;
    put32(b, std::uint32_t(v));
    return b;
}

} // namespace

QByteArray ParameterBlob::write(const ParameterValues& values)
{
    QByteArray out;
    out.reserve(4096);
    // QMap iterates keys in ascending signed order, the order readers of
    // older blobs were written in.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QVariant& v = it.value();
        switch (int(v.type())) {
        case QMetaType::QString: {
            // The closing zero counts in the length, so "ab" is stored as 3 bytes and an empty
            // text as 1; read refuses a text without it.
            QByteArray text = v.toString().toUtf8();
            text.append('\0');
            putRecord(out, it.key(), Text, text);
            break;
        }
        case QMetaType::Int: putRecord(out, it.key(), Integer, int32Bytes(v.toInt())); break;
        case QMetaType::Bool: putRecord(out, it.key(), Boolean, int32Bytes(v.toBool() ? 1 : 0)); break;
        case QMetaType::Double: {
            const double d = v.toDouble();
            QByteArray bytes(8, '\0');
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            for (int i = 0; i < 8; ++i)
                bytes[i] = char((bits >> (8 * i)) & 0xff);
            putRecord(out, it.key(), Double, bytes);
            break;
        }
        default: break; // language maps and empty values stay on this side
        }
    }
    out.squeeze();
    return out;
}

bool ParameterBlob::read(const QByteArray& blob, ParameterValues& out)
{
    ParameterValues values;
    const char* p = blob.constData();
    const std::int64_t size = blob.size();
    std::int64_t pos = 0;
    while (pos < size) {
        if (size - pos < recordHeaderBytes)
            return false;
        const int key = int(get32(p + pos));
        // Taken as signed, so a length of 2^31 or more turns negative and is refused below.
        const std::int64_t length = std::int32_t(get32(p + pos + 4));
        const auto type = static_cast<unsigned char>(p[pos + 8]);
        pos += recordHeaderBytes;
        // Compared with the bytes left, so value never reaches past the blob.
        if (length < 0 || length > size - pos)
            return false;
        const char* value = p + pos;
        switch (type) {
        case Text: {
            const void* zero = length > 0 ? std::memchr(value, 0, std::size_t(length)) : nullptr;
            if (!zero)
                return false;
            // The text ends at its first zero, even if the record is longer. A repeated key
            // replaces the earlier value.
            values.insert(key, QString::fromUtf8(value, int(static_cast<const char*>(zero) - value)));
            break;
        }
        case Double: {
            if (length != 8)
                return false;
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= std::uint64_t(static_cast<unsigned char>(value[i])) << (8 * i);
            double d;
            std::memcpy(&d, &bits, 8);
            values.insert(key, d);
            break;
        }
        case Integer:
            if (length != 4)
                return false;
            values.insert(key, int(std::int32_t(get32(value))));
            break;
        case Boolean:
            if (length != 4)
                return false;
            values.insert(key, get32(value) != 0);
            break;
        default: break; // a newer writer's type: skip its bytes
        }
        pos += length;
    }
    // Inserted after the loop, so it overrides a record with this key; an empty blob yields just
    // this entry.
    values.insert(kKeyUnsavedChanges, true);
    out = values;
    return true;
}
