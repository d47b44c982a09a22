#include "base/qt/FileNameCodec.h"

#include <QString>

#include <algorithm>

namespace {

// The length of the valid UTF-8 sequence at `p` (at most `available` bytes
// there), 0 when the first byte does not start one, or -1 when the bytes
// so far are a valid start that the end of the input cuts off.
int sequenceLength(const unsigned char* p, int available, char32_t& code)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        code = b;
        return 1;
    }
    int length = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= available)
            return -1;
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, encoded surrogates and values beyond U+10FFFF are not
    // UTF-8: their bytes are raw bytes too, so they come back as they were.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

QByteArray FileNameCodec::name() const
{
    return QByteArrayLiteral("UTF-8 with raw bytes");
}

int FileNameCodec::mibEnum() const
{
    // No registered character set: a number of our own, below the range the
    // registry uses.
    return -106;
}

FileNameCodec* FileNameCodec::instance()
{
    // Qt keeps every codec made until the end of the program.
    static FileNameCodec* codec = new FileNameCodec;
    return codec;
}

void FileNameCodec::install()
{
    QTextCodec::setCodecForLocale(instance());
}

QString FileNameCodec::convertToUnicode(const char* in, int length, ConverterState* state) const
{
    // A stream hands the text over in pieces: a sequence cut off at the end
    // of one piece waits in the state for the next.
    QByteArray joined;
    if (state && state->remainingChars > 0) {
        for (int i = 0; i < state->remainingChars; ++i)
            joined.append(char(state->state_data[i]));
        joined.append(in, length);
        state->remainingChars = 0;
        in = joined.constData();
        length = joined.size();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    // Nearly every name is valid UTF-8 to its end: checked without building
    // anything, then decoded by Qt's own UTF-8 in one go.
    int valid = 0;
    while (valid < length) {
        if (p[valid] < 0x80) {
            ++valid;
            continue;
        }
        char32_t code = 0;
        const int n = sequenceLength(p + valid, length - valid, code);
        if (n <= 0)
            break;
        valid += n;
    }
    // Qt's decoder drops a leading byte-order mark, which belongs to the name.
    const bool leadingMark = length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    if (valid == length && !leadingMark)
        return QString::fromUtf8(in, length);
    QString out;
    out.reserve(length);
    for (int at = 0; at < length;) {
        char32_t code = 0;
        const int n = sequenceLength(p + at, length - at, code);
        if (n < 0 && state) {
            state->remainingChars = length - at;
            for (int i = 0; i < state->remainingChars; ++i)
                state->state_data[i] = p[at + i];
            break;
        }
        if (n <= 0) {
            out.append(QChar(ushort(0xDC00 + p[at])));
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            out.append(QChar::highSurrogate(uint(code)));
            out.append(QChar::lowSurrogate(uint(code)));
        } else {
            out.append(QChar(ushort(code)));
        }
        at += n;
    }
    return out;
}

QByteArray FileNameCodec::convertFromUnicode(const QChar* in, int length, ConverterState*) const
{
    // Text without surrogates is plain UTF-8: Qt's own encoder in one go.
    if (std::none_of(in, in + length, [](QChar c) { return c.isSurrogate(); }))
        return QString::fromRawData(in, length).toUtf8();
    QByteArray out;
    out.reserve(length * 3);
    const auto put = [&out](char32_t code) {
        if (code < 0x80) {
            out.append(char(code));
        } else if (code < 0x800) {
            out.append(char(0xC0 | (code >> 6)));
            out.append(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.append(char(0xE0 | (code >> 12)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        } else {
            out.append(char(0xF0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3F)));
            out.append(char(0x80 | ((code >> 6) & 0x3F)));
            out.append(char(0x80 | (code & 0x3F)));
        }
    };
    for (int i = 0; i < length; ++i) {
        const QChar c = in[i];
        if (c.isHighSurrogate() && i + 1 < length && in[i + 1].isLowSurrogate()) {
            put(QChar::surrogateToUcs4(c, in[i + 1]));
            ++i;
        } else if (isRawByte(c)) {
            out.append(char(c.unicode() - 0xDC00));
        } else if (c.isSurrogate()) {
            // A lone surrogate names no character and no byte.
            put(0xFFFD);
        } else {
            put(c.unicode());
        }
    }
    return out;
}

QString FileNameCodec::shownName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool pairedLow = i > 0 && name.at(i - 1).isHighSurrogate();
        if (isRawByte(c) && !pairedLow)
            out += QStringLiteral("\\x%1").arg(c.unicode() - 0xDC00, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QByteArray FileNameCodec::percentEncoded(const QString& name)
{
    return instance()->fromUnicode(name).toPercentEncoding(QByteArrayLiteral("/"));
}

QString FileNameCodec::fromPercentEncoded(const QByteArray& text)
{
    return instance()->toUnicode(QByteArray::fromPercentEncoding(text));
}

bool FileNameCodec::holdsRawByte(const QString& name)
{
    for (int i = 0; i < name.size(); ++i) {
        const bool pairedLow = i > 0 && name.at(i - 1).isHighSurrogate();
        if (isRawByte(name.at(i)) && !pairedLow)
            return true;
    }
    return false;
}
