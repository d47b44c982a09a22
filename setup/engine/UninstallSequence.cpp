#include "setup/engine/UninstallSequence.h"

#include "setup/engine/Hosts.h"
#include "setup/engine/PathComponents.h"
#include "setup/engine/RemovalOperations.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace UninstallSequence {

QString UninstallEntryFile(const SetupEnvironment& env, const QString& product)
{
    return env.uninstallEntriesFolder() + QLatin1Char('/') + SetupContext(product).uninstallEntryName() +
           QStringLiteral(".ini");
}

bool IsAcceptableProductName(const SetupEnvironment& env, const QString& name, QString* reason)
{
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (name.trimmed().isEmpty())
        return refuse(LoadResString(IdsNoProductName));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")) ||
        name.contains(QChar(0)) || name.contains(QLatin1Char('\n')))
        return refuse(LoadResString(IdsNotAProductName).arg(name));
    if (!QFileInfo(UninstallEntryFile(env, name)).isFile())
        return refuse(LoadResString(IdsProductNotInstalled).arg(name, UninstallEntryFile(env, name)));
    return true;
}

namespace {

// Older products kept their automation plug-in records flat in
// "Stratofix 4" (named by "Stratofix 3") or under "Stratofix 3\Pictavo 3":
// moved into a product key each, they count as other products' references.
void MigrateLegacyStratofixReferences(RegistryStore& registry)
{
    const QString current = SetupContext::stratofixKey();
    const QString older = QStringLiteral("Software\\Quarrow\\Shared Components\\Stratofix 3");
    for (const QString& name : registry.valueNames(RegistryRoot::User, older)) {
        const QString data = registry.read(RegistryRoot::User, current, name);
        registry.write(RegistryRoot::User, current + QStringLiteral("\\Lumetra 3"), name, data);
        registry.deleteValue(RegistryRoot::User, current, name);
    }
    const QString pictavo = older + QStringLiteral("\\Pictavo 3");
    const QStringList names = registry.valueNames(RegistryRoot::User, pictavo);
    if (names.isEmpty())
        return;
    for (const QString& name : names)
        registry.write(
            RegistryRoot::User, current + QStringLiteral("\\Pictavo 3"), name,
            ReplaceAll(registry.read(RegistryRoot::User, pictavo, name), QStringLiteral("\\\\"), QStringLiteral("\\")));
    registry.deleteTree(RegistryRoot::User, older, QStringLiteral("Pictavo 3"));
}

// Files another product's automation plug-in record still lists.
QStringList OtherStratofixReferences(const RegistryStore& registry, const QString& product)
{
    const QString key = SetupContext::stratofixKey();
    QStringList others;
    for (const QString& sub : registry.subkeys(RegistryRoot::User, key)) {
        if (sub == product)
            continue;
        for (const QString& value : registry.valueNames(RegistryRoot::User, key + QLatin1Char('\\') + sub))
            others.append(registry.read(RegistryRoot::User, key + QLatin1Char('\\') + sub, value));
    }
    return others;
}

// The automation plug-in copies only this product lists go.
void ReleaseStratofixReferences(RegistryStore& registry, const QString& product, const InstallRecord& record,
                                const QStringList& others)
{
    const QString key = SetupContext::stratofixKey();
    const QString mine = key + QLatin1Char('\\') + product;
    for (const QString& value : registry.valueNames(RegistryRoot::User, mine)) {
        const QString path = registry.read(RegistryRoot::User, mine, value);
        // A per-user value only points at files the log also lists.
        if (!others.contains(path) && record.listsFile(path))
            RemovalOperations::DeleteFileAndEmptyParents(path, record);
    }
    registry.deleteTree(RegistryRoot::User, key, product);
}

} // namespace

int UninstallProduct(const SetupEnvironment& env, RegistryStore& registry, const QString& product, QString* reason)
{
    if (!IsAcceptableProductName(env, product, reason))
        return EINVAL;
    const SetupContext context(product);
    const QString logFolder = env.makerProgramFolder() + QLatin1Char('/') + product;
    InstallRecord record(env, logFolder);
    // A plug-in folder chosen outside the root counts as an install root
    // when the install logged the product folder it made inside it.
    for (const QString& host : registry.subkeys(RegistryRoot::User, context.hostsKey())) {
        const QString folder = registry.read(RegistryRoot::User, context.hostsKey() + QLatin1Char('\\') + host,
                                             QStringLiteral("PluginPath"));
        const PathComponents parts(folder);
        if (record.listsFolder(folder) && parts.components().size() >= 3 &&
            parts.components().mid(parts.components().size() - 2) ==
                QStringList{QStringLiteral("Quarrow"), context.product}) {
            PathComponents chosen = parts;
            chosen.RemoveLast();
            chosen.RemoveLast();
            record.addInstallRoot(chosen.ToString());
        }
    }

    MigrateLegacyStratofixReferences(registry);
    const QStringList sharedFiles = OtherStratofixReferences(registry, product);

    // 1. Every file the install logged, but a shared copy another product still lists.
    for (const QString& file : record.files()) {
        if (!sharedFiles.contains(file))
            RemovalOperations::DeleteFileAndEmptyParents(file, record);
    }

    // 2. Factory documents left in the factory folder, when the install made it.
    const QString factory = env.makerDataFolder() + QLatin1Char('/') + product;
    if (record.mayRemoveFolder(factory)) {
        RemovalOperations::DeleteFilesMatching(factory, QStringLiteral("*.pdf"), nullptr);
        RemovalOperations::RemoveFactorySettingFiles(factory);
    }

    // 3. The shared setting-document handler, with its last reference.
    RemovalOperations::ReleaseTallyhubReference(registry, product);

    // 4. Automation plug-in references.
    ReleaseStratofixReferences(registry, product, record, sharedFiles);

    // 5. Shortcuts: the records only point at files the log lists.
    for (const QString& value : registry.valueNames(RegistryRoot::User, context.shortcutsKey())) {
        const QString path = registry.read(RegistryRoot::User, context.shortcutsKey(), value);
        if (record.listsFile(path))
            RemovalOperations::DeleteFileAndEmptyParents(path, record);
    }
    registry.deleteTree(RegistryRoot::User, context.shortcutsKey(), QString());

    // 6. Plug-in folders per host, when the install created them.
    for (const QString& host : registry.subkeys(RegistryRoot::User, context.hostsKey())) {
        const QString hostKey = context.hostsKey() + QLatin1Char('\\') + host;
        const QString folder = registry.read(RegistryRoot::User, hostKey, QStringLiteral("PluginPath"));
        if (!folder.isEmpty() && record.mayRemoveFolder(folder))
            RemovalOperations::DeleteFolderTree(folder);
        registry.deleteTree(RegistryRoot::User, context.hostsKey(), host);
    }

    // 7. The program folder values and the uninstall entry.
    for (const char* value : {"StandalonePath64", "StandalonePath32"})
        registry.deleteValue(RegistryRoot::User, context.installationKey, QString::fromLatin1(value));
    SystemUtilities::DeleteFileBounded(UninstallEntryFile(env, product));

    // 8. The logs, then every folder the install created that is empty now.
    for (const char* name : {"files.log", "directories.log", "versions.ini"})
        SystemUtilities::DeleteFileBounded(logFolder + QLatin1Char('/') + QString::fromLatin1(name));
    for (const QString& folder : record.foldersDeepestFirst()) {
        if (record.insideInstallRoots(folder))
            ::rmdir(QFile::encodeName(folder).constData());
    }
    return 0;
}

} // namespace UninstallSequence
