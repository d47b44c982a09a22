#include "ipc/host/HostProgram.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstring>

namespace {

// The fixed version record follows the UTF-16 key "VS_VERSION_INFO" and
// starts with this signature; its third field is the file version's high
// word pair (major << 16 | minor).
constexpr std::uint32_t kFixedVersionSignature = 0xfeef04bdu;

// Version resources sit near the end of big executables; nobody needs the
// version of anything larger than this.
constexpr qint64 kMaxScannedBytes = qint64(1) << 30;

QByteArray versionKey()
{
    QByteArray key;
    for (const char c : QByteArray("VS_VERSION_INFO")) {
        key.append(c);
        key.append('\0');
    }
    return key;
}

std::uint32_t readLe32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // the format is little-endian, as are the machines we build for
}

// First mapped file of the process whose name ends in ".exe".
QString mappedWindowsExecutable(pid_t pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return QString();
    // Files of /proc report no size, so they are read whole, not by lines.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        const int slash = line.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const QString file = line.mid(slash);
        if (file.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            return file;
    }
    return QString();
}

} // namespace

QString HostProgram::describe(const QString& name) const
{
    if (!hasVersion())
        return name;
    return QStringLiteral("%1 %2.%3").arg(name).arg(major).arg(minor);
}

HostProgram hostProgramOf(pid_t pid)
{
    HostProgram program;
    if (pid <= 0)
        return program;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QString windows = mappedWindowsExecutable(pid);
    program.path = windows.isEmpty() ? exe : windows;
    if (!windows.isEmpty())
        readWindowsFileVersion(windows, program.major, program.minor);
    return program;
}

bool readWindowsFileVersion(const QString& path, int& major, int& minor)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray key = versionKey();
    // Read in overlapping chunks so a key across a boundary is still found.
    const qint64 chunk = 1 << 20;
    const qint64 overlap = key.size() + 64;
    qint64 offset = 0;
    while (offset < file.size() && offset < kMaxScannedBytes) {
        if (!file.seek(offset))
            return false;
        const QByteArray bytes = file.read(chunk + overlap);
        for (int at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
            // After the key: padding to a four-byte boundary of the record,
            // then the fixed record. Look a little ahead for the signature.
            const int from = at + key.size();
            for (int p = from; p + 12 <= bytes.size() && p <= from + 8; ++p) {
                if (readLe32(bytes.constData() + p) != kFixedVersionSignature)
                    continue;
                const std::uint32_t versionHigh = readLe32(bytes.constData() + p + 8);
                major = int(versionHigh >> 16);
                minor = int(versionHigh & 0xffffu);
                return true;
            }
        }
        if (bytes.size() < chunk + overlap)
            break;
        offset += chunk;
    }
    return false;
}
