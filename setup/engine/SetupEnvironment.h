#pragma once

#include <QString>

// Where the setup programs put things on this machine. Every machine path
// lies under root (default "/"), so a whole install can run in a temporary
// folder; per-user paths belong to the desktop user, which under sudo is
// SUDO_USER and not root.
class SetupEnvironment
{
public:
    // Reads HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_DESKTOP_DIR, SUDO_USER.
    static SetupEnvironment fromSystem(const QString& root = QStringLiteral("/"));

    QString root() const { return m_root; }
    QString machinePath(const QString& relative) const;

    bool is64BitSystem() const { return m_is64; }
    void setIs64BitSystem(bool is64) { m_is64 = is64; }
    // Whether the setup runs with the rights to change the system (root):
    // only then may it install the distribution's packages.
    bool isAdministrator() const { return m_admin; }
    void setIsAdministrator(bool admin) { m_admin = admin; }

    // The desktop user (differs from the process's user under sudo).
    QString userHome() const { return m_home; }
    QString configHome() const { return m_configHome; }
    QString dataHome() const { return m_dataHome; }
    QString desktopFolder() const { return m_desktop; }
    int desktopUid() const { return m_uid; } // -1 when files need no new owner
    int desktopGid() const { return m_gid; }
    QString desktopUserName() const { return m_userName; }

    QString programFolder() const;       // <root>/opt/Quarrow/Lumetra 6
    QString makerProgramFolder() const;  // <root>/opt/Quarrow
    QString tallyhubFolder() const;      // <root>/opt/Quarrow/Tallyhub
    QString commonAppDataFolder() const; // <root>/usr/share
    QString makerDataFolder() const;     // <root>/usr/share/Quarrow
    QString factoryDataFolder() const;   // <root>/usr/share/Quarrow/Lumetra 6
    QString applicationsFolder() const;  // <root>/usr/share/applications
    QString mimeFolder() const;          // <root>/usr/share/mime
    QString machineConfigFolder() const; // <root>/etc/Quarrow
    QString uninstallEntriesFolder() const;
    QString userApplicationsFolder() const;
    QString userConfigFile() const; // the program's preferences, read by the filter plug-in
    QString machineRegistryFile() const;
    QString userRegistryFile() const;
    QString logFolder() const { return programFolder(); }

    // Makes a file written into the user's home belong to the desktop user.
    void giveToDesktopUser(const QString& path) const;
    // A folder the setup made belongs to the desktop user when it is that
    // user's home or lies inside it: under sudo the setup writes as root.
    void giveMadeFolder(const QString& folder) const;
    // Makes the missing folders of a path in the user's home, with the modes
    // the umask gives, and hands each on as giveMadeFolder does: 0 or errno.
    int makeUserFolders(const QString& folder) const;

    void setPayloadFolder(const QString& folder) { m_payload = folder; }
    QString payloadFolder() const { return m_payload; }

private:
    QString m_root = QStringLiteral("/");
    QString m_home;
    QString m_configHome;
    QString m_dataHome;
    QString m_desktop;
    QString m_userName;
    QString m_payload;
    int m_uid = -1;
    int m_gid = -1;
    bool m_is64 = true;
    bool m_admin = false;
};
