/*
 * Gives the default answers of the host interface and keeps the process-wide pointer to the
 * installed host, which filterHost() prefers over a built-in default.
 */
#include "params/IFilterHost.h"

#include <atomic>

#include <QCoreApplication>
#include <QDir>

#include "params/DefaultFilterHost.h"
#include "params/MediaParams.h"

namespace {

std::atomic<IFilterHost*> g_installedHost{nullptr};

} // namespace

IFilterHost::~IFilterHost() = default;

QString IFilterHost::normalizeLanguageCode(const QString& code) const
{
    // "EN_us" becomes "en-us", so codes differing in case or separator compare equal.
    QString normalized = code.toLower();
    normalized.replace(QLatin1Char('_'), QLatin1Char('-'));
    return normalized;
}

QString IFilterHost::factoryDefaultName() const
{
    return QCoreApplication::translate("BaseGraphicsApplication", "Factory Default");
}

QString IFilterHost::defaultName() const
{
    return QCoreApplication::translate("BaseGraphicsApplication", "Default");
}

bool IFilterHost::makePath(const QString& folder) const
{
    // Creates missing parents too and succeeds when the folder already exists.
    return QDir().mkpath(folder);
}

MediaParamsPtr IFilterHost::mainWindowParams() const
{
    return MediaParamsPtr();
}

int IFilterHost::hostKind() const
{
    return 1;
}

QList<MediaParams> IFilterHost::imageItemParams() const
{
    return QList<MediaParams>();
}

IFilterHost& filterHost()
{
    // Acquire pairs with the release store in setFilterHost(), so a thread seeing the pointer also
    // sees what was written to the host before its installation.
    if (IFilterHost* host = g_installedHost.load(std::memory_order_acquire))
        return *host;
    static DefaultFilterHost defaultHost;
    return defaultHost;
}

void setFilterHost(IFilterHost* host)
{
    g_installedHost.store(host, std::memory_order_release);
}
