// What the program learns of its host: the standalone adapter's answers and
// host kind, and the host strings of both adapters, from what Linux shows
// of the processes involved.

#include "ipc/host/HostProgram.h"
#include "ipc/host/RemoteHostAdapter.h"
#include "ipc/host/StandaloneHostAdapter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The version resource of a Windows executable as its resource section holds
// it: record header, the UTF-16 key, padding, then the fixed record.
QByteArray versionRecord(int major, int minor)
{
    QByteArray r;
    auto put16 = [&](std::uint16_t v) { r.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&](std::uint32_t v) { r.append(reinterpret_cast<const char*>(&v), 4); };
    put16(92); // length
    put16(52); // value length
    put16(0);  // binary
    for (const char c : QByteArray("VS_VERSION_INFO"))
        put16(std::uint16_t(c));
    put16(0); // terminator
    put16(0); // padding to four bytes
    put32(0xfeef04bdu);
    put32(0x00010000u);
    put32((std::uint32_t(major) << 16) | std::uint32_t(minor)); // file version, high
    put32(0x00030004u);                                         // file version, low
    put32(0x00630001u);                                         // product version: other numbers
    put32(0);
    return r;
}

// A stand-in executable: `lead` bytes of code before the resource, or none.
QString writeExecutable(const QString& path, int lead, int major, int minor, bool withVersion = true)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QByteArray("MZ") + QByteArray(lead, '\x90'));
    // A key without a fixed record after it must not be taken for one.
    f.write(QByteArray("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30) + QByteArray(40, '\0'));
    if (withVersion)
        f.write(versionRecord(major, minor));
    f.write(QByteArray(512, '\0'));
    return path;
}

} // namespace

TEST(StandaloneHost, KindFollowsTheParentProgram)
{
    const QString prefix = QStringLiteral("/home/ann/.wine/drive_c");
    struct Case
    {
        QString parent;
        QByteArray flag;
        int kind;
    };
    const Case cases[] = {
        {"/usr/bin/bash", "", 1},
        {"/usr/bin/nautilus", "", 1}, // native programs: never by where they live
        {"", "", 1},                  // a parent that cannot be seen
        {"/usr/bin/bash", "1", 2},    // the starter says so
        {"/usr/bin/bash", "0", 1},
        {prefix + "/Adobe/lightroom.exe", "", 2},
        {prefix + "/Tools/Lightroom.exe", "", 1}, // the name test is case-sensitive
        {prefix + "/Program Files/Viewer/viewer.exe", "", 2},
        {prefix + "/program files (x86)/Viewer/viewer.exe", "", 2}, // the folder test is not
        {prefix + "/windows/explorer.exe", "", 1},
        {prefix + "/Program Files/Microsoft Visual Studio/devenv.exe", "", 1}, // a debugger wins
        {prefix + "/Program Files/Microsoft Visual Studio/msvsmon.exe", "", 1},
        {"/opt/Program Files/viewer", "", 1}, // not a Windows program's folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandaloneHostAdapter::detectHostKind(c.parent, c.flag), c.kind) << c.parent.toStdString();
}

TEST(StandaloneHost, ConstantAnswersForEitherKind)
{
    const char* previous = std::getenv("LUMETRA_EXTERNAL_EDITOR");
    const std::string restore = previous ? previous : "";
    for (const char* flag : {"0", "1"}) {
        ::setenv("LUMETRA_EXTERNAL_EDITOR", flag, 1);
        StandaloneHostAdapter adapter;
        const bool external = std::strcmp(flag, "1") == 0;
        EXPECT_EQ(adapter.hostKind(), external ? 2 : 1);
        EXPECT_EQ(adapter.isStandalone(), !external);

        std::int32_t model = 5;
        std::uint16_t colour[4] = {1, 2, 3, 4321};
        adapter.getForegroundColor(model, colour);
        EXPECT_EQ(model, 0);
        EXPECT_EQ(std::vector<std::uint16_t>(colour, colour + 4), (std::vector<std::uint16_t>{170, 170, 170, 4321}));
        model = 5;
        adapter.getBackgroundColor(model, colour);
        EXPECT_EQ(model, 0);
        EXPECT_EQ(std::vector<std::uint16_t>(colour, colour + 4), (std::vector<std::uint16_t>{85, 85, 85, 4321}));

        EXPECT_FALSE(adapter.canOutputToNewLayer());
        EXPECT_TRUE(adapter.isWholeImageSelected());
        EXPECT_TRUE(adapter.isSessionActive());
        EXPECT_FALSE(adapter.hasSelection());
        EXPECT_EQ(adapter.bytesPerSample(), 0);
        // Started by the test runner, a native program without a version:
        // no host string.
        EXPECT_EQ(adapter.hostVersionString(), QString());
    }
    if (previous)
        ::setenv("LUMETRA_EXTERNAL_EDITOR", restore.c_str(), 1);
    else
        ::unsetenv("LUMETRA_EXTERNAL_EDITOR");
}

TEST(StandaloneHost, HostStringsNameTheProgramAndItsVersion)
{
    auto program = [](const QString& path, int major, int minor) {
        HostProgram p;
        p.path = path;
        p.major = major;
        p.minor = minor;
        return p;
    };
    const QString c = QStringLiteral("/home/ann/.wine/drive_c");
    struct Case
    {
        HostProgram parent;
        QString standalone; // the standalone adapter's host string (empty without a version)
        QString remote;     // the same program as the plug-in's host ("VersionError" without a version)
    };
    const Case cases[] = {
        {HostProgram(), "", "VersionError"},
        {program("/usr/bin/bash", -1, -1), "", "VersionError"},
        {program(c + "/windows/explorer.exe", 6, 1), "explorer 6.1", "explorer 6.1"},
        {program(c + "/Program Files/Adobe/Lightroom Classic/Lightroom.exe", 13, 2), "LR 13.2", "Lightroom 13.2"},
        {program(c + "/Program Files/Adobe/Photoshop 2024/Photoshop.exe", 25, 1), "Photoshop 25.1", "PS 25.1"},
        {program(c + "/Program Files/Adobe/Elements/PhotoshopElementsEditor.exe", 2024, 0),
         "PhotoshopElementsEditor 2024.0", "PSE 2024.0"},
        {program(c + "/Program Files/Adobe/Photoshop 2024/Photoshop.exe", -1, -1), "", "VersionError"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(StandaloneHostAdapter::hostString(k.parent), k.standalone) << k.parent.path.toStdString();
        EXPECT_EQ(RemoteHostAdapter::describeHost(k.parent), k.remote) << k.parent.path.toStdString();
    }
}

TEST(HostProgram, VersionRecordOfAWindowsExecutable)
{
    QTemporaryDir dir;
    int major = -1, minor = -1;
    EXPECT_TRUE(readWindowsFileVersion(writeExecutable(dir.filePath("a.exe"), 300, 25, 1), major, minor));
    EXPECT_EQ(std::make_pair(major, minor), std::make_pair(25, 1));
    // A record across the reader's 1 MiB steps is found all the same.
    for (int lead : {(1 << 20) - 120, (1 << 20) - 40, (1 << 20) + 7}) {
        major = minor = -1;
        EXPECT_TRUE(readWindowsFileVersion(writeExecutable(dir.filePath("b.exe"), lead, 13, 2), major, minor)) << lead;
        EXPECT_EQ(std::make_pair(major, minor), std::make_pair(13, 2)) << lead;
    }
    EXPECT_FALSE(readWindowsFileVersion(writeExecutable(dir.filePath("c.exe"), 300, 0, 0, false), major, minor));
    EXPECT_FALSE(readWindowsFileVersion(dir.filePath("missing.exe"), major, minor));
}

// A Windows program under Wine runs the loader; the executable it maps is
// the program. This process maps one to play that part.
TEST(HostProgram, TheMappedWindowsExecutableIsTheProgram)
{
    const HostProgram native = hostProgramOf(::getpid());
    EXPECT_TRUE(native.path.endsWith(QLatin1String("/ipc_host_tests"))) << native.path.toStdString();
    EXPECT_FALSE(native.hasVersion());
    EXPECT_FALSE(hostProgramOf(0).known());

    QTemporaryDir dir;
    const QString exe = writeExecutable(dir.filePath("Photoshop.exe"), 4000, 25, 1);
    const int fd = ::open(exe.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const HostProgram wine = hostProgramOf(::getpid());
    EXPECT_EQ(wine.path, exe);
    EXPECT_EQ(RemoteHostAdapter::describeHost(wine), "PS 25.1");
    ::munmap(mapped, 4096);
}
