#pragma once

#include <QByteArray>
#include <QTextCodec>

// The local encoding of file names and arguments: UTF-8, where every byte
// that is not part of valid UTF-8 (a name written in Latin-1 by an older
// program or a camera) becomes the lone code unit U+DC00 + byte and turns
// back into that byte on the way out. With Qt's own UTF-8 such a name reads
// as U+FFFD, so the file can never be opened again, and a folder listing
// leaves it out altogether; with this one the name goes round unchanged.
class FileNameCodec : public QTextCodec
{
public:
    QByteArray name() const override;
    int mibEnum() const override;

    // Makes it the codec of QString::fromLocal8Bit/toLocal8Bit, through
    // which Qt passes every file name and QCoreApplication::arguments().
    // Call once, before the application object reads its arguments.
    static void install();

    // The one codec install() gives Qt, for a stream that must read or
    // write names byte for byte whatever codec the locale has.
    static FileNameCodec* instance();

    // True for the code units that stand for a raw byte.
    static bool isRawByte(QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }

    // A name as the user is shown it: each raw byte written as its value
    // ("\xe9"), as the command line's messages write it; drawn as it is, such
    // a code unit shows as U+FFFD and the user cannot tell the file.
    static QString shownName(const QString& name);

    // A name as ASCII text, for records that cannot hold a raw byte (an XML
    // attribute: the stand-ins are no XML characters): the name's bytes with
    // every byte but letters, digits and "-._~/" written as "%XX". Meant for
    // names that hold a raw byte; fromPercentEncoded turns it back.
    static QByteArray percentEncoded(const QString& name);
    static QString fromPercentEncoded(const QByteArray& text);

    // True when the name holds a code unit that stands for a raw byte.
    static bool holdsRawByte(const QString& name);

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override;
    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override;
};
