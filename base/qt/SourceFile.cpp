/*
 * Opens and reads regular files and Qt resources, telling a refusal as a status with its errno on
 * request. readAll goes through open, which checks the file's kind, then sizes its buffer from the
 * file's size and fills it in a loop. A real file is read straight from its descriptor, by the
 * function in g_readFunction or else the system's read; a resource is read through QFile.
 */
#include "base/qt/SourceFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<SourceFile::ReadFunction> g_readFunction{nullptr};

ssize_t readSome(int fd, void* data, size_t size)
{
    if (SourceFile::ReadFunction read = g_readFunction.load())
        return read(fd, data, size);
    return ::read(fd, data, size);
}

// ENOTDIR counts as missing too: "a.jpg/b" names nothing when a.jpg is a file.
SourceFile::Status refused(int error, int* systemError)
{
    if (systemError)
        *systemError = error;
    if (error == ENOENT || error == ENOTDIR)
        return SourceFile::Missing;
    return error == EACCES || error == EPERM ? SourceFile::PermissionDenied : SourceFile::Failed;
}

} // namespace

SourceFile::Status SourceFile::open(const QString& path, QFile& file, int* systemError)
{
    if (systemError)
        *systemError = 0;
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly) ? Ok : Missing;
    }
    // Without O_NONBLOCK opening a pipe waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refused(errno, systemError);
    // The kind is asked of the open descriptor, so it holds for the very file that is read, even
    // if the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Nothing is known of the file, not even its kind.
        const int error = errno;
        ::close(fd);
        return refused(error, systemError);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotRegularFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the QFile owns fd and closes it; on failure fd is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Failed;
    }
    return Ok;
}

SourceFile::Status SourceFile::readAll(const QString& path, qint64 maxBytes, QByteArray& bytes, int* systemError)
{
    bytes.clear();
    QFile file;
    const Status status = open(path, file, systemError);
    if (status != Ok)
        return status;
    // A regular file's size is known before reading: nothing past the
    // format's limit is ever read.
    const qint64 size = file.size();
    // With the cap of 2147479552 bytes the casts to int below cannot overflow.
    if (size > std::min(maxBytes, kMaxReadBytes))
        return TooLarge;
    try {
        bytes.resize(int(size));
    } catch (const std::bad_alloc&) {
        if (systemError)
            *systemError = ENOMEM;
        return Failed;
    }
    qint64 done = 0;
    const int fd = file.handle(); // -1 for a Qt resource, which cannot fail
    while (done < size) {
        const qint64 n = fd < 0 ? file.read(bytes.data() + done, size - done)
                                : readSome(fd, bytes.data() + done, size_t(size - done));
        // A signal can interrupt a read before any byte has come; the same range is asked for
        // again.
        if (n < 0 && fd >= 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = fd >= 0 ? errno : EIO;
            bytes.clear();
            if (systemError)
                *systemError = error;
            return ReadFailed;
        }
        if (n == 0)
            break;
        done += n;
    }
    // A file cut short meanwhile is read as far as it goes.
    bytes.resize(int(done));
    return Ok;
}

void SourceFile::setReadFunctionForTesting(ReadFunction read)
{
    g_readFunction.store(read);
}
