#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class QFile;

// Opens the files the program reads: photographs, setting documents. Only a regular file is read: a device,
// a pipe or a folder under a photograph's name would be read without end,
// block the reader or fail in ways no reason names, so it is refused before
// a byte of it is read.
class SourceFile
{
public:
    // ReadFailed: the file opened but reading it failed (EIO of a failing
    // disk); the errno tells why.
    enum Status { Ok, Missing, PermissionDenied, NotRegularFile, TooLarge, Failed, ReadFailed };

    // The largest file readAll reads whole: what a byte array holds, and far
    // more than any photograph, texture or setting document.
    static constexpr qint64 kMaxReadBytes = (qint64(1) << 31) - 4096;

    // Opens `path` read-only into `file`; Qt resources (":/...") too. When
    // the system refused, `systemError` (if given) receives its errno; else 0.
    static Status open(const QString& path, QFile& file, int* systemError = nullptr);
    // The whole file, refused when it holds more than maxBytes (never more
    // than kMaxReadBytes). A read the system refuses is ReadFailed with its
    // errno, never a shorter file: cut short, a document or a photograph
    // would be told as damaged.
    static Status readAll(const QString& path, qint64 maxBytes, QByteArray& bytes, int* systemError = nullptr);

    // For tests: readAll reads through this function (read's signature) in
    // place of the system's; nullptr restores read.
    using ReadFunction = ssize_t (*)(int fd, void* data, size_t size);
    static void setReadFunctionForTesting(ReadFunction read);
};
