/*
 * Declares the shared state behind the setup pages and the command line, with the interface
 * through which changes are announced. Pages register as observers and change the model through
 * its setters, which call back into each observer. InstallModel and RunningStandalone share the
 * InfoByKey base with the hosts, so one list can hold running hosts and the running program alike.
 */
#pragma once

#include "setup/engine/Hosts.h"

#include <QList>
#include <memory>

// The handlers have empty bodies, so an observer overrides only those it needs.
class IInstallModelChangedNotify
{
public:
    virtual ~IInstallModelChangedNotify() = default;
    virtual void OnSelectedHostsChanged() { }
    virtual void OnLicenseAcceptedChanged() { }
    virtual void OnAdvanceRequestedChanged() { }
    virtual void OnCustomInstallChanged() { }
    virtual void OnCustomFoldersChanged() { }
    virtual void OnModelEvent(int /*code*/) { }
};

// Codes for BroadcastModelEvent, which passes them on as a plain int and stores nothing: an
// observer added later does not learn of an earlier event.
enum ModelEvent { HostsStoppedRunning = 1, ResetHostChecks = 2 };
// Keys for the model's own GetInfo and SetInfo. They are separate from HostInfoKey, though both
// travel as int.
enum ModelInfoKey { DesktopShortcut = 1, QuickLaunchShortcut = 2, StartMenuShortcut = 3 };

// The running main program among the running hosts.
class RunningStandalone : public InfoByKey
{
public:
    RunningStandalone(QString name, QString path)
        : m_name(std::move(name))
        , m_path(std::move(path))
    {
    }
    // Answers under the same key as a host does, so code listing what runs can ask every entry for
    // HostKind.
    QString GetInfo(int key) const override { return key == HostKind ? m_name : QString(); }
    void SetInfo(int, const QString&) override { }
    QString path() const { return m_path; }

private:
    QString m_name;
    QString m_path;
};

// Can be moved but not copied, because of the unique_ptr. A copy of hosts alone must not outlive
// this struct, or its last pointer may dangle.
struct RunningHosts
{
    // Typed by the common base because RunningStandalone is not an IQuarrowHost and has no host
    // folders.
    QList<InfoByKey*> hosts;                    // selected hosts, then the program
    std::unique_ptr<RunningStandalone> program; // owned, last in hosts when present
    bool isEmpty() const { return hosts.isEmpty(); }
};

// What the installer's pages and its command line work on.
class InstallModel : public InfoByKey
{
public:
    explicit InstallModel(const RegistryStore& registry);

    QString GetInfo(int key) const override;
    void SetInfo(int key, const QString& text) override;

    void AddObserver(IInstallModelChangedNotify* observer);
    QList<IQuarrowHost*> GetPresentHosts() const;
    // Returns a copy, so a caller may select or deselect hosts while going through it.
    QList<IQuarrowHost*> GetSelectedHosts() const { return m_selected; }
    void SelectHost(IQuarrowHost* host);
    void DeselectHost(IQuarrowHost* host);
    void ClearSelectedHosts();

    bool licenseAccepted() const { return m_licenseAccepted; }
    bool advanceRequested() const { return m_advanceRequested; }
    bool customInstallRequested() const { return m_customInstallRequested; }
    void SetLicenseAccepted(bool accepted);
    void SetAdvanceRequested(bool requested);
    void SetCustomInstallRequested(bool requested);
    void NotifyCustomFoldersChanged();
    void BroadcastModelEvent(int code);

    RunningHosts GetRunningHosts() const;
    // Runs the full process check each time; call GetRunningHosts once when the entries are needed
    // too.
    bool AnyHostRunning() const { return !GetRunningHosts().isEmpty(); }

    const RegistryStore& registry() const { return m_registry; }

    // Written directly, without notification.
    bool installFailed = false;
    // The failure was the disk's (full, a file-size limit, read-only): the
    // error page then does not ask to close the hosts.
    bool diskFailed = false;
    bool customInstallEnabled = false;

private:
    // Defined in the .cpp file, so it can be instantiated only there.
    template <typename F>
    void notify(F call);

    const RegistryStore& m_registry;
    // Owns the detected hosts and is never changed after construction, which keeps pointers from
    // GetPresentHosts valid.
    HostList m_present;
    bool m_licenseAccepted = false;
    bool m_advanceRequested = false;
    bool m_customInstallRequested = false;
    // Not owned: a selected host that is not in m_present must be kept alive by whoever made it.
    QList<IQuarrowHost*> m_selected;
    QList<IInstallModelChangedNotify*> m_observers;
    // By default GetInfo gives "1" for the start menu and desktop shortcuts and "0" for quick
    // launch.
    bool m_startMenuShortcut = true;
    bool m_quickLaunchShortcut = false;
    bool m_desktopShortcut = true;
};

bool GetShowOnlineHelp(const RegistryStore& registry);
void SetShowOnlineHelp(RegistryStore& registry, bool show);
bool IsAdministrator();
