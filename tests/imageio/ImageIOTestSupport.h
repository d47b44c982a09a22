#pragma once

#include "base/core/VxImageBuffer.h"
#include "imageio/ImageIO2.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "tests/support/OutsideTools.h"

// The generated corpus (see make_corpus.py), built once per test run.
QString corpusPath(const QString& name);
// The checked-in fixtures of cases that once failed.
QString fixturePath(const QString& name);
// A fresh empty folder for one test.
QString scratchFolder(const QString& testName);

bool toolAvailable(const QString& program);
// Runs a tool; its standard output (and error, merged) and exit code.
QByteArray runTool(const QString& program, const QStringList& args, int* exitCode = nullptr);

QByteArray fileBytes(const QString& path);
// The bytes of a TIFF's XMP tag (700), as libtiff reads them; empty without.
QByteArray tiffXmpTag(const QString& path);
bool copyFile(const QString& from, const QString& to);

// A buffer of w x h 8-bit RGB with a deterministic pattern.
std::shared_ptr<VxImageBuffer> makeRgb8(int w, int h, bool alpha = false);
std::shared_ptr<VxImageBuffer> makeRgb16(int w, int h, bool alpha = false, int maxValue = 0x8000);

std::shared_ptr<ProgressAbortDelegate> makeAbort(bool aborted);

// The image writers, each with a fixture of its own format that carries
// metadata for the writer to copy.
struct WriterCase
{
    const char* name;
    const char* original;
    std::shared_ptr<ImageIO2> (*make)(const QString&);
};
extern const WriterCase kWriters[3];
