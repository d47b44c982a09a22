#pragma once

// A small real file system for tests of full and read-only disks: a tmpfs
// of a given size, where the kernel itself refuses the bytes, below any
// buffer of ours or of Qt's.
//
// Mounting needs the right to mount, which root in an ordinary container
// and every other user lack. A test that needs a small disk therefore starts
// with LUMETRA_WITH_MOUNT_RIGHTS(): the test then runs again, alone, in a
// private mount namespace of its own (with a user namespace where the plain
// one is refused), where the mount is allowed and vanishes with the process;
// the outer run reports what the inner one found. Only where the system
// refuses both namespaces is the test skipped, with the system's reason.
//
//     TEST(FullDisk, Something)
//     {
//         LUMETRA_WITH_MOUNT_RIGHTS();
//         SmallDisk disk(folder, 1024 * 1024);
//         ASSERT_TRUE(disk.mounted()) << disk.reason.toStdString();
//         ...
//     }

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace smalldisk {

// Set in the environment of the inner run.
inline const char* innerRunMark()
{
    return "LUMETRA_SMALL_DISK_INNER_RUN";
}

struct NamespaceRun
{
    enum State {
        RunHere,   // this process may mount: go on with the test
        RanInside, // the test ran in a namespace; its outcome is below
        Refused    // no namespace could be had: skip, saying `reason`
    };
    State state = RunHere;
    bool passed = false;
    bool skipped = false;
    QString reason;
    QString output;
};

inline QString selfExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
}

// Whether `options` to unshare(1) give a process that may mount a tmpfs;
// otherwise `reason` holds what the system said.
inline bool namespaceAllowsMount(const QStringList& options, QString& reason)
{
    QTemporaryDir probe;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("unshare", options + QStringList{"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", probe.path()});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        reason = process.error() == QProcess::FailedToStart ? QStringLiteral("unshare cannot be started")
                                                            : QStringLiteral("unshare did not finish");
        return false;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    reason = QString::fromLocal8Bit(process.readAll()).trimmed();
    return false;
}

// Runs the current test again in a mount namespace, unless this process is
// that run already.
inline NamespaceRun runWithMountRights()
{
    NamespaceRun run;
    if (qEnvironmentVariableIsSet(innerRunMark()))
        return run;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromUtf8(info->test_suite_name()) + '.' + QString::fromUtf8(info->name());
    // Root with the right to mount keeps its own identity; everyone else is
    // root only inside a user namespace of its own.
    QList<QStringList> choices;
    if (::geteuid() == 0)
        choices.append({"--mount", "--propagation", "private"});
    choices.append({"--user", "--map-root-user", "--mount", "--propagation", "private"});
    QStringList chosen;
    QStringList refusals;
    for (const QStringList& options : choices) {
        QString why;
        if (namespaceAllowsMount(options, why)) {
            chosen = options;
            break;
        }
        refusals.append("unshare " + options.join(' ') + ": " + why);
    }
    if (chosen.isEmpty()) {
        run.state = NamespaceRun::Refused;
        run.reason = "the system lets this test mount no small file system (" + refusals.join("; ") + ")";
        return run;
    }
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(innerRunMark(), "1");
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start("unshare", chosen + QStringList{selfExecutable(), "--gtest_filter=" + filter});
    const bool finished = inner.waitForFinished(-1);
    run.state = NamespaceRun::RanInside;
    run.output = QString::fromLocal8Bit(inner.readAll());
    std::cout << "---- " << filter.toStdString() << " in a namespace of its own (unshare "
              << chosen.join(' ').toStdString() << ") ----\n"
              << run.output.toStdString() << "---- end of the inner run ----" << std::endl;
    // A skipped test counts as neither passed nor failed ("PASSED 0 tests");
    // its reason stands between "Skipped" and the SKIPPED line.
    const bool exited = finished && inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0;
    run.skipped = exited && run.output.contains("[  SKIPPED ] 1 test");
    run.passed = exited && (run.output.contains("[  PASSED  ] 1 test") || run.skipped);
    const int said = run.output.indexOf(": Skipped\n");
    if (run.skipped && said >= 0) {
        const int from = said + int(qstrlen(": Skipped\n"));
        run.reason = run.output.mid(from, run.output.indexOf("\n[  SKIPPED ]", from) - from).trimmed();
    }
    return run;
}

} // namespace smalldisk

// Makes the rest of the test run where it may mount (see above).
#define LUMETRA_WITH_MOUNT_RIGHTS()                                                                                    \
    do {                                                                                                               \
        const ::smalldisk::NamespaceRun lumetraRun_ = ::smalldisk::runWithMountRights();                               \
        if (lumetraRun_.state == ::smalldisk::NamespaceRun::Refused)                                                   \
            GTEST_SKIP() << lumetraRun_.reason.toStdString();                                                          \
        if (lumetraRun_.state == ::smalldisk::NamespaceRun::RanInside) {                                               \
            if (lumetraRun_.skipped)                                                                                   \
                GTEST_SKIP() << "skipped in its namespace: " << lumetraRun_.reason.toStdString();                      \
            EXPECT_TRUE(lumetraRun_.passed) << "the test failed in its namespace (see its output above)";              \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// A tmpfs of `bytes` mounted on `folder` for the object's life; `path` is
// empty and `reason` says why when the mount is refused.
struct SmallDisk
{
    QString path;
    QString reason;

    SmallDisk(const QString& folder, qint64 bytes)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            path = folder;
        else
            reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (!path.isEmpty())
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return !path.isEmpty(); }

    // Makes the file system read-only, as a disk mounted so is.
    bool remountReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    qint64 freeBytes() const
    {
        struct statvfs s;
        return ::statvfs(QFile::encodeName(path).constData(), &s) == 0 ? qint64(s.f_bavail) * qint64(s.f_frsize) : -1;
    }

    // Fills the disk with the file `filler` (on the disk) until only `room`
    // bytes are free.
    bool leaveRoom(const QString& filler, qint64 room) const
    {
        const qint64 take = freeBytes() - room;
        if (take < 0)
            return false;
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool ok = take == 0 || ::posix_fallocate(fd, 0, off_t(take)) == 0;
        ::close(fd);
        return ok;
    }
};
