#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class AtomicFileReplacer;

// Small operating-system services the install and uninstall steps share.
namespace SystemUtilities {

// Whether a process runs whose executable (or first argument) has exactly
// the file name of pathOrName.
bool IsProcessRunning(const QString& pathOrName);
// "<strerror text> (Error # <code> = 0x<hex>)"; the short form when the
// system knows no text for the code.
QString SystemErrorText(int code);
// Removes trailing white space, then trailing NULs, then leading white space.
QString TrimWhitespace(const QString& text);
// Lines of an install log, carriage returns dropped, lines of 0 or 1 byte skipped.
QList<QByteArray> ReadLogLines(const QString& path);
// Replaces path by a complete new file (temporary file, every write
// checked, sync, rename); on failure path keeps its old content.
// mode (when not -1) is given to the new file, whatever the umask: a file
// every user reads is written with SharedFileMode.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr, int mode = -1);
constexpr int SharedFileMode = 0644;
// "Cannot write <path>: <reason>" for a replacer that failed, the system's
// reason in the setup's language.
QString CannotWriteText(const QString& path, const AtomicFileReplacer& replacer);

struct ToolResult
{
    int exitCode = -1; // -1: could not be started or was killed
    bool started = false;
    QByteArray output;
};
// Runs a program with arguments directly (no shell), waiting at most timeout.
ToolResult RunTool(const QString& program, const QStringList& arguments,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Starts the desktop user's URL opener on the address, dropping raised
// rights first (under sudo as SUDO_UID/SUDO_GID). Refuses to start a
// browser as root. Returns whether a process was started.
bool OpenUrlAsDesktopUser(const QString& url, QString* error = nullptr);

// Whether a window can be shown and seen: the platform Qt would take (from
// the command line's -platform, QT_QPA_PLATFORM or the session) reaches its
// display. The X display is opened and closed again, the Wayland socket
// connected to; offscreen and minimal are nobody's screen. Qt aborts the
// process when no platform reaches a display, so the setup programs ask
// before they make a QApplication. arguments: the program's, with argv[0].
bool HasDisplay(const QStringList& arguments = {});
// The arguments without the toolkit's own options (-platform NAME, -display
// NAME, -style NAME, -reverse, ...), which a QApplication takes out of its
// arguments and a QCoreApplication leaves in: the programs' own arguments
// either way.
QStringList WithoutToolkitOptions(const QStringList& arguments);

// Deletes a file after clearing its read-only mode, then waits (bounded) until
// it is gone. Returns 0 or errno.
int DeleteFileBounded(const QString& path, std::chrono::milliseconds limit = std::chrono::seconds(5));
// Clears the read-only state (adds owner write). 0 or errno.
int ClearReadOnly(const QString& path);

// From now on SIGINT, SIGTERM and SIGHUP do not end the process at once:
// they are noted, and the install stops at its next entry, so that no
// file is left half-written and its logs stay whole.
void StopOnSignals();
// The stop signal received since StopOnSignals, or 0.
int StopSignal();
// Gives the three signals their default action back; one received in
// the meantime then ends the process as it would have, now that the run
// has stopped cleanly.
void ResumeSignals();

} // namespace SystemUtilities

// The program's folders, which every user of the machine enters.
// Makes one folder (its parent exists) or all missing ones of a path,
// mode 0755 whatever the umask; 0 when there, or errno. `made` hears of
// each folder made, parents first.
int MakeProgramFolder(const QString& folder);
int MakeProgramFolders(const QString& folder, const std::function<void(const QString&)>& made = {});
// The same with the modes the umask gives (mode -1) or with mode.
int MakeFolders(const QString& folder, int mode, const std::function<void(const QString&)>& made = {});
