#pragma once

#include <QByteArray>
#include <QMap>
#include <QVariant>

#include <cstdint>

// Parameter values by four-character key, as they cross the link. The
// application turns them into and out of its parameter sets; this folder
// stays below the parameter library.
using ParameterValues = QMap<int, QVariant>;

// The byte form of a parameter set that both ends of the link read and
// write: records of key, value length, type byte and value, filling the
// block exactly, little-endian, in ascending key order.
class ParameterBlob
{
public:
    enum Type : std::uint8_t { Text = 0, Double = 1, Integer = 2, Boolean = 3 };

    // Texts, ints, bools and doubles give a record each; other values none.
    static QByteArray write(const ParameterValues& values);
    // False, leaving `out` untouched, for a blob whose records do not fit it
    // exactly, a fixed-width value of the wrong length or a text without its
    // terminator. Records of an unknown type are skipped. A later record of
    // the same key wins. Marks the result as holding unsaved changes.
    static bool read(const QByteArray& blob, ParameterValues& out);

    static constexpr int recordHeaderBytes = 9;
};
