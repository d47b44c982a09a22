#include "base/qt/SourceFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SourceFile::Status SourceFile::open(const QString& path, QFile& file)
{
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly) ? Ok : Missing;
    }
    // Without O_NONBLOCK opening a pipe waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Missing;
        return error == EACCES || error == EPERM ? PermissionDenied : Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISREG(st.st_mode) ? Failed : NotRegularFile;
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

SourceFile::Status SourceFile::readAll(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    QFile file;
    const Status status = open(path, file);
    if (status != Ok)
        return status;
    // A regular file's size is known before reading: nothing past the
    // format's limit is ever read.
    const qint64 size = file.size();
    if (size > maxBytes || size > qint64(INT_MAX) - 64)
        return TooLarge;
    try {
        bytes.resize(int(size));
    } catch (const std::bad_alloc&) {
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
