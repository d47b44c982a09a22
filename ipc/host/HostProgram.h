#pragma once

#include <QString>

#include <sys/types.h>

// What Linux shows of the program another process runs: its executable and,
// for a Windows program run through Wine (the only kind that carries a
// version resource), the file version. A native program has no version.
struct HostProgram
{
    QString path; // empty when the process cannot be seen
    int major = -1;
    int minor = -1;

    bool known() const { return !path.isEmpty(); }
    bool hasVersion() const { return major >= 0 && minor >= 0; }
    // "name major.minor", or the name alone without a version.
    QString describe(const QString& name) const;
};

// The program of process `pid`. Under Wine the kernel's executable is the
// loader, so the Windows executable is the first ".exe" the process maps.
HostProgram hostProgramOf(pid_t pid);

// The major and minor file version of a Windows executable's fixed version
// record; false when the file has none.
bool readWindowsFileVersion(const QString& path, int& major, int& minor);
