#pragma once

// What the harnesses share: the program reads files, so each input is
// written to a scratch file of the process and handed over by its path.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

inline QByteArray fuzzInput(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// A path of this process under TMPDIR (or /tmp) with the given suffix; the
// same path for every input, so a long run leaves one file behind.
inline QString fuzzScratchPath(const char* name)
{
    QString folder = QString::fromLocal8Bit(qgetenv("TMPDIR"));
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStringLiteral("/tmp");
    return QStringLiteral("%1/lumetra-fuzz-%2-%3").arg(folder).arg(getpid()).arg(QString::fromLatin1(name));
}

// Removes what fuzzScratchPath handed out to this process, files and folders.
inline void removeFuzzScratch()
{
    const QFileInfo any(fuzzScratchPath("x"));
    const QString prefix = any.fileName().chopped(1);
    QDir folder = any.absoluteDir();
    for (const QFileInfo& entry : folder.entryInfoList({prefix + "*"}, QDir::Files | QDir::Dirs | QDir::Hidden)) {
        if (entry.isDir())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

inline bool writeFuzzFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}
