#include "base/qt/SourceFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    while (done < size) {
        const qint64 n = file.read(bytes.data() + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    // A file cut short meanwhile is read as far as it goes.
    bytes.resize(int(done));
    return Ok;
}
