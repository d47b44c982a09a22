/*
 * Builds the new content in a hidden file beside the target and swaps it in with a rename. The
 * constructor settles the real target path, open() creates the temporary file, writeRaw() fills it
 * and commit() puts it in place. A failed write is remembered in m_error, and commit() then
 * refuses, so a partly written file does not replace a good one. The write limit is shared by all
 * replacers in the process.
 */
#include "imageio/AtomicFileReplacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
std::atomic<qint64> g_writeLimit{-1};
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

bool AtomicFileReplacer::open()
{
    const QFileInfo info(m_target);
    const QString folder = info.absolutePath();
    // The temporary file has to be in the target's folder because rename() cannot move a file to
    // another file system.
    m_file.reset(new QTemporaryFile(folder + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX")));
    m_file->setAutoRemove(true);
    if (!m_file->open()) {
        m_error = m_file->error();
        m_errorString = m_file->errorString();
        m_permissionDenied = !QFileInfo(folder).isWritable() || errno == EACCES || errno == EPERM ||
                             m_error == QFileDevice::PermissionsError;
        m_file.reset();
        return false;
    }
    return true;
}

QFileDevice* AtomicFileReplacer::device() const
{
    return m_file.get();
}

QString AtomicFileReplacer::temporaryPath() const
{
    return m_file ? m_file->fileName() : QString();
}

qint64 AtomicFileReplacer::writeRaw(const char* data, qint64 size)
{
    if (!m_file)
        return -1;
    qint64 allowed = size;
    const qint64 limit = g_writeLimit.load();
    if (limit >= 0) {
        // Count against the limit by file position: a full disk refuses
        // growth, not rewrites of what is there.
        const qint64 end = m_file->pos() + size;
        // With a limit of 100, writing 50 bytes at position 80 lets 20 through and then reports a
        // full disk. The same 50 bytes at position 10 end at 60 and pass.
        if (end > limit)
            allowed = std::max<qint64>(0, limit - m_file->pos());
    }
    const qint64 written = allowed > 0 ? m_file->write(data, allowed) : 0;
    if (written != size) {
        m_error = QFileDevice::WriteError;
        m_errorString = written < 0 ? m_file->errorString() : QStringLiteral("No space left on device");
        return written < 0 ? -1 : written;
    }
    return written;
}

bool AtomicFileReplacer::write(const char* data, qint64 size)
{
    return writeRaw(data, size) == size;
}

bool AtomicFileReplacer::commit()
{
    if (!m_file || m_error != QFileDevice::NoError)
        return false;
    // flush() hands Qt's buffer to the system and fsync() brings it to the disk, in that order.
    // Both come before the rename, so the target's name is not given to content that is still
    // unwritten.
    if (!m_file->flush() || ::fsync(m_file->handle()) != 0) {
        m_error = QFileDevice::WriteError;
        m_errorString = m_file->errorString();
        return false;
    }
    // Keep the permissions of the file being replaced.
    const QFileInfo old(m_target);
    // QTemporaryFile creates files that only the owner can read, so without this step other users
    // would lose access to the replaced file.
    if (old.exists())
        m_file->setPermissions(old.permissions());
    else
        m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
    const QString temp = m_file->fileName();
    m_file->close();
    // QFile::rename() refuses an existing target, while the system call replaces it in one step.
    // On failure m_file is kept, so discard() or the destructor still removes the temporary file.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        m_error = QFileDevice::RenameError;
        m_permissionDenied = errno == EACCES || errno == EPERM;
        m_errorString = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}

void AtomicFileReplacer::discard()
{
    if (m_file) {
        // The name is copied first because the object that knows it is gone by the time of the
        // removal. After a successful commit m_file is null and nothing happens here.
        const QString temp = m_file->fileName();
        m_file->close();
        m_file.reset();
        QFile::remove(temp);
    }
}
