#include "base/qt/FileNameCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QString>

// The local codec must give every file name back byte for byte: a name
// that is valid UTF-8 reads as its characters, and any other byte as a code
// unit of its own that turns into the same byte again.
TEST(FileNameCodec, EveryNameGoesRoundUnchanged)
{
    static FileNameCodec* codec = new FileNameCodec;
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ASCII", "photo.jpg", QStringLiteral("photo.jpg")},
        {"UTF-8", "caf\xc3\xa9.jpg", QString::fromUtf8("caf\xc3\xa9.jpg")},
        {"four-byte UTF-8", "\xf0\x9f\x93\xb7.jpg", QString::fromUtf8("\xf0\x9f\x93\xb7.jpg")},
        {"Latin-1", "caf\xe9.jpg", QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(".jpg")},
        {"overlong slash", "a\xc0\xaf", QStringLiteral("a") + QChar(0xDCC0) + QChar(0xDCAF)},
        {"encoded surrogate", "\xed\xa0\x80", QString() + QChar(0xDCED) + QChar(0xDCA0) + QChar(0xDC80)},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80",
         QString() + QChar(0xDCF4) + QChar(0xDC90) + QChar(0xDC80) + QChar(0xDC80)},
        {"cut off at the end", "x\xe2\x82", QStringLiteral("x") + QChar(0xDCE2) + QChar(0xDC82)},
        // Valid UTF-8 that takes the fast way must read as the slow way would.
        {"byte-order mark kept",
         "\xef\xbb\xbf"
         "a",
         QString(QChar(0xFEFF)) + QStringLiteral("a")},
        {"byte-order mark inside", "a\xef\xbb\xbf", QStringLiteral("a") + QChar(0xFEFF)},
        {"noncharacters", "\xef\xbf\xbe\xef\xbf\xbf", QString() + QChar(0xFFFE) + QChar(0xFFFF)},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", QString() + QChar(0xDBFF) + QChar(0xDFFF)},
        {"a zero byte inside", QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
        {"long valid, raw byte at the end", QByteArray(300, 'x') + "\xe9", QString(300, 'x') + QChar(0xDCE9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = codec->toUnicode(c.bytes);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(codec->fromUnicode(text), c.bytes);
    }
    // A lone surrogate names no byte and no character.
    EXPECT_EQ(codec->fromUnicode(QString(QChar(0xD800)) + QStringLiteral("a")), QByteArray("\xef\xbf\xbd"
                                                                                           "a"));
    // Every byte alone, and each after a valid character.
    for (int b = 1; b < 256; ++b) {
        const QByteArray bytes = QByteArray("\xc3\xa9") + char(b);
        EXPECT_EQ(codec->fromUnicode(codec->toUnicode(bytes)), bytes) << b;
    }
}

TEST(FileNameCodec, PiecesOfAStreamJoinAcrossACutSequence)
{
    static FileNameCodec* codec = new FileNameCodec;
    const QByteArray whole = "a\xe2\x82\xac b\xe9 c";
    for (int cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        QTextCodec::ConverterState state;
        QString text = codec->toUnicode(whole.constData(), cut, &state);
        text += codec->toUnicode(whole.constData() + cut, whole.size() - cut, &state);
        EXPECT_EQ(text, QString::fromUtf8("a\xe2\x82\xac b") + QChar(0xDCE9) + QStringLiteral(" c"));
        // Nothing counts as invalid: Qt leaves out of a folder listing every
        // name its locale codec calls invalid.
        EXPECT_EQ(state.invalidChars, 0);
    }
}

// The ASCII form of a name, for records that cannot hold a raw byte.
TEST(FileNameCodec, PercentEncodedNamesGoRoundUnchanged)
{
    const QString raw = QStringLiteral("/Mine__Caf") + QChar(0xDCE9) + QStringLiteral(" 100%.f1s");
    EXPECT_TRUE(FileNameCodec::holdsRawByte(raw));
    EXPECT_EQ(FileNameCodec::percentEncoded(raw), QByteArray("/Mine__Caf%E9%20100%25.f1s"));
    const QString paired = QString::fromUtf8("/\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\x9e.f1s"); // its low half is U+DF9E
    const QString pairedRaw = QString::fromUtf8("\xf0\x90\xb2\x80"); // U+10C80: its low half is U+DC80
    EXPECT_FALSE(FileNameCodec::holdsRawByte(paired));
    EXPECT_FALSE(FileNameCodec::holdsRawByte(pairedRaw));
    EXPECT_TRUE(FileNameCodec::holdsRawByte(pairedRaw + QChar(0xDCFF)));
    for (const QString& name : {raw, paired, pairedRaw, QString(QChar(0xDC80)) + QChar(0xDCFF), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray text = FileNameCodec::percentEncoded(name);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; }));
        EXPECT_EQ(FileNameCodec::fromPercentEncoded(text), name);
    }
}
