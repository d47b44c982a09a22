#include "imageio/JpegExif.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace {

// Builds an "Exif" APP1 payload in either byte order: IFD0 at offset 8,
// optionally an EXIF sub-directory, then a free data area.
class BlockBuilder
{
public:
    explicit BlockBuilder(bool little)
        : m_little(little)
    {
    }

    struct Entry
    {
        uint16_t tag, type;
        uint32_t count;
        QByteArray field;
    };

    QByteArray u16(uint32_t v) const
    {
        QByteArray b(2, 0);
        b[m_little ? 0 : 1] = char(v & 0xFF);
        b[m_little ? 1 : 0] = char(v >> 8);
        return b;
    }
    QByteArray u32(uint32_t v) const
    {
        QByteArray lo = u16(v & 0xFFFF), hi = u16(v >> 16);
        return m_little ? lo + hi : hi + lo;
    }
    QByteArray inlineShorts(uint16_t a, uint16_t b = 0) const { return u16(a) + u16(b); }

    void add(uint16_t tag, uint16_t type, uint32_t count, const QByteArray& field)
    {
        m_main.push_back({tag, type, count, field});
    }
    void addExif(uint16_t tag, uint16_t type, uint32_t count, const QByteArray& field)
    {
        m_exif.push_back({tag, type, count, field});
    }
    // Offset (from the TIFF header) where data appended now will stand.
    uint32_t dataOffset() const { return dataStart() + uint32_t(m_data.size()); }
    uint32_t appendData(const QByteArray& d)
    {
        const uint32_t at = dataOffset();
        m_data += d;
        return at;
    }

    QByteArray build() const
    {
        QByteArray tiff = m_little ? QByteArray("II\x2a\x00", 4) : QByteArray("MM\x00\x2a", 4);
        tiff += u32(8);
        auto dir = [this](const std::vector<Entry>& entries) {
            QByteArray d = u16(uint32_t(entries.size()));
            for (const Entry& e : entries)
                d += u16(e.tag) + u16(e.type) + u32(e.count) + e.field;
            return d + u32(0);
        };
        tiff += dir(m_main);
        if (!m_exif.empty())
            tiff += dir(m_exif);
        tiff += m_data;
        return QByteArray("Exif\0\0", 6) + tiff;
    }
    uint32_t exifOffset() const { return 8 + 2 + 12 * uint32_t(m_main.size()) + 4; }

private:
    uint32_t dataStart() const
    {
        uint32_t s = exifOffset();
        if (!m_exif.empty())
            s += 2 + 12 * uint32_t(m_exif.size()) + 4;
        return s;
    }
    bool m_little;
    std::vector<Entry> m_main, m_exif;
    QByteArray m_data;
};

QByteArray serialized(const JpegExif& exif, size_t max = JpegExif::kMaxPayload)
{
    std::vector<char> out;
    exif.serialize(out, max);
    return QByteArray(out.data(), int(out.size()));
}

uint32_t be16(const QByteArray& b, int at)
{
    return uint8_t(b[at]) << 8 | uint8_t(b[at + 1]);
}
uint32_t be32(const QByteArray& b, int at)
{
    return be16(b, at) << 16 | be16(b, at + 2);
}

} // namespace

TEST(JpegExif, ReadsBothByteOrdersAndWritesBigEndian)
{
    for (bool little : {true, false}) {
        BlockBuilder b(little);
        b.add(274, 3, 1, b.inlineShorts(6));
        b.add(282, 5, 1, b.u32(0)); // patched below
        b.add(305, 2, 11, b.u32(0));
        b.add(34665, 4, 1, b.u32(0));
        b.addExif(33434, 5, 1, b.u32(0));
        b.addExif(34855, 3, 2, b.inlineShorts(100, 200)); // ISO with two values
        b.addExif(36864, 7, 4, QByteArray("0232"));
        b.addExif(37500, 7, 4, QByteArray("MKNT")); // maker note: not kept
        b.addExif(40961, 3, 1, b.inlineShorts(2));
        // Now that the layout is fixed, point the entries at their data.
        BlockBuilder c(little);
        const uint32_t xres = b.dataOffset();
        c.add(274, 3, 1, c.inlineShorts(6));
        c.add(282, 5, 1, c.u32(xres));
        c.add(305, 2, 11, c.u32(xres + 8));
        c.add(34665, 4, 1, c.u32(b.exifOffset()));
        c.addExif(33434, 5, 1, c.u32(xres + 20));
        c.addExif(34855, 3, 2, c.inlineShorts(100, 200));
        c.addExif(36864, 7, 4, QByteArray("0232"));
        c.addExif(37500, 7, 4, QByteArray("MKNT"));
        c.addExif(40961, 3, 1, c.inlineShorts(2));
        c.appendData(c.u32(300) + c.u32(1));
        c.appendData(QByteArray("Camera 1.0\0\0", 12));
        c.appendData(c.u32(1) + c.u32(125));

        const JpegExif exif(c.build());
        bool found = false;
        EXPECT_EQ(exif.getTag(274, found).toList().value(0).toInt(), 6) << little;
        EXPECT_TRUE(found);
        EXPECT_FLOAT_EQ(exif.getTag(282, found).toFloat(), 300.0f);
        EXPECT_EQ(exif.getTag(305, found).toString(), QString::fromLatin1("Camera 1.0\0", 11));
        EXPECT_FLOAT_EQ(exif.getTag(33434, found).toFloat(), 0.008f);
        EXPECT_EQ(exif.getTag(34855, found).toList().size(), 2);
        EXPECT_EQ(exif.getTag(40961, found).toList().value(0).toInt(), 2);
        exif.getTag(37500, found);
        EXPECT_FALSE(found);

        const QByteArray out = serialized(exif);
        ASSERT_GT(out.size(), 14);
        EXPECT_EQ(out.left(10), QByteArray("Exif\0\0MM\x00\x2a", 10));
        const JpegExif back(out);
        for (uint16_t tag : {274, 282, 305, 33434, 34855, 36864, 40961}) {
            bool f1 = false, f2 = false;
            EXPECT_EQ(back.getTag(tag, f2), exif.getTag(tag, f1)) << tag;
            EXPECT_TRUE(f1 && f2) << tag;
        }
        back.getTag(37500, found);
        EXPECT_FALSE(found);
    }
}

TEST(JpegExif, ShortAsciiInBothByteOrders)
{
    for (bool little : {true, false}) {
        BlockBuilder c(little);
        c.add(34853, 4, 1, c.u32(8 + 2 + 12 + 4)); // right after IFD0
        // GPS directory laid out by hand in the data area.
        QByteArray gps = c.u16(1) + c.u16(1) + c.u16(2) + c.u32(2) + QByteArray("N\0\0\0", 4) + c.u32(0);
        c.appendData(gps);
        const JpegExif exif(c.build());
        ASSERT_EQ(exif.gpsTags.count(1), 1u) << little;
        EXPECT_EQ(exif.gpsTags.at(1).toString(), QString::fromLatin1("N\0", 2));
    }
}

TEST(JpegExif, BadEntriesAreSkippedOneByOne)
{
    BlockBuilder b(true);
    b.add(270, 2, 3, QByteArray("ab\0\0", 4));
    b.add(271, 2, 3, QByteArray("cd\0\0", 4));
    b.add(272, 2, 0, QByteArray("xx\0\0", 4));    // count 0
    b.add(282, 5, 1, b.u32(0x7FFFFFF0));          // rational beyond the block
    b.add(283, 5, 0x20000000, b.u32(16));         // 2^29 rationals: would wrap 32 bits
    b.add(305, 2, 0xFFFFFFFF, b.u32(0xFFFFFFFF)); // offset + count wraps
    b.add(306, 2, 3, QByteArray("ef\0\0", 4));
    b.appendData(QByteArray(40, 0));
    const JpegExif exif(b.build());
    bool found = false;
    EXPECT_EQ(exif.getTag(270, found).toString(), QString::fromLatin1("ab\0", 3));
    EXPECT_EQ(exif.getTag(271, found).toString(), QString::fromLatin1("cd\0", 3));
    EXPECT_EQ(exif.getTag(306, found).toString(), QString::fromLatin1("ef\0", 3));
    for (uint16_t tag : {272, 282, 283, 305}) {
        exif.getTag(tag, found);
        EXPECT_FALSE(found) << tag;
    }
}

TEST(JpegExif, HostileBlocksGiveEmptyTables)
{
    const QByteArray cases[] = {
        QByteArray(), QByteArray("Exif\0\0II*\0\x08\0\0\0", 14),             // too short
        QByteArray("Exif\0\0") + QByteArray(40, 'x'),                        // no signature
        QByteArray("Exif\0\0II*\0\xf8\xff\xff\xff", 14) + QByteArray(32, 0), // IFD0 past the end
    };
    for (const QByteArray& c : cases) {
        const JpegExif exif(c);
        EXPECT_TRUE(exif.mainTags.empty());
        EXPECT_TRUE(exif.exifTags.empty());
    }
}

TEST(JpegExif, SetTagReplacesOrAdds)
{
    BlockBuilder b(false);
    b.add(274, 3, 1, b.inlineShorts(8));
    JpegExif exif(b.build());
    exif.setTag(274, 1, 3);
    bool found = false;
    EXPECT_EQ(exif.getTag(274, found).toList(), QVariantList{1});
    EXPECT_EQ(exif.tagTypes.at(274), 3);

    JpegExif empty;
    empty.setTag(274, 1, 3);
    EXPECT_EQ(empty.mainTags.count(274), 1u);
    EXPECT_EQ(empty.tagTypes.at(274), 3);
    empty.setTag(36867, QString("2026:01:01 00:00:00"), 2);
    EXPECT_EQ(empty.exifTags.count(36867), 1u);
}

TEST(JpegExif, MinimalBlockLayout)
{
    JpegExif exif;
    exif.setTag(305, QStringLiteral("Quarrow Lumetra 6"), 2);
    exif.setTag(274, 1, 3);
    const QByteArray out = serialized(exif);
    const int tiff = 6;
    EXPECT_EQ(be32(out, tiff + 4), 8u);
    EXPECT_EQ(be16(out, tiff + 8), 2u); // two entries, no EXIF pointer
    // Orientation: SHORT, count 1, value left-justified.
    EXPECT_EQ(be16(out, tiff + 10), 274u);
    EXPECT_EQ(be16(out, tiff + 12), 3u);
    EXPECT_EQ(be32(out, tiff + 14), 1u);
    EXPECT_EQ(be16(out, tiff + 18), 1u);
    // Software: ASCII with its NUL counted, in the data area after the link.
    EXPECT_EQ(be16(out, tiff + 22), 305u);
    EXPECT_EQ(be32(out, tiff + 26), 18u);
    const uint32_t at = be32(out, tiff + 30);
    EXPECT_EQ(be32(out, tiff + 34), 0u); // next-directory link
    EXPECT_EQ(at, 8u + 2 + 24 + 4);
    EXPECT_EQ(out.mid(tiff + int(at), 18), QByteArray("Quarrow Lumetra 6\0", 18));
}

TEST(JpegExif, OffsetTagsThatCannotBeRebasedAreDropped)
{
    BlockBuilder c(true);
    for (auto t : {273, 274, 279, 513, 514})
        c.add(uint16_t(t), t == 274 ? 3 : 4, 1, t == 274 ? c.inlineShorts(1) : c.u32(100));
    c.add(34665, 4, 1, c.u32(8 + 2 + 6 * 12 + 4)); // right after the six IFD0 entries
    c.addExif(40965, 4, 1, c.u32(8));
    c.addExif(36864, 7, 4, QByteArray("0231"));
    c.appendData(QByteArray(16, 0));
    const JpegExif back(serialized(JpegExif(c.build())));
    for (uint16_t tag : {273, 279, 513, 514})
        EXPECT_EQ(back.mainTags.count(tag), 0u) << tag;
    EXPECT_EQ(back.exifTags.count(40965), 0u);
    EXPECT_EQ(back.exifTags.count(36864), 1u);
    EXPECT_EQ(back.mainTags.count(274), 1u);
}

TEST(JpegExif, OversizedBlockIsTrimmedToFit)
{
    JpegExif exif;
    exif.setTag(305, QStringLiteral("Quarrow Lumetra 6"), 2);
    exif.setTag(274, 1, 3);
    exif.setTag(270, QString(70000, QChar('d')), 2); // description larger than a marker
    exif.setTag(315, QStringLiteral("Artist"), 2);
    const QByteArray out = serialized(exif);
    EXPECT_LE(out.size(), 65533);
    const JpegExif back(out);
    EXPECT_EQ(back.mainTags.count(270), 0u);
    EXPECT_EQ(back.mainTags.count(315), 1u);
    EXPECT_EQ(back.mainTags.count(305), 1u);
}

namespace {

// The bytes of values a JpegExif keeps, as their TIFF types store them.
size_t keptValueBytes(const JpegExif& exif)
{
    size_t bytes = 0;
    for (const auto* table : {&exif.mainTags, &exif.exifTags, &exif.gpsTags})
        for (const auto& kv : *table) {
            const uint16_t type = exif.tagTypes.at(kv.first);
            const QVariant& v = kv.second;
            const size_t unit = type == 3 || type == 8    ? 2
                                : type == 4 || type == 9  ? 4
                                : type == 5 || type == 10 ? 8
                                                          : 1;
            if (v.type() == QVariant::List)
                bytes += unit * size_t(v.toList().size());
            else if (v.type() == QVariant::String)
                bytes += size_t(v.toString().size());
            else if (v.type() == QVariant::ByteArray)
                bytes += size_t(v.toByteArray().size());
            else
                bytes += unit;
        }
    return bytes;
}

} // namespace

// Entries may point at the same bytes, and directories at the same
// directory: whatever they claim, the values kept hold no more bytes than
// the block, and the smallest (the photograph's own tags) are the ones kept.
TEST(JpegExif, ValuesThatShareTheBlockAreKeptOnlyUpToItsSize)
{
    struct Case
    {
        const char* what;
        int spanning;        // LONG entries spanning the data area
        bool subDirsAreIfd0; // EXIF and GPS pointers back at IFD0
        bool sideBySide;     // the LONG entries share the area out instead
    };
    const Case cases[] = {
        {"no spanning entry", 0, false, false},
        {"one spanning entry", 1, false, false},
        {"300 spanning entries", 300, false, false},
        {"300 spanning entries, read three times", 300, true, false},
        {"20 entries side by side filling the block", 20, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool little : {true, false}) {
            BlockBuilder b(little);
            const int entries = 4 + c.spanning;
            const uint32_t dataAt = 8 + 2 + 12 * uint32_t(entries) + 4;
            const uint32_t dataBytes = 40000;
            b.add(271, 2, 8, b.u32(dataAt)); // Make, at the start of the data area
            b.add(274, 3, 1, b.inlineShorts(6));
            b.add(282, 5, 1, b.u32(dataAt + 8));
            // Side by side, each entry has its own part after Make and
            // XResolution; spanning, each has all of it.
            const uint32_t share = c.sideBySide ? (dataBytes - 16) / uint32_t(c.spanning) / 4 * 4 : dataBytes;
            for (int i = 0; i < c.spanning; ++i)
                b.add(uint16_t(1000 + i), 4, share / 4,
                      b.u32(c.sideBySide ? dataAt + 16 + uint32_t(i) * share : dataAt));
            b.add(34665, 4, 1, b.u32(c.subDirsAreIfd0 ? 8 : 0));
            QByteArray data = QByteArray("TestCam\0", 8) + b.u32(300) + b.u32(1);
            data += QByteArray(int(dataBytes) - data.size(), '\x5a');
            b.appendData(data);
            const QByteArray block = b.build();
            const JpegExif exif(block);

            EXPECT_LE(keptValueBytes(exif), size_t(block.size()));
            bool found = false;
            EXPECT_EQ(exif.getTag(271, found).toString(), QString::fromLatin1("TestCam\0", 8));
            EXPECT_EQ(exif.getTag(274, found).toList().value(0).toInt(), 6);
            EXPECT_FLOAT_EQ(exif.getTag(282, found).toFloat(), 300.0f);
            // One spanning entry fits beside the photograph's tags, and so
            // do entries that each have bytes of their own.
            if (c.spanning == 1 || c.sideBySide) {
                for (int i = 0; i < c.spanning; ++i) {
                    ASSERT_EQ(exif.mainTags.count(uint16_t(1000 + i)), 1u) << i;
                    EXPECT_EQ(exif.mainTags.at(uint16_t(1000 + i)).toList().size(), int(share / 4));
                }
            }
            // Written out, the block fits one marker and keeps those tags.
            std::vector<char> out;
            exif.serialize(out);
            EXPECT_LE(out.size(), JpegExif::kMaxPayload);
            const JpegExif back(QByteArray(out.data(), int(out.size())));
            EXPECT_EQ(back.getTag(271, found).toString(), QString::fromLatin1("TestCam\0", 8));
            EXPECT_EQ(back.getTag(274, found).toList().value(0).toInt(), 6);
        }
    }
}

// However many values must go for the block to fit, the result is the one
// of leaving out the largest value and laying the block out again, one
// value at a time (sub-directories emptied on the way go with their
// pointers).
TEST(JpegExif, TrimmingLeavesOutTheLargestValuesUntilTheBlockFits)
{
    JpegExif exif;
    exif.setTag(305, QStringLiteral("Quarrow Lumetra 6"), 2);
    exif.setTag(274, 1, 3);
    // Sizes that repeat, so equal sizes meet, in all three directories.
    auto text = [](int i) { return QString(200 + (i * 37) % 900, QChar('a' + i % 26)); };
    int i = 0;
    for (uint16_t tag : {270, 271, 272, 315, 33432})
        exif.setTag(tag, text(i++), 2);
    for (uint16_t tag = 40000; tag < 40080; ++tag)
        exif.setTag(tag, text(i++), 2);
    for (uint16_t tag = 1; tag <= 40; ++tag) {
        exif.gpsTags[tag] = text(i++);
        exif.tagTypes[tag] = 2;
    }
    // From one value too many to all of them, and a sub-directory emptied.
    for (size_t max : {size_t(65533), size_t(40000), size_t(20000), size_t(4000), size_t(600), size_t(200)}) {
        SCOPED_TRACE(max);
        // The reference: one value left out per layout.
        JpegExif reference = exif;
        for (;;) {
            std::vector<char> laid;
            reference.serialize(laid, std::numeric_limits<size_t>::max());
            if (laid.size() <= max)
                break;
            std::map<uint16_t, QVariant>* from = nullptr;
            uint16_t largest = 0;
            int largestBytes = -1;
            for (auto* table : {&reference.mainTags, &reference.exifTags, &reference.gpsTags})
                for (const auto& kv : *table) {
                    if (table == &reference.mainTags && (kv.first == 274 || kv.first == 305))
                        continue;
                    const int bytes = kv.second.type() == QVariant::String ? kv.second.toString().size() + 1 : 2;
                    if (bytes > largestBytes) {
                        largestBytes = bytes;
                        largest = kv.first;
                        from = table;
                    }
                }
            if (!from)
                break;
            from->erase(largest);
        }
        std::vector<char> expected, trimmed;
        reference.serialize(expected, std::numeric_limits<size_t>::max());
        exif.serialize(trimmed, max);
        EXPECT_EQ(trimmed, expected);
        EXPECT_LE(trimmed.size(), max);
    }
}

// The last value of a sub-directory takes the directory and its pointer in
// IFD0 with it: a block that fits only without them keeps every other value.
TEST(JpegExif, ASubDirectoryEmptiedByTrimmingGoesWithItsPointer)
{
    struct Case
    {
        const char* what;
        bool gps;
        size_t slack; // bytes below the size of the block without the directory
    };
    const Case cases[] = {{"EXIF, exactly", false, 0}, {"GPS, exactly", true, 0}, {"GPS, one byte less", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegExif exif;
        exif.setTag(305, QStringLiteral("Quarrow Lumetra 6"), 2);
        exif.setTag(274, 1, 3);
        exif.setTag(270, QString(300, QChar('d')), 2);
        exif.setTag(315, QString(200, QChar('a')), 2);
        // The largest value, alone in its sub-directory.
        const uint16_t tag = c.gps ? 18 : 42016;
        (c.gps ? exif.gpsTags : exif.exifTags)[tag] = QString(1000, QChar('x'));
        exif.tagTypes[tag] = 2;

        JpegExif without = exif;
        (c.gps ? without.gpsTags : without.exifTags).erase(tag);
        const QByteArray fits = serialized(without, std::numeric_limits<size_t>::max());
        const QByteArray trimmed = serialized(exif, size_t(fits.size()) - c.slack);
        EXPECT_LE(size_t(trimmed.size()), size_t(fits.size()) - c.slack);
        if (c.slack == 0) {
            EXPECT_EQ(trimmed, fits);
        } else {
            // One byte less: the next largest value goes too.
            JpegExif smaller = without;
            smaller.mainTags.erase(270);
            EXPECT_EQ(trimmed, serialized(smaller, std::numeric_limits<size_t>::max()));
        }
        const JpegExif back(trimmed);
        EXPECT_TRUE(back.exifTags.empty());
        EXPECT_TRUE(back.gpsTags.empty());
        EXPECT_EQ(back.mainTags.count(34665) + back.mainTags.count(34853), 0u);
    }
}
