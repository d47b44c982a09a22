#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

class UsageReportSink;

// The machine description of the usage reports ("PCSpecs"), gathered from
// the files the kernel and the distribution publish: /proc/meminfo,
// /proc/cpuinfo, /sys/class/drm, the OpenCL ICD folder and os-release.
// Only regular reads of small text files: nothing is started, loaded or
// waited for.
namespace MachineSpecs {

// Where the facts are read; tests point these at a fixture tree.
struct Sources
{
    QString root = QStringLiteral("/"); // prefix of every path below
};

// "RAM": whole gibibytes from MemTotal, floor(bytes / 2^30 + 1) in single
// precision (the visible memory lies below the installed amount, so 16 GiB
// installed reads 16). Empty when it cannot be read.
QString ramFromMeminfo(const QByteArray& meminfo);
// "CPU": the first "model name" of /proc/cpuinfo; empty when absent.
QString cpuFromCpuinfo(const QByteArray& cpuinfo);
// "Windows Version" on this system: the distribution's name and version
// from os-release (PRETTY_NAME, else NAME and VERSION_ID).
QString distributionFromOsRelease(const QByteArray& osRelease);

// The ordered (key, value) pairs of the record, with screens, cores and
// language given by the caller.
struct Environment
{
    QList<QSize> screens;
    int cores = 1;
    QString locale;
};
QList<QPair<QString, QString>> gather(const Sources& sources, const Environment& environment);

// Whether a record is due: never made, of an older version, or the last
// one made more than six calendar months before now.
bool isDue(const QDateTime& lastSent, int specVersion, const QDateTime& now);

// Records the facts into the sink as category "PCSpecs", each key with its
// one value, between two writeReport calls so they form a report of their
// own; stores "LastTimeMachineSpecsSent" and "MachineSpecVersion" first.
// Does nothing when no record is due.
bool recordIfDue(UsageReportSink& sink, const Sources& sources, const Environment& environment);

} // namespace MachineSpecs
