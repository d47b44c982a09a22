#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Opens the files the program reads: photographs, setting documents. Only a regular file is read: a device,
// a pipe or a folder under a photograph's name would be read without end,
// block the reader or fail in ways no reason names, so it is refused before
// a byte of it is read.
class SourceFile
{
public:
    enum Status { Ok, Missing, PermissionDenied, NotRegularFile, TooLarge, Failed };

    // Opens `path` read-only into `file`; Qt resources (":/...") too.
    static Status open(const QString& path, QFile& file);
    // The whole file, refused when it holds more than maxBytes.
    static Status readAll(const QString& path, qint64 maxBytes, QByteArray& bytes);
};
