/*
 * Feeds known text and files to the machine facts code and compares the results as strings. The
 * parsers get file contents directly, while gather gets a temporary folder as its root, laid out
 * like /proc, /sys, /usr and /etc, with screens, cores and locale passed in beside it. The last
 * test runs the whole path: recordIfDue reads the stored version and time, sends the facts to a
 * sink that logs its calls, and stores the new state, on which its second call depends.
 */
#include "app/shell/MachineSpecs.h"
#include "library/exchange/Exporter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Must return void, as ASSERT_TRUE returns from the function it stands in: a failed open ends this
// helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Keeps events and reports in one list, so a test can check their order against each other as well
// as their text.
struct RecordingSink : UsageReportSink
{
    void recordEvent(const QString& category, const QString& key, const QString& value) override
    {
        log.append(category + "/" + key + "=" + value);
    }
    void writeReport() override { log.append(QStringLiteral("<report>")); }
    QStringList log;
};

TEST(MachineSpecsTest, MemoryReadsAsTheNextWholeGibibyte)
{
    // The result is the whole gibibytes plus one: 16303244 kB / 1048576 is 15.5, giving 16, while
    // 16777216 kB is 16 exactly and gives 17. A total that is missing or no number gives an empty
    // string.
    const struct
    {
        const char* meminfo;
        const char* ram;
    } cases[] = {
        // 16 GiB installed shows some 400 MiB less: still 16.
        {"MemTotal:       16303244 kB\nMemFree: 1 kB\n", "16"},
        {"MemFree:  10 kB\nMemTotal:        8041000 kB\n", "8"},
        // Exactly a whole number of gibibytes visible: one more.
        {"MemTotal:       16777216 kB\n", "17"},
        {"MemTotal:          1024 kB\n", "1"},
        {"MemTotal: lots kB\n", ""},
        {"MemFree: 100 kB\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MachineSpecs::ramFromMeminfo(c.meminfo), QLatin1String(c.ram)) << c.meminfo;
}

TEST(MachineSpecsTest, ProcessorAndDistributionNames)
{
    // With one entry for each processor, the first model name wins.
    EXPECT_EQ(MachineSpecs::cpuFromCpuinfo("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) "
                                           "i7-8700 CPU @ 3.20GHz\nprocessor\t: 1\nmodel name\t: other\n"),
              "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(MachineSpecs::cpuFromCpuinfo("processor : 0\nflags : fpu\n"), "");
    // PRETTY_NAME wins though NAME stands before it, and its quotes are dropped.
    EXPECT_EQ(MachineSpecs::distributionFromOsRelease("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                                                      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME the name is put together from NAME and VERSION_ID.
    EXPECT_EQ(MachineSpecs::distributionFromOsRelease("NAME=Fedora\nVERSION_ID=39\n"), "Fedora 39");
    EXPECT_EQ(MachineSpecs::distributionFromOsRelease(""), "Unknown");
}

// A machine as files: two cards (one named by the PCI list, one only by
// its driver), a connector entry, an OpenCL driver and a distribution.
TEST(MachineSpecsTest, RecordListsTheFactsInOrder)
{
    QTemporaryDir root;
    const QString r = root.path();
    writeFile(r + "/proc/meminfo", "MemTotal:       16303244 kB\n");
    writeFile(r + "/proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU 3000\n");
    writeFile(r + "/sys/class/drm/card0/device/vendor", "0x10de\n");
    writeFile(r + "/sys/class/drm/card0/device/device", "0x1b80\n");
    // A connector has no device folder and must not add a third card to the GPU fact.
    writeFile(r + "/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    writeFile(r + "/sys/class/drm/card1/device/vendor", "0xabcd\n");
    writeFile(r + "/sys/class/drm/card1/device/device", "0x0001\n");
    // The PCI list below has no vendor abcd, so this card is named by its driver and its two ids.
    writeFile(r + "/sys/class/drm/card1/device/uevent", "DRIVER=simpledrm\nPCI_ID=ABCD:0001\n");
    // The lookup has to pass 1b06 and stop at 1b80 under 10de; the line with two tabs is a
    // subsystem, not a device.
    writeFile(r + "/usr/share/misc/pci.ids", "# list\n10de  NVIDIA Corporation\n\t1b06  GP102\n\t1b80  GP104 "
                                             "[GeForce GTX 1080]\n\t\t1043 8591  subsystem\n10df  Other\n");
    writeFile(r + "/etc/OpenCL/vendors/nvidia.icd", "libnvidia-opencl.so.1\n");
    writeFile(r + "/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");

    MachineSpecs::Sources sources;
    sources.root = r;
    MachineSpecs::Environment environment;
    environment.screens = {QSize(1920, 1080), QSize(1280, 1024)};
    environment.cores = 8;
    environment.locale = QStringLiteral("en-us");
    QStringList facts;
    for (const auto& fact : MachineSpecs::gather(sources, environment))
        facts.append(fact.first + "=" + fact.second);
    // Both cards share one GPU fact, joined with nothing between them. Screens are numbered from 0
    // in the order given.
    EXPECT_EQ(facts, QStringList({"OS=Linux", "RAM=16", "CPU=Test CPU 3000",
                                  "GPU=NVIDIA Corporation GP104 [GeForce GTX 1080]simpledrm abcd:0001",
                                  "Windows Version=Debian GNU/Linux 12 (bookworm)", "OpenCL Available=YES",
                                  "Architecture=64", "Screen_0=1920x1080", "Screen_1=1280x1024", "NumberOfCores=8",
                                  "NumberOfScreens=2", "Locale=en-us", "SpecVersion=1"}));
}

TEST(MachineSpecsTest, UnreadableFactsAreLeftOutWithoutBlocking)
{
    QTemporaryDir root;
    // A FIFO in place of meminfo would block a plain read for ever.
    QDir().mkpath(root.path() + "/proc");
    // Without the FIFO, meminfo would merely be missing and the test would prove nothing about
    // blocking, so a failure here ends it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.path() + "/proc/meminfo").constData(), 0600), 0);
    MachineSpecs::Sources sources;
    sources.root = root.path();
    QStringList facts;
    for (const auto& fact : MachineSpecs::gather(sources, {}))
        facts.append(fact.first + "=" + fact.second);
    // RAM and CPU drop out entirely, while GPU and distribution keep their entries with a fallback
    // word. The default environment counts one core and no screens, so no Screen_ entry appears.
    EXPECT_EQ(facts,
              QStringList({"OS=Linux", "GPU=UnableToCapture", "Windows Version=Unknown", "OpenCL Available=NO",
                           "Architecture=64", "NumberOfCores=1", "NumberOfScreens=0", "Locale=", "SpecVersion=1"}));
}

TEST(MachineSpecsTest, RecordIsDueEverySixMonths)
{
    const QDateTime now(QDate(2026, 7, 15), QTime(12, 0, 0));
    // No valid time of a last record makes one due, even with the version current.
    EXPECT_TRUE(MachineSpecs::isDue(QDateTime(), 1, now));
    EXPECT_TRUE(MachineSpecs::isDue(now.addDays(-1), 0, now)) << "an older record version is made again";
    EXPECT_FALSE(MachineSpecs::isDue(now.addMonths(-6), 1, now)) << "exactly six months: not yet";
    // The limit is 15 January 2026 at 12:00:00; a record made at 11:59:59 that day is due.
    EXPECT_TRUE(MachineSpecs::isDue(now.addMonths(-6).addSecs(-1), 1, now));
    EXPECT_FALSE(MachineSpecs::isDue(now.addMonths(-2), 1, now));
}

TEST(MachineSpecsTest, ARecordIsAReportOfItsOwnAndStoredBeforeGathering)
{
    QTemporaryDir home;
    // Has to come before the first QSettings here, since the path does not change for objects that
    // exist already.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QSettings().clear();
    MachineSpecs::Sources sources;
    sources.root = home.path() + "/empty";
    RecordingSink sink;
    ASSERT_TRUE(MachineSpecs::recordIfDue(sink, sources, {}));
    // The report ahead of the first fact keeps events recorded earlier out of this record; the one
    // at the end closes it.
    EXPECT_EQ(sink.log.first(), "<report>");
    EXPECT_EQ(sink.log.value(1), "PCSpecs/OS=Linux");
    EXPECT_EQ(sink.log.last(), "<report>");
    QSettings settings;
    EXPECT_EQ(settings.value("FilterDialog/MachineSpecVersion").toInt(), 1);
    EXPECT_TRUE(settings.value("FilterDialog/LastTimeMachineSpecsSent").toDateTime().isValid());
    sink.log.clear();
    // The first call stored version 1 and the time, so nothing is due moments later and the sink
    // must stay untouched.
    EXPECT_FALSE(MachineSpecs::recordIfDue(sink, sources, {}));
    EXPECT_TRUE(sink.log.isEmpty());
}

} // namespace
