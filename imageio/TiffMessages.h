#pragma once

#include <QString>

// libtiff's warnings and errors go to the imageio log (ImageIOLog.h) instead
// of the standard error: a damaged file makes libtiff say a dozen things per
// read, and the reader's result already tells the user what failed.
//
// A scope names the file its thread is working on, so each line says which
// file libtiff means. The handlers are installed when the program starts
// (and at the latest by the first scope); they serve every libtiff handle
// of the process.
class TiffMessageScope
{
public:
    explicit TiffMessageScope(const QString& path);
    ~TiffMessageScope();
    TiffMessageScope(const TiffMessageScope&) = delete;
    TiffMessageScope& operator=(const TiffMessageScope&) = delete;

    // The file of the innermost scope of this thread; empty outside one.
    static QString currentFile();

private:
    const QString m_path;
    const TiffMessageScope* m_outer;
};
