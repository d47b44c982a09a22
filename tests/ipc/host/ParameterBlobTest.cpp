/*
 * Pins down the byte form of a parameter set by comparing written blobs with literal bytes and by
 * feeding hand-made blobs to the reader. A record is a four-byte key, a four-byte length and a
 * type byte, followed by the value, with numbers in little-endian order. The length counts the
 * value alone, without the type byte. The tests cover writing first, then a round trip, then what
 * the reader tolerates and what it refuses.
 */
#include "ipc/host/ParameterBlob.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace {

// Packs the first letter into the highest byte, so "NLnl" becomes 0x4E4C6E6C and appears in a blob
// backwards, as 6C 6E 4C 4E. The array of five admits only literals of four letters plus the
// terminator.
constexpr int key(const char (&c)[5])
{
    return (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
}

// Takes ints because values such as 0xFE would be a narrowing error in a braced list of signed
// chars.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

} // namespace

TEST(ParameterBlob, WritesTheRecordsOfTheFourTypesByteForByte)
{
    struct Case
    {
        int key;
        QVariant value;
        QByteArray expected;
    };
    // Type bytes are 0 for text, 1 for double, 2 for integer and 3 for boolean. "abc" has length 4
    // because its terminator counts, and an empty text still has length 1. A boolean takes four
    // bytes, like an integer.
    const Case cases[] = {
        {key("NLnl"), QVariant(1), bytes({0x6C, 0x6E, 0x4C, 0x4E, 4, 0, 0, 0, 2, 1, 0, 0, 0})},
        {key("SEna"), QVariant(QStringLiteral("abc")),
         bytes({0x61, 0x6E, 0x45, 0x53, 4, 0, 0, 0, 0, 'a', 'b', 'c', 0})},
        {key("SEna"), QVariant(QString()), bytes({0x61, 0x6E, 0x45, 0x53, 1, 0, 0, 0, 0, 0})},
        // Two UTF-8 bytes and the terminator.
        {key("SEna"), QVariant(QString(QChar(0xE9))), bytes({0x61, 0x6E, 0x45, 0x53, 3, 0, 0, 0, 0, 0xC3, 0xA9, 0})},
        {key("Gren"), QVariant(true), bytes({0x6E, 0x65, 0x72, 0x47, 4, 0, 0, 0, 3, 1, 0, 0, 0})},
        {key("Gren"), QVariant(false), bytes({0x6E, 0x65, 0x72, 0x47, 4, 0, 0, 0, 3, 0, 0, 0, 0})},
        {key("Lxvf"), QVariant(1.5), bytes({0x66, 0x76, 0x78, 0x4C, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        {key("NLnl"), QVariant(-2), bytes({0x6C, 0x6E, 0x4C, 0x4E, 4, 0, 0, 0, 2, 0xFE, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        ParameterValues values;
        values.insert(c.key, c.value);
        EXPECT_EQ(ParameterBlob::write(values).toHex(' '), c.expected.toHex(' ')) << c.value.toString().toStdString();
    }
}

TEST(ParameterBlob, LeavesOutLanguageMapsAndEmptyValuesAndSortsBySignedKey)
{
    ParameterValues values;
    values.insert(key("SEls"), QVariantMap{{QStringLiteral("en"), QStringLiteral("x")}});
    values.insert(key("SElc"), QVariant());
    EXPECT_TRUE(ParameterBlob::write(values).isEmpty());

    // As unsigned numbers the order would be reversed, since 0x80000001 is above 0x41414141.
    values.insert(int(0x80000001), 7); // negative as int32: first
    values.insert(key("AAAA"), 8);
    const QByteArray blob = ParameterBlob::write(values);
    // Two integer records of 4 + 4 + 1 + 4 = 13 bytes; the two values left out above are still in
    // the set and add nothing.
    ASSERT_EQ(blob.size(), 26);
    EXPECT_EQ(blob.left(4), bytes({0x01, 0, 0, 0x80}));
    EXPECT_EQ(blob.mid(13, 4), bytes({'A', 'A', 'A', 'A'}));
}

TEST(ParameterBlob, RoundTripsASetAndMarksItUnsaved)
{
    ParameterValues values;
    values.insert(key("SEna"), QStringLiteral("Warm"));
    values.insert(key("Lxvf"), 0.25);
    values.insert(key("NLnl"), 1);
    values.insert(key("Gren"), true);
    ParameterValues back;
    ASSERT_TRUE(ParameterBlob::read(ParameterBlob::write(values), back));
    // Reading adds this key itself, so it joins the expected set only after the blob was written.
    values.insert(key("FUsC"), true);
    EXPECT_EQ(back, values);

    ParameterValues empty;
    // An empty blob is a valid set without records, and the mark is still added.
    ASSERT_TRUE(ParameterBlob::read(QByteArray(), empty));
    EXPECT_EQ(empty.size(), 1);
    EXPECT_EQ(empty.value(key("FUsC")), QVariant(true));
}

TEST(ParameterBlob, ReadsLenientlyWhereTheFormatAllows)
{
    // A boolean of 2 is true, the later of two records wins, a text stops at
    // its first zero, and a record of an unknown type is stepped over.
    const QByteArray blob = bytes({0x6E, 0x65, 0x72, 0x47, 4, 0, 0, 0, 3, 2,    0,   0,   0, //
                                   0x6C, 0x6E, 0x4C, 0x4E, 4, 0, 0, 0, 2, 1,    0,   0,   0, //
                                   0x6C, 0x6E, 0x4C, 0x4E, 4, 0, 0, 0, 2, 5,    0,   0,   0, //
                                   0x61, 0x6E, 0x45, 0x53, 4, 0, 0, 0, 0, 'a',  0,   'c', 0, //
                                   0x01, 0x02, 0x03, 0x04, 2, 0, 0, 0, 9, 0xAA, 0xBB});
    ParameterValues values;
    ASSERT_TRUE(ParameterBlob::read(blob, values));
    EXPECT_EQ(values.value(key("Gren")), QVariant(true));
    EXPECT_EQ(values.value(key("NLnl")), QVariant(5));
    EXPECT_EQ(values.value(key("SEna")), QVariant(QStringLiteral("a")));
    EXPECT_FALSE(values.contains(0x04030201));
}

TEST(ParameterBlob, RefusesBlobsThatWouldBeReadOutsideThemselves)
{
    const QByteArray cases[] = {
        bytes({0x6C, 0x6E, 0x4C, 0x4E, 4, 0, 0, 0}),                   // header cut short
        bytes({0x6C, 0x6E, 0x4C, 0x4E, 8, 0, 0, 0, 2, 1, 0, 0, 0}),    // value runs past the end
        bytes({0x6C, 0x6E, 0x4C, 0x4E, 0xFF, 0xFF, 0xFF, 0x7F, 0, 1}), // huge length
        bytes({0x6C, 0x6E, 0x4C, 0x4E, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1}), // negative length
        bytes({0x6C, 0x6E, 0x4C, 0x4E, 2, 0, 0, 0, 2, 1, 0}),          // integer of two bytes
        bytes({0x66, 0x76, 0x78, 0x4C, 4, 0, 0, 0, 1, 0, 0, 0, 0}),    // double of four bytes
        bytes({0x61, 0x6E, 0x45, 0x53, 3, 0, 0, 0, 0, 'a', 'b', 'c'}), // text without terminator
        bytes({0x61, 0x6E, 0x45, 0x53, 0, 0, 0, 0, 0}),                // text without any byte
    };
    for (const QByteArray& blob : cases) {
        ParameterValues values;
        // One entry put in beforehand shows that a failed read neither clears the set nor adds
        // records or the FUsC mark.
        values.insert(1, 1);
        EXPECT_FALSE(ParameterBlob::read(blob, values)) << blob.toHex(' ').toStdString();
        EXPECT_EQ(values.size(), 1) << "a refused blob leaves the set as it was";
    }
}
