#pragma once

// Runs a test again, alone, in a child process whose memory is bounded, so
// that a value that makes the code take memory without end (a lost clamp)
// fails the test at the bound instead of filling the machine until the
// kernel ends something. The outer run reports what the inner one found.
//
//     TEST(Stage, HostileValues)
//     {
//         LUMETRA_WITHIN_MEMORY(1024);
//         ...
//     }
//
// The bound is one of address space (prlimit --as), which an allocation past
// it meets at once as a failure. The sanitizers reserve terabytes of
// address space for their shadow memory, and no such limit lets them
// start: their builds bound the resident memory instead, which their
// runtime watches (hard_rss_limit_mb).

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <iostream>

#include <unistd.h>

namespace memorybound {

inline const char* innerRunMark()
{
    return "LUMETRA_MEMORY_BOUND_INNER_RUN";
}

struct BoundedRun
{
    bool inner = false;
    bool passed = false;
    QString output;
};

// The command that starts `program` under the bound. A plain build bounds
// the address space (prlimit); the C library reserves 64 MB of it for each
// thread's heap, which two heaps keep small. A sanitizer build tells its
// runtime the bound.
inline QStringList boundedCommand(QProcessEnvironment& environment, long megabytes, const QString& program)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#if defined(__SANITIZE_ADDRESS__)
    const QString variable = "ASAN_OPTIONS";
#else
    const QString variable = "TSAN_OPTIONS";
#endif
    const QString options = environment.value(variable);
    environment.insert(variable, (options.isEmpty() ? QString() : options + ':') +
                                     QString("hard_rss_limit_mb=%1").arg(megabytes));
    return {program};
#else
    environment.insert("MALLOC_ARENA_MAX", "2");
    return {"prlimit", QString("--as=%1").arg(qint64(megabytes) * 1024 * 1024), "--", program};
#endif
}

inline QString selfExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
}

// Runs the current test again under the bound, unless this process is that
// run already.
inline BoundedRun runWithinMemory(long megabytes)
{
    BoundedRun run;
    if (qEnvironmentVariableIsSet(innerRunMark())) {
        run.inner = true;
        return run;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromUtf8(info->test_suite_name()) + '.' + QString::fromUtf8(info->name());
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(innerRunMark(), "1");
    QStringList command = boundedCommand(environment, megabytes, selfExecutable());
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(command.takeFirst(), command + QStringList{"--gtest_filter=" + filter});
    const bool finished = inner.waitForFinished(-1);
    run.output = QString::fromLocal8Bit(inner.readAll());
    std::cout << "---- " << filter.toStdString() << " within " << megabytes << " MB ----\n"
              << run.output.toStdString() << "---- end of the bounded run ----" << std::endl;
    run.passed = finished && inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0 &&
                 run.output.contains("[  PASSED  ] 1 test");
    return run;
}

} // namespace memorybound

#define LUMETRA_WITHIN_MEMORY(megabytes)                                                                               \
    do {                                                                                                               \
        const ::memorybound::BoundedRun lumetraBounded_ = ::memorybound::runWithinMemory(megabytes);                   \
        if (!lumetraBounded_.inner) {                                                                                  \
            EXPECT_TRUE(lumetraBounded_.passed)                                                                        \
                << "the test failed or went beyond " << (megabytes) << " MB (see the bounded run's output above)";     \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
