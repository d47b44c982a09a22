#include "imageio/TiffMessages.h"

#include "imageio/ImageIOLog.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

thread_local const TiffMessageScope* t_scope = nullptr;

// One line of the log: libtiff's module and text, the file the thread is on.
QString messageLine(const char* module, const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, arguments);
    QString line = QString::fromLocal8Bit(text).simplified();
    if (module && *module)
        line = QString::fromLocal8Bit(module) + QLatin1String(": ") + line;
    const QString file = TiffMessageScope::currentFile();
    return file.isEmpty() ? line : file + QLatin1String(": ") + line;
}

void warning(thandle_t, const char* module, const char* format, va_list arguments)
{
    if (lcImageIO().isDebugEnabled())
        qCDebug(lcImageIO).noquote() << "libtiff warning:" << messageLine(module, format, arguments);
}

void error(thandle_t, const char* module, const char* format, va_list arguments)
{
    if (lcImageIO().isInfoEnabled())
        qCInfo(lcImageIO).noquote() << "libtiff error:" << messageLine(module, format, arguments);
}

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Without the plain handlers libtiff no longer prints to stderr.
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandlerExt(warning);
        TIFFSetErrorHandlerExt(error);
    });
}

// Also before main, while the process has one thread: libtiff reads its
// handlers without a lock, so setting them while another thread works
// through libtiff (a write on the GUI thread beside the first read on a
// worker) would race.
const bool g_installedAtStart = (install(), true);

} // namespace

TiffMessageScope::TiffMessageScope(const QString& path)
    : m_path(path)
    , m_outer(t_scope)
{
    install();
    t_scope = this;
}

TiffMessageScope::~TiffMessageScope()
{
    t_scope = m_outer;
}

QString TiffMessageScope::currentFile()
{
    return t_scope ? t_scope->m_path : QString();
}
