#include "base/qt/AtomicFileReplacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<AtomicFileReplacer::WriteFunction> g_writeFunction{nullptr};
std::atomic<qint64> g_writeLimit{-1};

const char kMark[] = ".lumetra-partial-";
const int kUniqueLetters = 6;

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
    const QByteArray name = QFile::encodeName(fileName);
    const QByteArray stem = temporaryStem(targetFileName);
    if (name.size() != stem.size() + kUniqueLetters || !name.startsWith(stem))
        return false;
    for (int i = stem.size(); i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

void AtomicFileReplacer::setWriteFunctionForTesting(WriteFunction write)
{
    g_writeFunction.store(write);
}

void AtomicFileReplacer::setWriteLimitForTesting(qint64 bytes)
{
    g_writeLimit.store(bytes);
}

AtomicFileReplacer::AtomicFileReplacer(const QString& targetPath)
{
    // Replace what a link points to, not the link.
    const QFileInfo info(targetPath);
    m_target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

AtomicFileReplacer::~AtomicFileReplacer()
{
    discard();
}

void AtomicFileReplacer::failWith(int systemError, QFileDevice::FileError error)
{
    // The first failure is the cause; what follows from it is not.
    if (m_error != QFileDevice::NoError)
        return;
    m_error = error;
    m_systemError = systemError;
    m_permissionDenied = systemError == EACCES || systemError == EPERM;
    m_errorString = qt_error_string(systemError);
}

void AtomicFileReplacer::removeLeftovers() const
{
    // Only temporary files of this target, and only those whose writer is
    // gone: a live writer holds its lock until it has renamed or removed
    // the file.
    const QFileInfo info(m_target);
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isTemporaryOf(name, info.fileName()))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.constData(), &named) == 0 && sameFile(held, named))
            ::unlink(path.constData());
        ::close(fd);
    }
}

bool AtomicFileReplacer::open()
{
    discard();
    m_error = QFileDevice::NoError;
    m_systemError = 0;
    m_permissionDenied = false;
    m_errorString.clear();
    removeLeftovers();

    const QFileInfo info(m_target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray stem = temporaryStem(info.fileName());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray path = folder + '/' + stem;
        for (int i = 0; i < kUniqueLetters; ++i)
            path += kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            failWith(errno, QFileDevice::OpenError);
            if (!QFileInfo(info.absolutePath()).isWritable())
                m_permissionDenied = true;
            return false;
        }
        // Another replacer cleaning up may have found the new name first;
        // it then removes the file, and this one takes another name.
        struct stat held, named;
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || ::fstat(fd, &held) != 0 ||
            ::lstat(path.constData(), &named) != 0 || !sameFile(held, named)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temporary = QFile::decodeName(path);
        m_device.reset(new Device(*this));
        m_device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        return true;
    }
    failWith(EEXIST, QFileDevice::OpenError);
    return false;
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

qint64 AtomicFileReplacer::writeRaw(const char* data, qint64 size)
{
    if (!m_device)
        return -1;
    return m_device->write(data, size);
}

bool AtomicFileReplacer::write(const char* data, qint64 size)
{
    return writeRaw(data, size) == size;
}

bool AtomicFileReplacer::commit()
{
    if (m_fd < 0 || m_error != QFileDevice::NoError)
        return false;
    // A file system that reserves space late reports the full disk here.
    if (::fsync(m_fd) != 0) {
        failWith(errno, QFileDevice::WriteError);
        return false;
    }
    // Keep the permissions of the file being replaced.
    struct stat old;
    ::fchmod(m_fd, ::stat(QFile::encodeName(m_target).constData(), &old) == 0 ? (old.st_mode & 0777) : 0644);
    // Renamed while still locked, so no cleanup takes it in between.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        failWith(errno, QFileDevice::RenameError);
        return false;
    }
    m_temporary.clear();
    // The new name lasts only once the folder is on disk too.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    closeDescriptor();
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
}

void AtomicFileReplacer::discard()
{
    // Removed before the lock goes with the descriptor.
    if (m_fd >= 0 && !m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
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
