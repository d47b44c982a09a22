#include "setup/engine/UninstallSequence.h"

#include "base/qt/AtomicFileReplacer.h"
#include "setup/engine/Hosts.h"
#include "setup/engine/PathComponents.h"
#include "setup/engine/Payload.h"
#include "setup/engine/RemovalOperations.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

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

// The temporaries of the files' writers that a run killed midway left.
void RemovePartialCopies(const QStringList& files, const QStringList& shared)
{
    QMap<QString, QSet<QString>> byFolder;
    for (const QString& file : files) {
        if (!shared.contains(file))
            byFolder[QFileInfo(file).path()].insert(QFileInfo(file).fileName());
    }
    const QString mark = AtomicFileReplacer::temporaryMark();
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        const QStringList present =
            QDir(it.key()).entryList({QLatin1Char('*') + mark + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
        for (const QString& name : present) {
            for (const QString& logged : it.value()) {
                if (AtomicFileReplacer::isTemporaryOf(name, logged)) {
                    SystemUtilities::DeleteFileBounded(it.key() + QLatin1Char('/') + name);
                    break;
                }
            }
        }
    }
}

// The first failure that left something of the install in place, and why
// (naming the file or the store).
class RecordChanges
{
public:
    explicit RecordChanges(const RegistryStore& registry)
        : m_registry(registry)
    {
    }
    // r: a record change's result; nothing to delete is no failure.
    void check(int r)
    {
        if (r != 0 && r != ENOENT && m_failure.isEmpty())
            m_failure = m_registry.lastError();
    }
    // r: a removal's result; a file that is already gone is no failure.
    void checkRemoval(int r, const QString& path)
    {
        if (r != 0 && r != ENOENT && m_failure.isEmpty())
            m_failure = LoadResString(IdsCannotRemove).arg(path, SystemUtilities::SystemErrorText(r));
    }
    void note(const QString& failure)
    {
        if (m_failure.isEmpty())
            m_failure = failure;
    }
    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

private:
    const RegistryStore& m_registry;
    QString m_failure;
};

// The automation plug-in copies only this product lists go.
void ReleaseStratofixReferences(RegistryStore& registry, const QString& product, const InstallRecord& record,
                                const QStringList& others, RecordChanges& changes)
{
    const QString key = SetupContext::stratofixKey();
    const QString mine = key + QLatin1Char('\\') + product;
    for (const QString& value : registry.valueNames(RegistryRoot::User, mine)) {
        const QString path = registry.read(RegistryRoot::User, mine, value);
        // A per-user value only points at files the log also lists.
        if (!others.contains(path) && record.listsFile(path))
            changes.checkRemoval(RemovalOperations::DeleteFileAndEmptyParents(path, record), path);
    }
    changes.check(registry.deleteTree(RegistryRoot::User, key, product));
}

} // namespace

int UninstallProduct(const SetupEnvironment& env, RegistryStore& registry, const QString& product, QString* reason)
{
    if (!IsAcceptableProductName(env, product, reason))
        return EINVAL;
    // A store that cannot be read would look empty: its records would stay
    // for good while the entry and the logs that name them went.
    for (RegistryRoot root : {RegistryRoot::Machine, RegistryRoot::User}) {
        if (registry.checkReadable(root) != 0) {
            if (reason)
                *reason = LoadResString(IdsUninstallRecordsKept).arg(registry.lastError());
            return EIO;
        }
    }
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

    RecordChanges changes(registry);
    MigrateLegacyStratofixReferences(registry);
    const QStringList sharedFiles = OtherStratofixReferences(registry, product);

    // 1. Every file the install logged, but a shared copy another product
    // still lists; first the half-written copies a stopped run left beside
    // them.
    RemovePartialCopies(record.files(), sharedFiles);
    // The entry and the uninstaller go last, once the records are changed:
    // a run that cannot change them leaves a second run what it needs.
    const QString entryFile = UninstallEntryFile(env, product);
    const QString uninstaller = logFolder + QLatin1Char('/') + PayloadNames::uninstallerFile();
    for (const QString& file : record.files()) {
        const QString clean = InstallRecord::clean(file);
        if (!sharedFiles.contains(file) && clean != InstallRecord::clean(entryFile) &&
            clean != InstallRecord::clean(uninstaller))
            changes.checkRemoval(RemovalOperations::DeleteFileAndEmptyParents(file, record), file);
    }

    // 2. Factory documents left in the factory folder, when the install made it.
    const QString factory = env.makerDataFolder() + QLatin1Char('/') + product;
    if (record.mayRemoveFolder(factory)) {
        RemovalOperations::DeleteFilesMatching(factory, QStringLiteral("*.pdf"), nullptr);
        RemovalOperations::RemoveFactorySettingFiles(factory);
    }

    // 3. The shared setting-document handler, with its last reference.
    QString handlerFailure;
    if (RemovalOperations::ReleaseTallyhubReference(registry, product, &handlerFailure) != 0)
        changes.note(handlerFailure.isEmpty() ? registry.lastError() : handlerFailure);

    // 4. Automation plug-in references.
    ReleaseStratofixReferences(registry, product, record, sharedFiles, changes);

    // 5. Shortcuts: the records only point at files the log lists.
    for (const QString& value : registry.valueNames(RegistryRoot::User, context.shortcutsKey())) {
        const QString path = registry.read(RegistryRoot::User, context.shortcutsKey(), value);
        if (record.listsFile(path))
            changes.checkRemoval(RemovalOperations::DeleteFileAndEmptyParents(path, record), path);
    }
    changes.check(registry.deleteTree(RegistryRoot::User, context.shortcutsKey(), QString()));

    // 6. Plug-in folders per host, when the install created them.
    for (const QString& host : registry.subkeys(RegistryRoot::User, context.hostsKey())) {
        const QString hostKey = context.hostsKey() + QLatin1Char('\\') + host;
        const QString folder = registry.read(RegistryRoot::User, hostKey, QStringLiteral("PluginPath"));
        QString left;
        if (!folder.isEmpty() && record.mayRemoveFolder(folder) &&
            RemovalOperations::DeleteFolderTree(folder, &left) != 0) {
            // The record stays with the folder it names.
            changes.note(left);
            continue;
        }
        changes.check(registry.deleteTree(RegistryRoot::User, context.hostsKey(), host));
    }

    // 7. The program folder values and the uninstall entry.
    for (const char* value : {"StandalonePath64", "StandalonePath32"})
        changes.check(registry.deleteValue(RegistryRoot::User, context.installationKey, QString::fromLatin1(value)));
    if (changes.failed()) {
        // Records or files left behind would keep a shared handler or name
        // removed files for good: the entry, the uninstaller and the logs
        // stay for a second run.
        if (reason)
            *reason = LoadResString(IdsUninstallRecordsKept).arg(changes.failure());
        return EIO;
    }
    // The entry first: one that cannot be deleted keeps the uninstaller it
    // names.
    const int entryRemoved = SystemUtilities::DeleteFileBounded(entryFile);
    changes.checkRemoval(entryRemoved, entryFile);
    if (record.listsFile(uninstaller) && !changes.failed())
        changes.checkRemoval(SystemUtilities::DeleteFileBounded(uninstaller), uninstaller);
    if (changes.failed()) {
        if (reason)
            *reason = LoadResString(IdsUninstallRecordsKept).arg(changes.failure());
        return EIO;
    }

    // 8. The logs, then every folder the install created that is empty now.
    for (const char* name : {"files.log", "directories.log", "versions.ini"}) {
        const QString log = logFolder + QLatin1Char('/') + QString::fromLatin1(name);
        changes.checkRemoval(SystemUtilities::DeleteFileBounded(log), log);
    }
    for (const QString& folder : record.foldersDeepestFirst()) {
        if (record.insideInstallRoots(folder))
            ::rmdir(QFile::encodeName(folder).constData());
    }
    if (changes.failed()) {
        if (reason)
            *reason = LoadResString(IdsUninstallRecordsKept).arg(changes.failure());
        return EIO;
    }
    return 0;
}

} // namespace UninstallSequence
