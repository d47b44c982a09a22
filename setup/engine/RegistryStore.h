#pragma once

#include "setup/engine/SetupEnvironment.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

enum class RegistryRoot { Machine, User };

// RegistryView: 2 the 64-bit view, 1 the 32-bit view, anything else the
// default view of the installer (the 32-bit view on a 64-bit system).
using RegistryView = int;

// Keys and text values kept in INI files: machine values in
// <root>/etc/Quarrow/registry.ini, user values in the desktop user's
// configuration folder. Machine sections carry their view ("[64:key]",
// "[32:key]"), so a value written in one view is not seen in the other; user
// values have one view, as per-user keys have on the system this mirrors.
// Every change is written at once as a complete new file.
class RegistryStore
{
public:
    explicit RegistryStore(const SetupEnvironment& env);

    QString read(RegistryRoot root, const QString& key, const QString& value, RegistryView view = 0) const;
    int write(RegistryRoot root, const QString& key, const QString& value, const QString& data, RegistryView view = 0);
    // 0 also when there is no such value; otherwise lastError() says why.
    int deleteValue(RegistryRoot root, const QString& key, const QString& value, RegistryView view = 0);
    // Deletes subkey (empty: key's own values and subkeys) with everything below.
    int deleteTree(RegistryRoot root, const QString& key, const QString& subkey, RegistryView view = 0);
    // 0 when the store of root is missing or can be read, else why not
    // (lastError() names it). Changes of a store that cannot be read fail
    // with this error and write nothing.
    int checkReadable(RegistryRoot root) const;
    bool keyExists(RegistryRoot root, const QString& key, RegistryView view = 0) const;
    QStringList valueNames(RegistryRoot root, const QString& key, RegistryView view = 0) const;
    QStringList subkeys(RegistryRoot root, const QString& key, RegistryView view = 0) const;

    // Multi-strings: entries joined by NUL; an empty list deletes the value.
    QStringList readMulti(const QString& key, const QString& value) const;
    int writeMulti(const QString& key, const QString& value, const QStringList& entries);

    const SetupEnvironment& environment() const { return m_env; }
    // Why the last failed change could not be written (naming the file).
    QString lastError() const { return m_lastError; }

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    using Hive = QList<Section>;

    QString fileOf(RegistryRoot root) const;
    // "" when the view cannot be reached (64-bit view on a 32-bit system).
    QString sectionName(RegistryRoot root, const QString& key, RegistryView view, bool* reachable) const;
    // failure: 0, or why a store that is there could not be read (then
    // lastError() names it and the hive is empty).
    Hive load(RegistryRoot root, int* failure) const;
    int save(RegistryRoot root, const Hive& hive) const;

    SetupEnvironment m_env;
    mutable QString m_lastError;
};
