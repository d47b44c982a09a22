#pragma once

// How much the resident memory of this process rose at its peak while a
// piece of code ran: the kernel's high-water mark is reset first (writing 5
// to /proc/self/clear_refs), so the figure is that code's own. -1 when the
// kernel does not let the mark be reset; a test must then fail, not pass.

#include <QFile>
#include <QString>

#include <functional>

inline long residentKilobytes(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

inline long peakGrowthKilobytes(const std::function<void()>& work)
{
    QFile clear("/proc/self/clear_refs");
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const long before = residentKilobytes("VmRSS:");
    work();
    const long peak = residentKilobytes("VmHWM:");
    return before < 0 || peak < 0 ? -1 : peak - before;
}
