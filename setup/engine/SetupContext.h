#pragma once

#include <QString>

// The maker and product words and every key path and fixed name built from
// them; the installer and the uninstaller build the identical record.
struct SetupContext
{
    SetupContext();
    explicit SetupContext(const QString& productName);

    QString maker;
    QString product;
    QString productKey;      // Software\Quarrow\Lumetra 6
    QString installationKey; // productKey\installation
    QString photoshopKey;    // SOFTWARE\Adobe\Photoshop
    QString installationIdFileName;
    QString serverPathValueName;

    QString hostsKey() const { return installationKey + QStringLiteral("\\hosts"); }
    QString shortcutsKey() const { return installationKey + QStringLiteral("\\shortcuts"); }
    QString uninstallEntryName() const { return maker + QLatin1Char(' ') + product; }

    static QString defaultProduct() { return QStringLiteral("Lumetra 6"); }
    static QString tallyhubKey() { return QStringLiteral("Software\\Quarrow\\Shared Components\\Tallyhub"); }
    static QString stratofixKey() { return QStringLiteral("Software\\Quarrow\\Shared Components\\Stratofix 4"); }
    static QString installerKey() { return QStringLiteral("Software\\Quarrow\\Installer"); }
};
