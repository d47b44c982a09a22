#include "base/qt/AtomicFileReplacer.h"

#include "base/qt/DescriptorBudget.h"
#include "base/qt/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<AtomicFileReplacer::WriteFunction> g_writeFunction{nullptr};
std::atomic<qint64> g_writeLimit{-1};
std::atomic<bool> g_noRenameNoReplace{false};
std::atomic<bool> g_noHardLinks{false};
std::atomic<bool> g_noModeChanges{false};
std::atomic<AtomicFileReplacer::FolderReadHook> g_folderReadHook{nullptr};
std::atomic<AtomicFileReplacer::PlaceholderHook> g_placeholderHook{nullptr};

const char kMark[] = ".lumetra-partial-";
const int kUniqueLetters = 6;
// The mode of the empty file that holds a new name where only a plain
// rename is left.
const mode_t kPlaceholderMode = 0200;

int changeMode(int fd, mode_t mode)
{
    if (g_noModeChanges.load()) {
        errno = EPERM;
        return -1;
    }
    return ::fchmod(fd, mode);
}

ssize_t systemWrite(int fd, const void* data, size_t size, off_t offset)
{
    if (AtomicFileReplacer::WriteFunction write = g_writeFunction.load())
        return write(fd, data, size, offset);
    return ::pwrite(fd, data, size, offset);
}

// The test disk: growth past the limit is refused as the system refuses it,
// first a short write, then ENOSPC.
ssize_t limitedWrite(int fd, const void* data, size_t size, off_t offset)
{
    const qint64 limit = g_writeLimit.load();
    if (limit >= 0) {
        const qint64 room = std::max<qint64>(0, limit - qint64(offset));
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        size = size_t(std::min<qint64>(qint64(size), room));
    }
    return systemWrite(fd, data, size, offset);
}

// ".<name>.lumetra-partial-": the name is shortened where the whole would
// pass the file system's limit on a name, so that even a target with a long
// name gets a temporary file beside it.
QByteArray temporaryStem(const QString& targetFileName)
{
    const int room = NAME_MAX - 1 - int(sizeof(kMark) - 1) - kUniqueLetters;
    QString name = targetFileName;
    while (!name.isEmpty() && QFile::encodeName(name).size() > room) {
        name.chop(1);
        if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate())
            name.chop(1);
    }
    return "." + QFile::encodeName(name) + kMark;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isUniqueLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The stem of a leftover's name (".<name>.lumetra-partial-"), or empty when
// the name is not one: a check of raw bytes, with no conversion of the name.
std::string leftoverStem(const char* name)
{
    const size_t length = std::strlen(name);
    const size_t mark = sizeof(kMark) - 1;
    if (name[0] != '.' || length < 1 + mark + kUniqueLetters)
        return std::string();
    const size_t stem = length - kUniqueLetters;
    if (std::memcmp(name + stem - mark, kMark, mark) != 0)
        return std::string();
    for (size_t i = stem; i < length; ++i)
        if (!isUniqueLetter(name[i]))
            return std::string();
    return std::string(name, stem);
}

// Leftovers that a write killed midway may have left, found once per folder
// while a scope lives: a batch of hundreds of photographs written beside
// themselves reads its folder once, not once per photograph. Only names of
// leftovers are kept, under their stem; a folder is known by its device and
// inode. Each known folder is held open, so that its inode cannot be given
// to a folder made again in its place (on file systems without birth times
// nothing else tells them apart); the oldest is let go past a cap, and all
// of them when the last scope ends.
class LeftoverIndex
{
public:
    ~LeftoverIndex() { forget(); }

    void beginScope()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_scopes;
    }
    void endScope()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_scopes == 0)
            forget();
    }
    int held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_folders.size());
    }

    // Takes the leftovers of `stem` found in `folder` (an open descriptor
    // of `path`).
    std::vector<std::string> take(int folder, const QString& path, const std::string& stem)
    {
        struct stat st;
        if (::fstat(folder, &st) != 0)
            return std::vector<std::string>();
        const FolderKey key{st.st_dev, st.st_ino};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto known = m_folders.find(key);
            if (known != m_folders.end())
                return takeFrom(known->second, stem);
        }
        // The first read of a folder, which may be huge or far away, holds
        // up no other writer.
        Folder found{-1, read(folder, path), 0};
        std::lock_guard<std::mutex> lock(m_mutex);
        // With no save or batch to end it, nothing is held.
        if (m_scopes == 0)
            return takeFrom(found, stem);
        auto known = m_folders.find(key);
        if (known != m_folders.end()) {
            // Another writer read it meanwhile and may have taken some.
            return takeFrom(known->second, stem);
        }
        found.fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (found.fd < 0)
            return takeFrom(found, stem);
        if (m_folders.size() >= keptFolders()) {
            auto oldest = std::min_element(m_folders.begin(), m_folders.end(), [](const auto& a, const auto& b) {
                return a.second.sequence < b.second.sequence;
            });
            ::close(oldest->second.fd);
            m_folders.erase(oldest);
        }
        found.sequence = ++m_sequence;
        return takeFrom(m_folders.emplace(key, std::move(found)).first->second, stem);
    }

    qint64 entriesRead() const { return m_entriesRead.load(); }

private:
    // Under a low limit (ulimit -n 64) the writes, the readers and the
    // threads need theirs.
    static size_t keptFolders() { return size_t(DescriptorBudget::heldFolders()); }

    void forget()
    {
        for (auto& known : m_folders)
            ::close(known.second.fd);
        m_folders.clear();
    }
    using FolderKey = std::pair<dev_t, ino_t>;
    struct Folder
    {
        int fd;
        std::multimap<std::string, std::string> leftovers;
        quint64 sequence;
    };

    static std::vector<std::string> takeFrom(Folder& folder, const std::string& stem)
    {
        std::vector<std::string> names;
        auto range = folder.leftovers.equal_range(stem);
        for (auto it = range.first; it != range.second; ++it)
            names.push_back(it->second);
        folder.leftovers.erase(range.first, range.second);
        return names;
    }

    std::multimap<std::string, std::string> read(int folder, const QString& path)
    {
        std::multimap<std::string, std::string> leftovers;
        // Closed on exec: a program another thread starts meanwhile (an
        // editor, a helper) would hold the folder, and its disk, for its life.
        const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (listed < 0)
            return leftovers;
        if (AtomicFileReplacer::FolderReadHook hook = g_folderReadHook.load())
            hook(path);
        DIR* dir = ::fdopendir(listed);
        if (!dir) {
            ::close(listed);
            return leftovers;
        }
        while (const struct dirent* entry = ::readdir(dir)) {
            m_entriesRead.fetch_add(1);
            if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
                continue;
            std::string stem = leftoverStem(entry->d_name);
            if (!stem.empty())
                leftovers.emplace(std::move(stem), std::string(entry->d_name));
        }
        ::closedir(dir);
        return leftovers;
    }

    std::mutex m_mutex;
    std::map<FolderKey, Folder> m_folders;
    int m_scopes = 0;
    quint64 m_sequence = 0;
    std::atomic<qint64> m_entriesRead{0};
};

LeftoverIndex& leftoverIndex()
{
    static LeftoverIndex index;
    return index;
}

// A temporary file's name: the stem and letters of its own.
QByteArray uniqueName(const QByteArray& stem)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = stem;
    for (int i = 0; i < kUniqueLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
    return name;
}

// A new temporary file of `stem` in `folder`, locked, under letters no
// file has yet (a forked child draws the letters its parent draws); -1
// with errno when none can be made.
int createTemporary(int folder, const QByteArray& stem, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = uniqueName(stem);
        const int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Another replacer cleaning up may have found the new name first;
        // it then removes the file, and this one takes another name.
        struct stat held, named;
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || ::fstat(fd, &held) != 0 ||
            ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(held, named)) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// rename() in `folder` that never replaces, by the file system's own means:
// a rename that refuses to replace, else a hard link (which never
// replaces) and the removal of the old name. Fails with EOPNOTSUPP where
// the file system has neither (some network and FAT file systems).
int moveWithoutReplacing(int folder, const char* from, const char* to)
{
#ifdef SYS_renameat2
    if (!g_noRenameNoReplace.load()) {
        if (::syscall(SYS_renameat2, folder, from, folder, to, 1 /* RENAME_NOREPLACE */) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return -1;
    }
#endif
    if (!g_noHardLinks.load()) {
        if (::linkat(folder, from, folder, to, 0) == 0) {
            ::unlinkat(folder, from, 0);
            return 0;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return -1;
    }
    errno = EOPNOTSUPP;
    return -1;
}

// Where neither is there, an empty file of our own, made only where
// nothing is, holds the name, and the rename replaces only it. Of two
// writers of one new name one gets it. The placeholder stays locked until
// the rename, so that a later writer takes it for a leftover only once its
// writer is gone; its mode, write for the owner alone, tells it from an
// empty file a user keeps there. A file system that keeps no modes (FAT)
// refuses to set it: the placeholder is then known by the file it is, and
// its writer still removes it when the write fails.
int renameOverPlaceholder(int folder, const char* from, const char* to, const QString& target)
{
    const int held = ::openat(folder, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPlaceholderMode);
    if (held < 0)
        return -1;
    changeMode(held, kPlaceholderMode);
    struct stat mine, named;
    const bool known = ::fstat(held, &mine) == 0;
    const bool ours = known && ::flock(held, LOCK_EX | LOCK_NB) == 0 &&
                      ::fstatat(folder, to, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(mine, named);
    if (ours)
        if (AtomicFileReplacer::PlaceholderHook hook = g_placeholderHook.load())
            hook(target);
    if (ours && ::renameat(folder, from, folder, to) == 0) {
        ::close(held);
        return 0;
    }
    const int error = ours ? errno : EEXIST;
    if (known && ::fstatat(folder, to, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(mine, named))
        ::unlinkat(folder, to, 0);
    ::close(held);
    errno = error;
    return -1;
}

int renameNoReplace(int folder, const char* from, const char* to, const QString& target)
{
    if (moveWithoutReplacing(folder, from, to) == 0)
        return 0;
    if (errno != EOPNOTSUPP)
        return -1;
    return renameOverPlaceholder(folder, from, to, target);
}

// Whether a writer in `folder` would hold a new name by a placeholder:
// tried on a file of our own, named as a temporary file of the target
// (`stem`), so that what a killed probe leaves goes as a leftover of it.
bool placeholdersMadeIn(int folder, const QByteArray& stem)
{
    QByteArray from;
    const int fd = createTemporary(folder, stem, 0600, from);
    if (fd < 0)
        return false;
    QByteArray to;
    bool moved = false;
    bool placeholders = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        to = uniqueName(stem);
        moved = moveWithoutReplacing(folder, from.constData(), to.constData()) == 0;
        placeholders = !moved && errno == EOPNOTSUPP;
        if (moved || errno != EEXIST)
            break;
    }
    ::unlinkat(folder, moved ? to.constData() : from.constData(), 0);
    ::close(fd);
    return placeholders;
}

// Where only a plain rename is left, a writer killed between its
// placeholder and the rename leaves an empty file at the target's name: an
// empty file of our own that nobody holds locked is such a leftover, and
// goes, so that the name counts as free. An empty file of any other mode,
// or one on a file system where no writer makes placeholders, is a user's
// and stays.
bool removePlaceholder(int folder, const char* name, const struct stat& existing)
{
    if (!S_ISREG(existing.st_mode) || (existing.st_mode & 07777) != kPlaceholderMode || existing.st_size != 0 ||
        existing.st_uid != ::geteuid())
        return false;
    if (!placeholdersMadeIn(folder, temporaryStem(QFile::decodeName(name))))
        return false;
    const int fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held, named;
    const bool removed = ::fstat(fd, &held) == 0 && sameFile(held, existing) && held.st_size == 0 &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named) &&
                         ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

// Lets a test of the whole program act at a given moment of a write; see
// the header.
void pauseForTesting(const char* point, const QString& target)
{
    static const QByteArray setting = qgetenv("LUMETRA_TEST_WRITER_PAUSE");
    const int colon = setting.indexOf(':');
    if (colon < 0 || setting.left(colon) != point)
        return;
    std::fprintf(stderr, "writer paused before %s of %s\n", point, QFile::encodeName(target).constData());
    std::fflush(stderr);
    const int fd = ::open(setting.mid(colon + 1).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char c = 0;
    for (ssize_t n; (n = ::read(fd, &c, 1)) != 0 && c != '\n';)
        if (n < 0 && errno != EINTR)
            break;
    ::close(fd);
}

} // namespace

// The temporary file as libtiff needs it: read, seek and size straight on
// the descriptor, every write through the replacer.
class AtomicFileReplacer::Device : public QIODevice
{
public:
    explicit Device(AtomicFileReplacer& owner)
        : m_owner(owner)
    {
    }
    bool isSequential() const override { return false; }
    qint64 size() const override
    {
        struct stat st;
        return ::fstat(m_owner.m_fd, &st) == 0 ? qint64(st.st_size) : 0;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        for (;;) {
            const ssize_t n = ::pread(m_owner.m_fd, data, size_t(maxSize), off_t(pos()));
            if (n >= 0 || errno != EINTR)
                return qint64(n);
        }
    }
    qint64 writeData(const char* data, qint64 size) override { return m_owner.writeAt(data, size, pos()); }

private:
    AtomicFileReplacer& m_owner;
};

QString AtomicFileReplacer::temporaryMark()
{
    return QString::fromLatin1(kMark);
}

bool AtomicFileReplacer::isTemporaryOf(const QString& fileName, const QString& targetFileName)
{
    const std::string stem = leftoverStem(QFile::encodeName(fileName).constData());
    return !stem.empty() && QByteArray::fromStdString(stem) == temporaryStem(targetFileName);
}

namespace {

qint64 modifiedNsOf(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
}

// A file written in place keeps its inode: its size or modification time
// tells. An identity taken without them (size -1) checks only the inode.
bool unchangedSince(const struct stat& st, const AtomicFileReplacer::FileIdentity& read)
{
    return read.size < 0 || (qint64(st.st_size) == read.size && modifiedNsOf(st) == read.modifiedNs);
}

} // namespace

AtomicFileReplacer::FileIdentity AtomicFileReplacer::identify(const QString& path)
{
    FileIdentity identity;
    const QByteArray raw = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat named, file;
    if (::lstat(raw.constData(), &named) != 0 || ::stat(raw.constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return identity;
    identity.known = true;
    identity.device = file.st_dev;
    identity.inode = file.st_ino;
    identity.throughLink = S_ISLNK(named.st_mode);
    identity.size = qint64(file.st_size);
    identity.modifiedNs = modifiedNsOf(file);
    return identity;
}

AtomicFileReplacer::FileIdentity AtomicFileReplacer::identifyLink(const QString& path)
{
    FileIdentity identity;
    struct stat named;
    if (::lstat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &named) != 0 ||
        !S_ISLNK(named.st_mode))
        return identity;
    identity.known = true;
    identity.isLink = true;
    identity.device = named.st_dev;
    identity.inode = named.st_ino;
    identity.size = qint64(named.st_size);
    identity.modifiedNs = modifiedNsOf(named);
    return identity;
}

void AtomicFileReplacer::setWriteFunctionForTesting(WriteFunction write)
{
    g_writeFunction.store(write);
}

void AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(bool without)
{
    g_noRenameNoReplace.store(without);
}

void AtomicFileReplacer::setWithoutHardLinksForTesting(bool without)
{
    g_noHardLinks.store(without);
}

void AtomicFileReplacer::setWithoutModeChangesForTesting(bool without)
{
    g_noModeChanges.store(without);
}

void AtomicFileReplacer::setFolderReadHookForTesting(FolderReadHook hook)
{
    g_folderReadHook.store(hook);
}

void AtomicFileReplacer::setPlaceholderHookForTesting(PlaceholderHook hook)
{
    g_placeholderHook.store(hook);
}

int AtomicFileReplacer::heldFoldersForTesting()
{
    return leftoverIndex().held();
}

AtomicFileReplacer::LeftoverSearchScope::LeftoverSearchScope()
{
    leftoverIndex().beginScope();
}

AtomicFileReplacer::LeftoverSearchScope::~LeftoverSearchScope()
{
    leftoverIndex().endScope();
}

void AtomicFileReplacer::setWriteLimitForTesting(qint64 bytes)
{
    g_writeLimit.store(bytes);
}

void AtomicFileReplacer::ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current;
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
    });
}

qint64 AtomicFileReplacer::folderEntriesReadForTesting()
{
    return leftoverIndex().entriesRead();
}

AtomicFileReplacer::AtomicFileReplacer(const QString& targetPath)
    : AtomicFileReplacer(targetPath, false)
{
}

AtomicFileReplacer::AtomicFileReplacer(const QString& targetPath, bool createOnly)
    : m_named(QFileInfo(targetPath).absoluteFilePath())
    , m_target(m_named)
    , m_createOnly(createOnly)
{
}

AtomicFileReplacer::~AtomicFileReplacer()
{
    discard();
}

void AtomicFileReplacer::failWith(int systemError, QFileDevice::FileError error, const QString& reason)
{
    // The first failure is the cause; what follows from it is not.
    if (m_error != QFileDevice::NoError)
        return;
    m_error = error;
    m_systemError = systemError;
    m_permissionDenied = systemError == EACCES || systemError == EPERM;
    m_errorString = reason.isEmpty() ? describeSystemError(systemError) : reason;
}

void AtomicFileReplacer::refuse(Refusal refusal, int systemError)
{
    if (m_error != QFileDevice::NoError)
        return;
    const QString reason =
        refusal == Refusal::NotRegularFile
            ? QCoreApplication::translate("AtomicFileReplacer", "not a regular file")
            : QCoreApplication::translate("AtomicFileReplacer", "the file changed while it was edited");
    failWith(systemError, m_fd < 0 ? QFileDevice::OpenError : QFileDevice::RenameError, reason);
    m_refusal = refusal;
}

// Resolved when the write begins, not when the replacer was made: what the
// name leads to now is what would be replaced.
bool AtomicFileReplacer::resolveTarget()
{
    m_target = m_named;
    if (m_createOnly || m_expected.isLink)
        return true;
    // Replace the file a link, or a chain of links, ends at: the links
    // stay links. A link to nothing is refused, as cp refuses it.
    struct stat st;
    const QByteArray raw = QFile::encodeName(m_named);
    if (::lstat(raw.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return true;
    // A link put where the file that was read had its name leads to
    // someone else's file.
    if (m_expected.known && !m_expected.throughLink) {
        refuse(Refusal::ChangedMeanwhile, 0);
        return false;
    }
    char* real = ::realpath(raw.constData(), nullptr);
    if (!real) {
        if (m_expected.known)
            refuse(Refusal::ChangedMeanwhile, 0);
        else
            failWith(ENOENT, QFileDevice::OpenError,
                     QCoreApplication::translate("AtomicFileReplacer", "not writing through a link to nothing"));
        return false;
    }
    m_target = QFile::decodeName(real);
    std::free(real);
    return true;
}

bool AtomicFileReplacer::stillTheFileThatWasRead()
{
    if (!m_expected.known)
        return true;
    struct stat st;
    if (::fstatat(m_folder, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (m_expected.isLink ? S_ISLNK(st.st_mode) : S_ISREG(st.st_mode)) && st.st_dev == m_expected.device &&
        st.st_ino == m_expected.inode && unchangedSince(st, m_expected))
        return true;
    refuse(Refusal::ChangedMeanwhile, 0);
    return false;
}

void AtomicFileReplacer::removeLeftovers() const
{
    // Only temporary files of this target, and only those whose writer is
    // gone: a live writer holds its lock until it has renamed or removed
    // the file.
    const QFileInfo info(m_target);
    const int folder = m_folder;
    const QByteArray stem = temporaryStem(info.fileName());
    for (const std::string& name : leftoverIndex().take(folder, info.absolutePath(), stem.toStdString())) {
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
            ::unlinkat(folder, name.c_str(), 0);
        ::close(fd);
    }
}

bool AtomicFileReplacer::removeLeftPlaceholder(const struct stat& existing)
{
    return !m_expected.known && removePlaceholder(m_folder, m_name.constData(), existing);
}

bool AtomicFileReplacer::removeLeftoverPlaceholder(const QString& targetPath)
{
    const QFileInfo info(targetPath);
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(info.fileName());
    struct stat existing;
    const bool removed = ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                         removePlaceholder(folder, name.constData(), existing);
    ::close(folder);
    return removed;
}

// The target's folder, held until the commit or discard: everything in it
// is done through this descriptor, so that the folder renamed or mounted
// over meanwhile is still the one written to and cleaned up. A folder that
// may be written but not read is held for its names alone.
bool AtomicFileReplacer::openFolder()
{
    const QFileInfo info(m_target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    m_name = QFile::encodeName(info.fileName());
    m_folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0 && errno == EACCES)
        m_folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder >= 0)
        return true;
    failWith(errno, QFileDevice::OpenError);
    if (!QFileInfo(info.absolutePath()).isWritable())
        m_permissionDenied = true;
    return false;
}

bool AtomicFileReplacer::open()
{
    discard();
    m_error = QFileDevice::NoError;
    m_systemError = 0;
    m_permissionDenied = false;
    m_errorString.clear();
    m_refusal = Refusal::None;
    ignoreFileSizeSignal();
    pauseForTesting("open", m_named);

    if (!resolveTarget() || !openFolder())
        return false;
    if (openInFolder())
        return true;
    // A refused write holds the folder no longer than it takes to say so.
    closeDescriptor();
    return false;
}

bool AtomicFileReplacer::openInFolder()
{
    struct stat existing;
    m_replaces = ::fstatat(m_folder, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (m_replaces && removeLeftPlaceholder(existing))
        m_replaces = false;
    if (m_replaces && m_createOnly) {
        failWith(EEXIST, QFileDevice::OpenError);
        return false;
    }
    if (m_replaces && S_ISDIR(existing.st_mode)) {
        failWith(EISDIR, QFileDevice::OpenError);
        return false;
    }
    // A link that is to go as a name needs only the folder's permission.
    const bool agreedLink = m_replaces && m_expected.isLink && S_ISLNK(existing.st_mode);
    if (m_replaces && !S_ISREG(existing.st_mode) && !agreedLink) {
        refuse(Refusal::NotRegularFile, 0);
        return false;
    }
    if (m_expected.known && !stillTheFileThatWasRead())
        return false;
    // A file its owner made read-only is not replaced, not even by root,
    // whom access() lets write anywhere.
    if (m_replaces && !agreedLink) {
        const int refusal = ::faccessat(m_folder, m_name.constData(), W_OK, 0) != 0 ? errno
                            : (existing.st_mode & 0222) == 0                        ? EACCES
                                                                                    : 0;
        if (refusal != 0) {
            failWith(refusal, QFileDevice::OpenError);
            return false;
        }
    }
    removeLeftovers();

    const QFileInfo info(m_target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray stem = temporaryStem(info.fileName());
    // 0666: the umask decides, as for any new file; a replaced file's own
    // permissions are copied at the commit.
    QByteArray name;
    const int fd = createTemporary(m_folder, stem, 0666, name);
    if (fd < 0) {
        failWith(errno, QFileDevice::OpenError);
        if (!QFileInfo(info.absolutePath()).isWritable())
            m_permissionDenied = true;
        return false;
    }
    m_fd = fd;
    m_temporaryName = name;
    m_temporary = QFile::decodeName(folder + '/' + name);
    m_device.reset(new Device(*this));
    m_device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    return true;
}

QIODevice* AtomicFileReplacer::device() const
{
    return m_device.get();
}

qint64 AtomicFileReplacer::writeAt(const char* data, qint64 size, qint64 offset)
{
    if (m_fd < 0)
        return -1;
    // After a refused write the file is broken whatever follows.
    if (m_error != QFileDevice::NoError)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = limitedWrite(m_fd, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failWith(n < 0 ? errno : ENOSPC, QFileDevice::WriteError);
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

qint64 AtomicFileReplacer::writeReturningCount(const char* data, qint64 size)
{
    if (!m_device)
        return -1;
    return m_device->write(data, size);
}

bool AtomicFileReplacer::write(const char* data, qint64 size)
{
    return writeReturningCount(data, size) == size;
}

bool AtomicFileReplacer::commit()
{
    if (m_fd < 0 || m_error != QFileDevice::NoError)
        return false;
    pauseForTesting("commit", m_named);
    // A file system that reserves space late reports the full disk here.
    if (::fsync(m_fd) != 0) {
        failWith(errno, QFileDevice::WriteError);
        return false;
    }
    if (!moveIntoPlace())
        return false;
    m_temporary.clear();
    m_temporaryName.clear();
    // The new name lasts only once the folder is on disk too (a folder held
    // for its names alone cannot be synced).
    ::fsync(m_folder);
    closeDescriptor();
    return true;
}

bool AtomicFileReplacer::moveIntoPlace()
{
    const char* temporary = m_temporaryName.constData();
    const char* target = m_name.constData();
    // Renamed while still locked, so no cleanup takes it in between.
    if (!m_replaces) {
        // Nothing was there: whatever is there now is someone else's.
        if (renameNoReplace(m_folder, temporary, target, m_target) != 0) {
            failWith(errno, QFileDevice::RenameError);
            return false;
        }
        return true;
    }
    // Checked as late as can be: the rename follows at once.
    if (!stillTheFileThatWasRead())
        return false;
    // Keep the owner (where the system allows it) and the permissions of
    // the file being replaced; a link in its place has none to pass on.
    struct stat old;
    if (!m_expected.isLink && ::fstatat(m_folder, target, &old, 0) == 0) {
        // Only root may give a file away; for anyone else the new file is
        // theirs, as the old one was.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(m_fd, old.st_uid, old.st_gid) != 0)
            errno = 0;
        changeMode(m_fd, old.st_mode & 0777);
    }
    if (::renameat(m_folder, temporary, m_folder, target) != 0) {
        failWith(errno, QFileDevice::RenameError);
        return false;
    }
    return true;
}

void AtomicFileReplacer::closeDescriptor()
{
    if (m_device)
        m_device->close();
    m_device.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
}

void AtomicFileReplacer::discard()
{
    // Removed before the lock goes with the descriptor.
    if (m_fd >= 0 && !m_temporaryName.isEmpty())
        ::unlinkat(m_folder, m_temporaryName.constData(), 0);
    m_temporary.clear();
    m_temporaryName.clear();
    closeDescriptor();
}

bool AtomicFileReplacer::writeWholeFile(const QString& targetPath, const QByteArray& bytes, QString* reason)
{
    AtomicFileReplacer replacer(targetPath);
    const bool ok = replacer.open() && replacer.write(bytes.constData(), bytes.size()) && replacer.commit();
    if (!ok && reason)
        *reason = replacer.errorString();
    return ok;
}
