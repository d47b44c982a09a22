/*
 * Turns an errno into words for the user. Both forms of describeSystemError end in one lookup: the
 * table of English texts is searched for the code and a match is handed to a translator, while a
 * code outside the table gets strerror_r's text as it is. The one-argument form supplies Qt's
 * translator with the context "SystemError", which must stay the same as the context in the
 * table's QT_TRANSLATE_NOOP marks, or the texts are not found in the catalogue.
 */
#include "base/qt/SystemError.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {

// Qt's own words for these (qt_error_string) are fixed English.
const SystemErrorWords kWords[] = {
    {EACCES, QT_TRANSLATE_NOOP("SystemError", "Permission denied")},
    {EPERM, QT_TRANSLATE_NOOP("SystemError", "Operation not permitted")},
    {ENOENT, QT_TRANSLATE_NOOP("SystemError", "No such file or directory")},
    {ENOTDIR, QT_TRANSLATE_NOOP("SystemError", "Not a directory")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemError", "Is a directory")},
    {EEXIST, QT_TRANSLATE_NOOP("SystemError", "File exists")},
    {ENOSPC, QT_TRANSLATE_NOOP("SystemError", "No space left on device")},
    {EDQUOT, QT_TRANSLATE_NOOP("SystemError", "Disk quota exceeded")},
    {EROFS, QT_TRANSLATE_NOOP("SystemError", "Read-only file system")},
    {EMFILE, QT_TRANSLATE_NOOP("SystemError", "Too many open files")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemError", "File name too long")},
    {ELOOP, QT_TRANSLATE_NOOP("SystemError", "Too many levels of symbolic links")},
    {EIO, QT_TRANSLATE_NOOP("SystemError", "Input/output error")},
    {ENOMEM, QT_TRANSLATE_NOOP("SystemError", "Cannot allocate memory")},
    {EFBIG, QT_TRANSLATE_NOOP("SystemError", "File too large")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("SystemError", "Directory not empty")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemError", "Device or resource busy")},
    {ETXTBSY, QT_TRANSLATE_NOOP("SystemError", "Text file busy")},
    {EXDEV, QT_TRANSLATE_NOOP("SystemError", "Invalid cross-device link")},
    {EINVAL, QT_TRANSLATE_NOOP("SystemError", "Invalid argument")},
    {EAGAIN, QT_TRANSLATE_NOOP("SystemError", "Resource temporarily unavailable")},
    {EINTR, QT_TRANSLATE_NOOP("SystemError", "Interrupted system call")},
    {ENFILE, QT_TRANSLATE_NOOP("SystemError", "Too many open files in system")},
    {EMLINK, QT_TRANSLATE_NOOP("SystemError", "Too many links")},
    {EBADF, QT_TRANSLATE_NOOP("SystemError", "Bad file descriptor")},
    {ENOEXEC, QT_TRANSLATE_NOOP("SystemError", "Exec format error")},
    {E2BIG, QT_TRANSLATE_NOOP("SystemError", "Argument list too long")},
    {ENODEV, QT_TRANSLATE_NOOP("SystemError", "No such device")},
    {ENXIO, QT_TRANSLATE_NOOP("SystemError", "No such device or address")},
    {EOPNOTSUPP, QT_TRANSLATE_NOOP("SystemError", "Operation not supported")},
    {ENOSYS, QT_TRANSLATE_NOOP("SystemError", "Function not implemented")},
    {EPIPE, QT_TRANSLATE_NOOP("SystemError", "Broken pipe")},
    {ETIMEDOUT, QT_TRANSLATE_NOOP("SystemError", "Connection timed out")},
    {ECONNREFUSED, QT_TRANSLATE_NOOP("SystemError", "Connection refused")},
    {ESTALE, QT_TRANSLATE_NOOP("SystemError", "Stale file handle")},
    {EUCLEAN, QT_TRANSLATE_NOOP("SystemError", "Structure needs cleaning")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("SystemError", "Value too large for defined data type")},
    {ENOLCK, QT_TRANSLATE_NOOP("SystemError", "No locks available")},
    {ENOMEDIUM, QT_TRANSLATE_NOOP("SystemError", "No medium found")},
    {ESRCH, QT_TRANSLATE_NOOP("SystemError", "No such process")},
    {ECHILD, QT_TRANSLATE_NOOP("SystemError", "No child processes")},
    {EILSEQ, QT_TRANSLATE_NOOP("SystemError", "Invalid or incomplete multibyte or wide character")},
    {ECANCELED, QT_TRANSLATE_NOOP("SystemError", "Operation canceled")},
    {0, nullptr},
};

} // namespace

// The caller gets the table itself, not a copy: it is constant, lives as long as the program, and
// must be walked until english is null, since no length comes with it.
const SystemErrorWords* translatedSystemErrors()
{
    return kWords;
}

QString describeSystemError(int code, const SystemErrorTranslator& translate)
{
    // Without this return the search would find no row for 0 and strerror_r would word it as a
    // success.
    if (code == 0)
        return QString();
    // The null text ends the walk, not the code. ENOSPC stops at its row and returns translate("No
    // space left on device"); ERANGE has no row, so the loop runs out and strerror_r words it.
    for (const SystemErrorWords* w = kWords; w->english; ++w) {
        if (w->code == code)
            return translate(w->english);
    }
    // Room for strerror_r to build a text in, as it does for a number it does not know, such as
    // "Unknown error 9999".
    char buffer[256] = {};
    // The GNU strerror_r, which returns the text (not always in buffer).
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof(buffer))).trimmed();
}

QString describeSystemError(int code)
{
    // The text is looked up anew on each call, so a translator installed later takes effect from
    // the next message on.
    return describeSystemError(code,
                               [](const char* english) { return QCoreApplication::translate("SystemError", english); });
}
