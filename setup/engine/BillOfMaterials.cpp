/*
 * Splits the list into lines, skips malformed ones and unpacks two 32-bit numbers per line into
 * four 16-bit version parts.
 */
#include "setup/engine/BillOfMaterials.h"

#include <QList>

QString FormatBillOfMaterials(const QByteArray& bom)
{
    QString text;
    QList<QByteArray> lines = bom.split('\n');
    lines.removeLast(); // a last line without a line feed is not taken
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        const QList<QByteArray> numbers = line.mid(colon + 1).trimmed().split(' ');
        if (line.size() < 5 || colon < 0 || numbers.size() < 2)
            continue;
        // Narrowing from 64 bits keeps the low 32, so -1 becomes 0xffffffff and prints as
        // 65535.65535, while 393217 prints as 6.1.
        const quint32 ms = quint32(numbers[0].toLongLong());
        const quint32 ls = quint32(numbers[1].toLongLong());
        text += QStringLiteral("%1 version %2.%3.%4.%5\n")
                    .arg(QString::fromUtf8(line.left(colon)))
                    .arg(ms >> 16)
                    .arg(ms & 0xffff)
                    .arg(ls >> 16)
                    .arg(ls & 0xffff);
    }
    return text;
}
