/*
 * Collects facts about the machine as key and value strings and records them in the usage report
 * when they are due. recordIfDue() drives it: it reads the time and version of the last record
 * from the settings, lets isDue() decide, stamps the settings and passes what gather() returns to
 * the sink. gather() reads files below the root in Sources and takes screens, cores and locale
 * from Environment. The parsers of the memory, processor and distribution texts work on bytes
 * already read, so they need no file.
 */
#include "app/shell/MachineSpecs.h"

#include "app/shell/Preferences.h"
#include "library/exchange/Exporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSize>

#include <cmath>

namespace MachineSpecs {

namespace {

// The files of /proc and /sys are small; a cap keeps an odd file (or a
// fixture) from being read without end.
constexpr qint64 kMaxRead = 1 << 20;

QByteArray readSmallFile(const QString& path)
{
    // Only regular files (the entries of /proc and /sys count as such): a
    // FIFO or device would block the read.
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    // Files of /proc report a size of 0, so the length is found by reading and not by asking for
    // the size. Anything past the cap is cut off without notice.
    return file.read(kMaxRead);
}

QString under(const Sources& sources, const QString& path)
{
    // cleanPath() folds the doubled slash that a root of "/" produces: "//proc/meminfo" becomes
    // "/proc/meminfo".
    return QDir::cleanPath(sources.root + QLatin1Char('/') + path);
}

// "0x10de" -> "10de"
QString pciId(const QByteArray& text)
{
    QString id = QString::fromLatin1(text).trimmed().toLower();
    // The text is already in lower case here, so "0X10DE" loses its prefix too. pciName() compares
    // case-sensitively with the list's lower-case ids.
    if (id.startsWith(QLatin1String("0x")))
        id = id.mid(2);
    return id;
}

// The names of a vendor and device in the PCI ID list, when it is there.
QString pciName(const Sources& sources, const QString& vendor, const QString& device)
{
    // The first list that knows the vendor decides. If it lacks the device, the vendor's name
    // alone is returned and the next list is not opened.
    for (const char* list : {"usr/share/misc/pci.ids", "usr/share/hwdata/pci.ids"}) {
        QFile file(under(sources, QLatin1String(list)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString vendorName;
        while (!file.atEnd()) {
            QString line = QString::fromUtf8(file.readLine());
            line.remove(QLatin1Char('\n'));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // A vendor line starts in the first column, its devices after
            // one tab, their subsystems after two.
            const bool isVendor = !line.startsWith(QLatin1Char('\t'));
            if (isVendor) {
                if (!vendorName.isEmpty())
                    break; // past the vendor: the device is not listed
                if (line.startsWith(vendor + QLatin1String("  ")))
                    vendorName = line.mid(vendor.size() + 2);
                continue;
            }
            // In "\t1b80  Some Card" the tab, the four digits and two spaces make 7 characters,
            // which is device.size() + 3, so the name starts at index 7.
            if (!vendorName.isEmpty() && !line.startsWith(QLatin1String("\t\t")) &&
                line.mid(1).startsWith(device + QLatin1String("  ")))
                return vendorName + QLatin1Char(' ') + line.mid(device.size() + 3);
        }
        if (!vendorName.isEmpty())
            return vendorName;
    }
    return QString();
}

QString gpuCaptions(const Sources& sources)
{
    // One entry per graphics card ("card0"); its connectors ("card0-HDMI-A-1")
    // are no cards.
    const QDir drm(under(sources, QStringLiteral("sys/class/drm")));
    QString captions;
    bool any = false;
    for (const QString& card :
         drm.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (card.contains(QLatin1Char('-')))
            continue;
        const QString device = drm.filePath(card + QStringLiteral("/device"));
        const QString vendorId = pciId(readSmallFile(device + QStringLiteral("/vendor")));
        const QString deviceId = pciId(readSmallFile(device + QStringLiteral("/device")));
        QString caption = pciName(sources, vendorId, deviceId);
        // Without a listed name the caption is built from the kernel driver and the raw ids, as in
        // "nouveau 10de:1b80", or from whichever of the two is there. A card that gives neither is
        // skipped.
        if (caption.isEmpty()) {
            QString driver;
            for (const QString& line : QString::fromUtf8(readSmallFile(device + QStringLiteral("/uevent"))).split('\n'))
                if (line.startsWith(QLatin1String("DRIVER=")))
                    driver = line.mid(7).trimmed();
            caption = driver;
            if (!vendorId.isEmpty())
                caption +=
                    (caption.isEmpty() ? QString() : QStringLiteral(" ")) + vendorId + QLatin1Char(':') + deviceId;
        }
        if (caption.isEmpty())
            continue;
        any = true;
        captions += caption;
    }
    return any ? captions : QStringLiteral("UnableToCapture");
}

bool openClAvailable(const Sources& sources)
{
    // Judged only by the driver registrations (*.icd files) in this folder; no OpenCL library is
    // loaded. A missing folder lists nothing and counts as not available.
    const QDir vendors(under(sources, QStringLiteral("etc/OpenCL/vendors")));
    return !vendors.entryList({QStringLiteral("*.icd")}, QDir::Files).isEmpty();
}

QString osReleaseValue(const QByteArray& text, const QString& key)
{
    for (const QString& raw : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The "=" belongs to the match: "VERSION" must not find "VERSION_ID=". Matching from the
        // start of the line keeps "NAME" from finding "PRETTY_NAME=".
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = line.mid(key.size() + 1);
        // Quotes go only as a matching pair. The size check keeps a lone quote, which both starts
        // and ends the value, from counting as one.
        if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')) && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        return value.replace(QLatin1String("\\\""), QLatin1String("\""));
    }
    return QString();
}

} // namespace

QString ramFromMeminfo(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemTotal:"))
            continue;
        // "MemTotal:" has 9 characters. simplified() removes the padding, so the number is the
        // first part and its unit the second.
        const QList<QByteArray> parts = line.mid(9).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = parts.value(0).toLongLong(&ok);
        if (!ok || kilobytes <= 0)
            return QString();
        // Gives the next whole GiB above the reading, because MemTotal leaves out memory the
        // kernel reserves. 16318480 kB is about 15.56 GiB, plus 1 is 16.56, floored to 16.
        const float gibibytes = std::floor(float(kilobytes) * 1024.0f / float(1u << 30) + 1.0f);
        return QString::number(double(gibibytes));
    }
    return QString();
}

QString cpuFromCpuinfo(const QByteArray& cpuinfo)
{
    // The first line with any of the keys wins, in file order and not in order of preference. Case
    // matters: the x86 lines "processor : 0" hold a number and must not match "Processor".
    for (const QByteArray& line : cpuinfo.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // x86 says "model name"; some ARM kernels only give "Hardware".
        if (key == "model name" || key == "Processor" || key == "Hardware")
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return QString();
}

QString distributionFromOsRelease(const QByteArray& osRelease)
{
    const QString pretty = osReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty())
        return pretty;
    const QString name = osReleaseValue(osRelease, QStringLiteral("NAME"));
    const QString version = osReleaseValue(osRelease, QStringLiteral("VERSION_ID"));
    // Trimming drops the joining space when either half is missing; with both missing nothing
    // remains and "Unknown" is returned.
    const QString joined = (name + QLatin1Char(' ') + version).trimmed();
    return joined.isEmpty() ? QStringLiteral("Unknown") : joined;
}

// RAM and CPU are left out when they can't be read. The other entries are present in every result,
// with a fallback text where nothing was found.
QList<QPair<QString, QString>> gather(const Sources& sources, const Environment& environment)
{
    QList<QPair<QString, QString>> facts;
    facts.append({QStringLiteral("OS"), QStringLiteral("Linux")});
    const QString ram = ramFromMeminfo(readSmallFile(under(sources, QStringLiteral("proc/meminfo"))));
    if (!ram.isEmpty())
        facts.append({QStringLiteral("RAM"), ram});
    const QString cpu = cpuFromCpuinfo(readSmallFile(under(sources, QStringLiteral("proc/cpuinfo"))));
    if (!cpu.isEmpty())
        facts.append({QStringLiteral("CPU"), cpu});
    facts.append({QStringLiteral("GPU"), gpuCaptions(sources)});
    QByteArray osRelease = readSmallFile(under(sources, QStringLiteral("etc/os-release")));
    if (osRelease.isEmpty())
        osRelease = readSmallFile(under(sources, QStringLiteral("usr/lib/os-release")));
    // The value under this key is the name of the Linux distribution.
    facts.append({QStringLiteral("Windows Version"), distributionFromOsRelease(osRelease)});
    facts.append(
        {QStringLiteral("OpenCL Available"), openClAvailable(sources) ? QStringLiteral("YES") : QStringLiteral("NO")});
    facts.append({QStringLiteral("Architecture"), QStringLiteral("64")});
    for (int i = 0; i < environment.screens.size(); ++i)
        facts.append(
            {QStringLiteral("Screen_%1").arg(i),
             QStringLiteral("%1x%2").arg(environment.screens[i].width()).arg(environment.screens[i].height())});
    facts.append({QStringLiteral("NumberOfCores"), QString::number(environment.cores)});
    facts.append({QStringLiteral("NumberOfScreens"), QString::number(environment.screens.size())});
    facts.append({QStringLiteral("Locale"), environment.locale});
    facts.append({QStringLiteral("SpecVersion"), QStringLiteral("1")});
    return facts;
}

bool isDue(const QDateTime& lastSent, int specVersion, const QDateTime& now)
{
    // A missing time or version makes the record due. The comparison is strict: sent on 15 January
    // at 10:00, it is due after 15 July at 10:00, not at that moment.
    return !lastSent.isValid() || specVersion <= 0 || lastSent.addMonths(6) < now;
}

bool recordIfDue(UsageReportSink& sink, const Sources& sources, const Environment& environment)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    const QDateTime now = QDateTime::currentDateTime();
    const QVariant last = settings.value(QStringLiteral("LastTimeMachineSpecsSent"));
    if (!isDue(last.isValid() ? last.toDateTime() : QDateTime(),
               settings.value(QStringLiteral("MachineSpecVersion"), 0).toInt(), now))
        return false;
    sink.writeReport();
    // Stored before gathering, so a failure on the way does not make the
    // record due again at once.
    settings.setValue(QStringLiteral("LastTimeMachineSpecsSent"), now);
    // Must stay above 0, since isDue() takes 0 or less as never recorded and would ask for the
    // facts on every call.
    settings.setValue(QStringLiteral("MachineSpecVersion"), 1);
    // Writes the stamp to permanent storage now, so that it outlasts a crash while the facts are
    // gathered.
    settings.sync();
    for (const auto& fact : gather(sources, environment))
        sink.recordEvent(QStringLiteral("PCSpecs"), fact.first, fact.second);
    sink.writeReport();
    return true;
}

} // namespace MachineSpecs
