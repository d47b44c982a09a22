#pragma once

#include "setup/engine/InstallJob.h"
#include "setup/engine/InstallModel.h"
#include "setup/engine/Payload.h"
#include "tests/support/QtPrinters.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// A temporary install root with a home folder, a seeded image-editor host
// and the environment pointing at them.
struct SetupSandbox
{
    SetupSandbox();
    ~SetupSandbox();

    QString root() const { return dir.path() + QStringLiteral("/root"); }
    QString home() const { return root() + QStringLiteral("/home/user"); }
    QString hostPlugins() const { return root() + QStringLiteral("/opt/editor/Plug-ins"); }
    QString programFolder() const { return root() + QStringLiteral("/opt/Quarrow/Lumetra 6"); }
    QString factoryFolder() const { return root() + QStringLiteral("/usr/share/Quarrow/Lumetra 6"); }
    // Seeds a host under SOFTWARE\Adobe\Photoshop\<version> in the 64-bit view.
    void seedHost(const QString& version, const QString& pluginFolder, int view = 2);

    SetupEnvironment env() const;

    // Installs with the fixture payload (or payload), the seeded hosts and
    // the custom 64-bit folders; returns the job's end state.
    bool install(const QStringList& customFolders = {}, const QString& payload = QString());
    int uninstall(const QString& product = QStringLiteral("Lumetra 6"));

    QTemporaryDir dir;
    QByteArray savedHome;
    QByteArray savedConfig;
    QByteArray savedData;
    QStringList failures;
    QStringList logged;
};

// Every file and folder below path with a content hash for files, so two
// snapshots differ when anything was added, removed or changed.
QMap<QString, QString> Snapshot(const QString& path);
QString FixturePayload();
// A copy of the fixture payload in the sandbox's folder name, to change.
QString CopyFixturePayload(const SetupSandbox& s, const QString& name);
QByteArray ReadAll(const QString& path);
void WriteText(const QString& path, const QByteArray& text);
QStringList LogLines(const QString& path);
// A zip archive of (name, content) entries, made with minizip.
void WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries,
              const QDateTime& when = QDateTime::currentDateTime());
