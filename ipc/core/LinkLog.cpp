#include "ipc/core/LinkLog.h"

#include <cstdarg>
#include <cstdio>

void linkLog(const char* format, ...)
{
    // One write per line, so lines of two threads do not interleave.
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    std::size_t used = std::size_t(length) < sizeof line - 1 ? std::size_t(length) : sizeof line - 2;
    line[used++] = '\n';
    std::fwrite(line, 1, used, stderr);
}
