#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

class QIODevice;

// Replaces a user's file only by a complete new one (a photograph, a look,
// a record of the setup): the new content goes to
// a temporary file in the target's folder, is synced to disk and then renamed
// over the target in one step. Until commit the target is untouched; a
// replacer destroyed without a successful commit removes its temporary file.
//
// Bytes go straight to the file descriptor, with no buffer in between, so a
// refused write (a full disk, a file-size limit) is known at the call that
// made it; any failed write fails the commit. The temporary file is named
// ".<target name>.lumetra-partial-XXXXXX" and locked (flock) while its
// writer lives: a write killed midway leaves it, and a later replacer of the
// same target removes such leftovers that no one holds (looked for on raw
// names; while a LeftoverSearchScope lives, each folder is read once).
//
// The folder is held open from the open to the commit or discard, and the
// temporary file is made, renamed and removed through it: a folder renamed
// or mounted over meanwhile gets the result, or loses the temporary file,
// and nothing is written or removed in whatever is at its old path then.
//
// Nothing is replaced that was not there when the replacer opened: a target
// that did not exist then is created by a rename that refuses to replace
// (a file that appears meanwhile is kept and the commit fails with "File
// exists"). A target that is a symbolic link, or a chain of them, replaces
// the file the chain ends at and the links stay; a link to nothing is
// refused. A file with no write permission is refused ("Permission
// denied"). A new file gets the permissions the umask gives; a replaced one
// keeps its own. A name that is not a regular file (a folder, a FIFO, a
// device) is refused ("not a regular file").
//
// A writer that read the file it now replaces (the external editor, a
// confirmed overwrite) names the file it read: the target is checked when
// the replacer opens and again just before the rename, and a name that
// leads elsewhere by then (renamed away, another file moved onto it, a link
// put in its place) or whose file was written in place meanwhile (another
// size or modification time) is kept and refused ("changed while it was
// edited").
// Told to replace a link itself (identifyLink), it renames the new file
// over that link, and only while the link is the one it was told of.
//
// For tests of the whole program: with LUMETRA_TEST_WRITER_PAUSE set to
// "open:<fifo>" or "commit:<fifo>", each replacer says on stderr "writer
// paused before <open|commit> of <name>" and waits until a line comes
// through the FIFO, so a test can change the folder at that moment.
class AtomicFileReplacer
{
public:
    // The file a name led to when it was read: links are followed, and
    // whether the name itself was a link is kept, so that no link is
    // followed that was not there then. Size and modification time tell a
    // file that another program rewrote in place (same inode) from the one
    // that was read.
    struct FileIdentity
    {
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool throughLink = false;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        // The link at the name itself (identifyLink): a replacer expecting
        // it puts a new file in the link's place and writes through nothing.
        bool isLink = false;
        // The same file, unchanged since it was read.
        bool sameAs(const FileIdentity& other) const
        {
            return known == other.known && device == other.device && inode == other.inode && size == other.size &&
                   modifiedNs == other.modifiedNs && isLink == other.isLink;
        }
    };
    static FileIdentity identify(const QString& path);
    // The link at `path` itself, not what it leads to; not known when the
    // name is no link.
    static FileIdentity identifyLink(const QString& path);

    // While one lives, the folders looked through for leftovers are
    // remembered (each held open, so that a folder made again in its place
    // is not taken for it), and a batch of many files in one folder reads
    // it once; when the last one ends they are all let go, so that a disk
    // saved to can be unmounted. A save or batch keeps one for its length.
    // Without one every open reads its folder and holds nothing after.
    class LeftoverSearchScope
    {
    public:
        LeftoverSearchScope();
        ~LeftoverSearchScope();
        LeftoverSearchScope(const LeftoverSearchScope&) = delete;
        LeftoverSearchScope& operator=(const LeftoverSearchScope&) = delete;
    };

    // Why the replacer refused, beyond the system's own errors.
    enum class Refusal { None, NotRegularFile, ChangedMeanwhile };

    explicit AtomicFileReplacer(const QString& targetPath);
    // `createOnly`: the target must not exist at all; a file or link at its
    // name, now or by the commit, is kept and the replacer fails with
    // "File exists". Links are then not followed.
    AtomicFileReplacer(const QString& targetPath, bool createOnly);
    ~AtomicFileReplacer();
    AtomicFileReplacer(const AtomicFileReplacer&) = delete;
    AtomicFileReplacer& operator=(const AtomicFileReplacer&) = delete;

    // Only replace the file that was read: set before open(); an identity
    // that is not known checks nothing.
    void setExpectedFile(const FileIdentity& identity) { m_expected = identity; }

    // Removes unheld leftovers of the target, then creates the temporary file.
    bool open();
    // The temporary file while open, unbuffered; libtiff reads and seeks it.
    QIODevice* device() const;
    // Writes at the device's position; false on a short or failed write.
    bool write(const char* data, qint64 size);
    // As write(), but says how many bytes went in before a failure, or -1
    // when none did (libtiff wants the count).
    qint64 writeReturningCount(const char* data, qint64 size);
    // Syncs and renames over the target, then closes; false after any failed
    // write.
    bool commit();
    // Drops the temporary file and leaves the target as it was.
    void discard();

    // Why open, write or commit failed.
    QFileDevice::FileError error() const { return m_error; }
    Refusal refusal() const { return m_refusal; }
    bool permissionDenied() const { return m_permissionDenied; }
    // The errno of the failing system call (0 when none failed).
    int systemError() const { return m_systemError; }
    // The system's reason, such as "No space left on device".
    QString errorString() const { return m_errorString; }
    QString temporaryPath() const { return m_temporary; }
    QString targetPath() const { return m_target; }

    // Replaces `targetPath` by a file holding `bytes`, whole or not at all;
    // on failure the target is as it was and `reason` (when given) holds the
    // system's reason.
    static bool writeWholeFile(const QString& targetPath, const QByteArray& bytes, QString* reason = nullptr);

    // Removes what a writer killed between its placeholder and its rename
    // left at `targetPath` where only a plain rename is left (an empty file
    // of our own that nobody holds locked), so that the name counts as free;
    // every open does this. Where the folder's file system has a rename that
    // refuses to replace or hard links, no writer makes placeholders, and
    // such a file is the user's. True when one was removed.
    static bool removeLeftoverPlaceholder(const QString& targetPath);

    // Makes a write past the process's file-size limit (ulimit -f) fail with
    // "File too large" instead of killing the process with SIGXFSZ: the
    // signal is ignored unless someone handles it already. Every open does
    // this; a program may call it at its start.
    static void ignoreFileSizeSignal();

    // For tests: the folder entries read so far while looking for
    // leftovers, by every replacer of the process.
    static qint64 folderEntriesReadForTesting();

    // The mark between the target's name (shortened where the whole would be
    // too long a name) and the unique letters of a temporary file's name.
    static QString temporaryMark();
    // Whether `fileName` (no folder) is a temporary file of a replacer of
    // the target named `targetFileName`: the uninstaller removes those that
    // an install stopped midway left beside the files it logged.
    static bool isTemporaryOf(const QString& fileName, const QString& targetFileName);

    // For tests: every replacer writes through this function (pwrite's
    // signature) in place of the system's; nullptr restores pwrite.
    using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size, off_t offset);
    static void setWriteFunctionForTesting(WriteFunction write);
    // For tests: a disk with room for this many bytes of every temporary
    // file. A write that would grow a file past it writes what fits and the
    // next one fails with ENOSPC, as a full disk does; rewrites below it pass.
    // Negative means no limit.
    static void setWriteLimitForTesting(qint64 bytes);
    // For tests: act as on a file system whose rename cannot refuse to
    // replace, so that the hard-link way is taken.
    static void setRenameWithoutNoReplaceForTesting(bool without);
    // For tests: act as on a file system that has no hard links either
    // (with the switch above), so that only a plain rename is left.
    static void setWithoutHardLinksForTesting(bool without);
    // For tests: act as on a file system that refuses to change a file's
    // mode (a FAT card through FUSE): fchmod fails with EPERM.
    static void setWithoutModeChangesForTesting(bool without);
    // For tests: called with each folder the leftover search reads, once
    // it holds the descriptor it lists the folder with and before it reads
    // it; nullptr for none.
    using FolderReadHook = void (*)(const QString& folder);
    static void setFolderReadHookForTesting(FolderReadHook hook);
    // For tests: called with the target where only a plain rename is left,
    // once the empty placeholder holds its name and before the rename;
    // nullptr for none.
    using PlaceholderHook = void (*)(const QString& target);
    static void setPlaceholderHookForTesting(PlaceholderHook hook);
    // For tests: the folders the leftover search holds open now.
    static int heldFoldersForTesting();

private:
    class Device;
    friend class Device;

    qint64 writeAt(const char* data, qint64 size, qint64 offset);
    void failWith(int systemError, QFileDevice::FileError error, const QString& reason = QString());
    bool moveIntoPlace();
    bool resolveTarget();
    bool stillTheFileThatWasRead();
    void refuse(Refusal refusal, int systemError);
    void removeLeftovers() const;
    bool removeLeftPlaceholder(const struct stat& existing);
    bool openFolder();
    bool openInFolder();
    void closeDescriptor();

    // The name as given, and the file it leads to (links followed).
    QString m_named;
    QString m_target;
    QString m_temporary;
    // The target's folder, held from the open on, and the raw names of the
    // target and the temporary file in it.
    int m_folder = -1;
    QByteArray m_name;
    QByteArray m_temporaryName;
    FileIdentity m_expected;
    Refusal m_refusal = Refusal::None;
    bool m_createOnly = false;
    // Whether the target existed when the replacer opened.
    bool m_replaces = false;
    int m_fd = -1;
    std::unique_ptr<Device> m_device;
    QFileDevice::FileError m_error = QFileDevice::NoError;
    bool m_permissionDenied = false;
    int m_systemError = 0;
    QString m_errorString;
};
