#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

// Runs an outside tool (ImageMagick, exiftool, a shell) to its end; its
// merged output, or a line saying it did not run.
inline QString runTool(const QString& tool, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("%1 did not run").arg(tool);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// The environment of a program run in a fresh home: its preferences and
// user data live there, never in the machine's own.
inline QProcessEnvironment homeEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    return env;
}

// Starts the program, or `wrapper` (a sandbox, a measuring tool) with the
// program and its arguments after the wrapper's own words.
inline void startProgram(QProcess& process, const QStringList& arguments, const QStringList& wrapper = QStringList())
{
    if (wrapper.isEmpty())
        process.start(LUMETRA_PROGRAM, arguments);
    else
        process.start(wrapper.first(), wrapper.mid(1) + QStringList{LUMETRA_PROGRAM} + arguments);
    process.waitForStarted();
}

// Runs the real program as a subprocess with a fresh home folder and no
// display, so preferences and user data of the machine are never touched.
struct ProgramRun
{
    int exitCode = -1;
    QString errors;
    // The program's peak resident memory, for runs through measured().
    long peakKilobytes = -1;
    // The run did not end within its bound and was killed.
    bool timedOut = false;

    // The same run under GNU time, which reports the peak memory. The
    // allocator keeps at most two pools, whatever the threads: with one
    // pool per thread that has held an image, the freed blocks each pool
    // keeps grow with the threads a run has used, not with its images.
    static ProgramRun measured(const QTemporaryDir& home, const QStringList& arguments)
    {
        const QString report = home.filePath("time-report");
        ProgramRun result = run(home, QStringList{"-f", "%M", "-o", report, LUMETRA_PROGRAM} + arguments, true,
                                QStringLiteral("time"), {"MALLOC_ARENA_MAX=2"});
        QFile file(report);
        if (file.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const long kilobytes = QString::fromLocal8Bit(file.readAll()).trimmed().split('\n').last().toLong(&ok);
            if (ok)
                result.peakKilobytes = kilobytes;
        }
        return result;
    }

    static ProgramRun run(const QTemporaryDir& home, const QStringList& arguments, bool clearPlatform = true,
                          const QString& program = QString(LUMETRA_PROGRAM),
                          const QStringList& environment = QStringList(), int timeoutMs = 300000)
    {
        QProcess process;
        QProcessEnvironment env = homeEnvironment(home.path());
        env.remove("DISPLAY");
        if (clearPlatform)
            env.remove("QT_QPA_PLATFORM");
        for (const QString& setting : environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        ProgramRun result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            result.timedOut = true;
            result.errors = QString::fromLocal8Bit(process.readAllStandardError());
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.errors = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
};

// The program run with `folder` taking no new file: read-only permissions,
// or for root (whom permissions do not stop) a read-only mount of the folder
// seen only by the program.
inline ProgramRun lockedFolderRun(const QTemporaryDir& home, const QString& folder, const QStringList& arguments,
                                  int timeoutMs = 300000)
{
    if (::geteuid() != 0) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        ProgramRun result = ProgramRun::run(home, arguments, true, QString(LUMETRA_PROGRAM), {}, timeoutMs);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return result;
    }
    return ProgramRun::run(
        home,
        QStringList{"--mount", "sh", "-c",
                    "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" && exec \"$@\"", folder,
                    LUMETRA_PROGRAM} +
            arguments,
        true, QStringLiteral("unshare"), {}, timeoutMs);
}

// A small valid setting document: a black-and-white look with one value.
inline QString writeLook(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<setting set=\"Lumetra 6\" filter=\"Lumetra\" vxxml_version=\"1\">\n"
               "    <languages>\n"
               "        <lang locale=\"en_us\" name=\"Test Look\" category=\"Tests\" desc=\"\"/>\n"
               "    </languages>\n"
               "    <parameters>\n"
               "        <!--Filter Mode-->\n"
               "        <param keyid=\"1181306191\">1815372407</param>\n"
               "    </parameters>\n"
               "</setting>\n");
    return path;
}
