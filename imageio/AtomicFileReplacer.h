#pragma once

#include <QFileDevice>
#include <QString>

#include <memory>

class QTemporaryFile;

// Replaces a user's file only by a complete new one: the new content goes to
// a temporary file with a unique name in the target's folder, is flushed to
// disk and then renamed over the target in one step. Until commit the target
// is untouched; a replacer destroyed without a successful commit removes its
// temporary file.
class AtomicFileReplacer
{
public:
    explicit AtomicFileReplacer(const QString& targetPath);
    ~AtomicFileReplacer();
    AtomicFileReplacer(const AtomicFileReplacer&) = delete;
    AtomicFileReplacer& operator=(const AtomicFileReplacer&) = delete;

    // Creates the temporary file (read-write: libtiff reads back what it wrote).
    bool open();
    // The temporary file while open; writers may read and seek it too.
    QFileDevice* device() const;
    // Writes through the device; false on a short or failed write.
    bool write(const char* data, qint64 size);
    qint64 writeRaw(const char* data, qint64 size);
    // Flushes, syncs, closes and renames over the target.
    bool commit();
    // Drops the temporary file and leaves the target as it was.
    void discard();

    // Why open, write or commit failed.
    QFileDevice::FileError error() const { return m_error; }
    bool permissionDenied() const { return m_permissionDenied; }
    QString errorString() const { return m_errorString; }
    QString temporaryPath() const;

    // Simulates a full disk: after this many bytes in total, writes of every
    // replacer fail. Negative means no limit. For tests.
    static void setWriteLimitForTesting(qint64 bytes);

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
    QFileDevice::FileError m_error = QFileDevice::NoError;
    bool m_permissionDenied = false;
    QString m_errorString;
};
