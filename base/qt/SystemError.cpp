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
    {0, nullptr},
};

} // namespace

const SystemErrorWords* translatedSystemErrors()
{
    return kWords;
}

QString describeSystemError(int code, const SystemErrorTranslator& translate)
{
    if (code == 0)
        return QString();
    for (const SystemErrorWords* w = kWords; w->english; ++w) {
        if (w->code == code)
            return translate(w->english);
    }
    char buffer[256] = {};
    // The GNU strerror_r, which returns the text (not always in buffer).
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof(buffer))).trimmed();
}

QString describeSystemError(int code)
{
    return describeSystemError(code,
                               [](const char* english) { return QCoreApplication::translate("SystemError", english); });
}
