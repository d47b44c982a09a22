/*
 * Works out where machine-wide and per-user files go, from a root folder, the environment and the
 * user database. fromSystem fills the object once; the folder methods then merely join strings.
 * Machine paths pass through machinePath and so move with the root, while user paths hang on the
 * folders found at the start. The last three methods hand what root creates in the home to the
 * desktop user.
 */
#include "setup/engine/SetupEnvironment.h"

#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

QString envPath(const char* name)
{
    return QDir::cleanPath(qEnvironmentVariable(name));
}

} // namespace

SetupEnvironment SetupEnvironment::fromSystem(const QString& root)
{
    SetupEnvironment env;
    // Makes a relative root absolute and drops a trailing slash, which machinePath relies on when
    // it joins.
    env.m_root = QDir::cleanPath(QFileInfo(root.isEmpty() ? QStringLiteral("/") : root).absoluteFilePath());
    env.m_is64 = sizeof(void*) == 8;
    env.m_admin = ::geteuid() == 0;

    const QByteArray sudoUser = qgetenv("SUDO_USER");
    const passwd* desktopUser = nullptr;
    // SUDO_USER counts only for a process running as root, which alone can hand files to another
    // user. An unknown name gives null and falls through to the environment below.
    if (::geteuid() == 0 && !sudoUser.isEmpty() && sudoUser != "root")
        desktopUser = ::getpwnam(sudoUser.constData());
    if (desktopUser) {
        // Root's environment says nothing about the user's folders.
        env.m_home = QDir::cleanPath(QString::fromLocal8Bit(desktopUser->pw_dir));
        env.m_configHome = env.m_home + QStringLiteral("/.config");
        env.m_dataHome = env.m_home + QStringLiteral("/.local/share");
        env.m_desktop = env.m_home + QStringLiteral("/Desktop");
        // Set in this branch alone; otherwise both ids stay -1 and no file changes its owner. The
        // values are copied because a later lookup may overwrite the passwd entry.
        env.m_uid = int(desktopUser->pw_uid);
        env.m_gid = int(desktopUser->pw_gid);
        env.m_userName = QString::fromLocal8Bit(sudoUser);
        return env;
    }
    env.m_home = envPath("HOME");
    // A variable that is set but empty counts as unset, here and for the two folders below.
    env.m_configHome = qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") ? env.m_home + QStringLiteral("/.config")
                                                                      : envPath("XDG_CONFIG_HOME");
    env.m_dataHome = qEnvironmentVariableIsEmpty("XDG_DATA_HOME") ? env.m_home + QStringLiteral("/.local/share")
                                                                  : envPath("XDG_DATA_HOME");
    env.m_desktop = qEnvironmentVariableIsEmpty("XDG_DESKTOP_DIR") ? env.m_home + QStringLiteral("/Desktop")
                                                                   : envPath("XDG_DESKTOP_DIR");
    if (const passwd* self = ::getpwuid(::geteuid()))
        env.m_userName = QString::fromLocal8Bit(self->pw_name);
    return env;
}

QString SetupEnvironment::machinePath(const QString& relative) const
{
    // Joining with "/" as root would give "//opt". With root /tmp/t, "etc/Quarrow" becomes
    // /tmp/t/etc/Quarrow; relative must not start with a slash.
    if (m_root == QLatin1String("/"))
        return QLatin1Char('/') + relative;
    return m_root + QLatin1Char('/') + relative;
}

QString SetupEnvironment::programFolder() const
{
    return machinePath(QStringLiteral("opt/Quarrow/Lumetra 6"));
}
QString SetupEnvironment::makerProgramFolder() const
{
    return machinePath(QStringLiteral("opt/Quarrow"));
}
QString SetupEnvironment::tallyhubFolder() const
{
    return machinePath(QStringLiteral("opt/Quarrow/Tallyhub"));
}
QString SetupEnvironment::commonAppDataFolder() const
{
    return machinePath(QStringLiteral("usr/share"));
}
QString SetupEnvironment::makerDataFolder() const
{
    return machinePath(QStringLiteral("usr/share/Quarrow"));
}
QString SetupEnvironment::factoryDataFolder() const
{
    return machinePath(QStringLiteral("usr/share/Quarrow/Lumetra 6"));
}
QString SetupEnvironment::applicationsFolder() const
{
    return machinePath(QStringLiteral("usr/share/applications"));
}
QString SetupEnvironment::mimeFolder() const
{
    return machinePath(QStringLiteral("usr/share/mime"));
}
QString SetupEnvironment::machineConfigFolder() const
{
    return machinePath(QStringLiteral("etc/Quarrow"));
}
QString SetupEnvironment::uninstallEntriesFolder() const
{
    return machinePath(QStringLiteral("etc/Quarrow/uninstall"));
}
QString SetupEnvironment::machineRegistryFile() const
{
    return machineConfigFolder() + QStringLiteral("/registry.ini");
}
QString SetupEnvironment::userApplicationsFolder() const
{
    return m_dataHome + QStringLiteral("/applications");
}
QString SetupEnvironment::userConfigFile() const
{
    return m_configHome + QStringLiteral("/Quarrow/Lumetra 6.conf");
}
QString SetupEnvironment::userRegistryFile() const
{
    return m_configHome + QStringLiteral("/Quarrow/setup-registry.ini");
}

void SetupEnvironment::giveToDesktopUser(const QString& path) const
{
    if (m_uid < 0)
        return;
    // Ownership of the user's own folders matters more than a failed chown.
    [[maybe_unused]] int ignored = ::chown(QFile::encodeName(path).constData(), uid_t(m_uid), gid_t(m_gid));
}

void SetupEnvironment::giveMadeFolder(const QString& folder) const
{
    // A home of "/" (a service account's) would make the machine the user's.
    const QString home = QDir::cleanPath(m_home);
    if (m_home.isEmpty() || home == QLatin1String("/"))
        return;
    // The added slash matters: for home /home/u, /home/u/.config passes but /home/u2 does not.
    const QString made = QDir::cleanPath(folder);
    if (made == home || made.startsWith(home + QLatin1Char('/')))
        giveToDesktopUser(made);
}

int SetupEnvironment::makeUserFolders(const QString& folder) const
{
    // Each folder handed to the callback goes through the home test, so one outside the home keeps
    // its owner.
    return MakeFolders(folder, -1, [this](const QString& made) { giveMadeFolder(made); });
}
