/*
 * Holds the choices made during setup and tells observers when they change. Setters store the new
 * value first and then call notify, so an observer that reads the model sees the new state. The
 * hosts found at construction belong to the model, and the selection only points to hosts.
 * GetRunningHosts combines that selection with the installed program's path from the registry to
 * find what is still running.
 */
#include "setup/engine/InstallModel.h"

#include "setup/engine/SetupContext.h"
#include "setup/engine/SystemUtilities.h"

#include <unistd.h>

// Hosts are detected once, here; an installation added later is not seen. The registry is kept by
// reference and must outlive the model.
InstallModel::InstallModel(const RegistryStore& registry)
    : m_registry(registry)
    , m_present(BuildHostList(registry))
{
}

QString InstallModel::GetInfo(int key) const
{
    switch (key) {
    case DesktopShortcut: return m_desktopShortcut ? QStringLiteral("1") : QStringLiteral("0");
    case QuickLaunchShortcut: return m_quickLaunchShortcut ? QStringLiteral("1") : QStringLiteral("0");
    case StartMenuShortcut: return m_startMenuShortcut ? QStringLiteral("1") : QStringLiteral("0");
    default: return QString();
    }
}

// Only the exact texts "1" and "0" change a flag. Another text, such as "true", or an unknown key
// leaves everything as it was, and observers are not told.
void InstallModel::SetInfo(int key, const QString& text)
{
    bool* flag = key == DesktopShortcut       ? &m_desktopShortcut
                 : key == QuickLaunchShortcut ? &m_quickLaunchShortcut
                 : key == StartMenuShortcut   ? &m_startMenuShortcut
                                              : nullptr;
    if (!flag)
        return;
    if (text == QLatin1String("1"))
        *flag = true;
    else if (text == QLatin1String("0"))
        *flag = false;
}

// Indexing also survives an append that reallocates the list, which would invalidate iterators. An
// observer added during the call is reached in the same round.
template <typename F>
void InstallModel::notify(F call)
{
    // Re-read the list each time: an observer may add another while told.
    for (int i = 0; i < m_observers.size(); ++i)
        call(m_observers.at(i));
}

// Null and duplicates are dropped, so each observer is told once per change. There is no removal,
// so an observer must live as long as the model can notify.
void InstallModel::AddObserver(IInstallModelChangedNotify* observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

// The pointers stay owned by the model and are valid only while it lives.
QList<IQuarrowHost*> InstallModel::GetPresentHosts() const
{
    QList<IQuarrowHost*> hosts;
    for (const auto& host : m_present)
        hosts.append(host.get());
    return hosts;
}

// Hosts need not come from the present list. The selection keeps the order of the calls, and
// selecting a host twice neither repeats it nor notifies.
void InstallModel::SelectHost(IQuarrowHost* host)
{
    if (!host || m_selected.contains(host))
        return;
    m_selected.append(host);
    notify([](IInstallModelChangedNotify* o) { o->OnSelectedHostsChanged(); });
}

void InstallModel::DeselectHost(IQuarrowHost* host)
{
    if (m_selected.removeAll(host) > 0)
        notify([](IInstallModelChangedNotify* o) { o->OnSelectedHostsChanged(); });
}

void InstallModel::ClearSelectedHosts()
{
    // Unlike DeselectHost, this notifies even when nothing was selected.
    m_selected.clear();
    notify([](IInstallModelChangedNotify* o) { o->OnSelectedHostsChanged(); });
}

void InstallModel::SetLicenseAccepted(bool accepted)
{
    // Returning on an unchanged value keeps an observer that sets the same value again from
    // starting an endless round of notifications.
    if (accepted == m_licenseAccepted)
        return;
    m_licenseAccepted = accepted;
    notify([](IInstallModelChangedNotify* o) { o->OnLicenseAcceptedChanged(); });
}

void InstallModel::SetAdvanceRequested(bool requested)
{
    if (requested == m_advanceRequested)
        return;
    m_advanceRequested = requested;
    notify([](IInstallModelChangedNotify* o) { o->OnAdvanceRequestedChanged(); });
}

void InstallModel::SetCustomInstallRequested(bool requested)
{
    if (requested == m_customInstallRequested)
        return;
    m_customInstallRequested = requested;
    notify([](IInstallModelChangedNotify* o) { o->OnCustomInstallChanged(); });
}

void InstallModel::NotifyCustomFoldersChanged()
{
    notify([](IInstallModelChangedNotify* o) { o->OnCustomFoldersChanged(); });
}

void InstallModel::BroadcastModelEvent(int code)
{
    notify([code](IInstallModelChangedNotify* o) { o->OnModelEvent(code); });
}

// Checks processes anew on each call, so the answer is a snapshot and may be outdated soon after.
RunningHosts InstallModel::GetRunningHosts() const
{
    RunningHosts running;
    for (IQuarrowHost* host : m_selected) {
        if (SystemUtilities::IsProcessRunning(host->GetPath(ExecutableName)))
            running.hosts.append(host);
    }
    const SetupContext context;
    const QString program = m_registry.read(RegistryRoot::Machine, context.productKey, context.serverPathValueName);
    // With no recorded path there is no program to look for, so the process check is skipped.
    if (!program.isEmpty() && SystemUtilities::IsProcessRunning(program)) {
        running.program = std::make_unique<RunningStandalone>(context.product, program);
        // The list gets a raw pointer to an object that running.program owns. Moving the result
        // keeps that object at its address, so the pointer stays valid.
        running.hosts.append(running.program.get());
    }
    return running;
}

bool GetShowOnlineHelp(const RegistryStore& registry)
{
    // Only the exact text "NO" turns the help off; any other value counts as yes.
    return registry.read(RegistryRoot::User, SetupContext().installationKey, QStringLiteral("show_support_url")) !=
           QLatin1String("NO");
}

void SetShowOnlineHelp(RegistryStore& registry, bool show)
{
    registry.write(RegistryRoot::User, SetupContext().installationKey, QStringLiteral("show_support_url"),
                   show ? QStringLiteral("YES") : QStringLiteral("NO"));
}

bool IsAdministrator()
{
    // The effective user decides, so a run started through sudo counts as administrator.
    return ::geteuid() == 0;
}
