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
#include <QPair>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <functional>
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

// A message box holds a dozen lines of paths and reasons: up to six are
// named, else the first five and how many more.
constexpr int NamedFailures = 6;

QString FailureList(const QStringList& failures)
{
    if (failures.size() <= NamedFailures)
        return failures.join(QLatin1Char('\n'));
    return failures.mid(0, NamedFailures - 1).join(QLatin1Char('\n')) + QLatin1Char('\n') +
           LoadResString(IdsAndMoreFailures).arg(failures.size() - (NamedFailures - 1));
}

} // namespace

QString UninstallFailureText(const QStringList& failures)
{
    if (failures.size() == 1)
        return LoadResString(IdsUninstallRecordsKept).arg(failures.first());
    return LoadResString(IdsUninstallSeveralKept).arg(FailureList(failures));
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

// Each failure that left something of the install in place, and why
// (naming the file or the store), once: a store that cannot be written
// fails every change of it alike.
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
        if (r != 0 && r != ENOENT)
            note({m_registry.lastError()});
    }
    // r: a removal's result; a file that is already gone is no failure.
    void checkRemoval(int r, const QString& path)
    {
        if (r != 0 && r != ENOENT)
            note({LoadResString(IdsCannotRemove).arg(path, SystemUtilities::SystemErrorText(r))});
    }
    void note(const QStringList& failures)
    {
        for (const QString& failure : failures) {
            if (!m_failures.contains(failure))
                m_failures.append(failure);
        }
    }
    bool failed() const { return !m_failures.isEmpty(); }
    const QStringList& failures() const { return m_failures; }

private:
    const RegistryStore& m_registry;
    QStringList m_failures;
};

bool Holds(const QString& folder, const QString& path)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The folders the install made that which(folder) picks, deepest first:
// each must go once it is empty. Returns those that stayed for another
// reason than what is still in them.
QStringList RemoveEmptyFolders(const InstallRecord& record, const std::function<bool(const QString&)>& which,
                               RecordChanges& changes)
{
    QStringList stayed;
    for (const QString& folder : record.foldersDeepestFirst()) {
        if (!record.insideInstallRoots(folder) || !which(folder))
            continue;
        if (::rmdir(QFile::encodeName(folder).constData()) == 0 || errno == ENOENT || errno == ENOTEMPTY ||
            errno == EEXIST)
            continue;
        changes.checkRemoval(errno, folder);
        stayed.append(folder);
    }
    return stayed;
}

// The folders that only the records' removal empties (the log folder, the
// entry's, and those the install made above them) go after the records,
// too late to keep these for a second run: one whose parent cannot be
// changed is told before. leaving: the clean paths that go with the records.
void CheckEmptiedFolders(const InstallRecord& record, QString folder, QStringList leaving, RecordChanges& changes)
{
    while (record.mayRemoveFolder(folder)) {
        const QStringList present =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : present) {
            if (!leaving.contains(folder + QLatin1Char('/') + name))
                return; // it stays anyway
        }
        const QString parent = QFileInfo(folder).path();
        if (::access(QFile::encodeName(parent).constData(), W_OK | X_OK) != 0) {
            changes.checkRemoval(errno, folder);
            return;
        }
        leaving = QStringList{folder};
        folder = parent;
    }
}

// Removes the records a second run needs, all or none: each is renamed
// aside in its folder first, which fails as its deletion would (a busy
// file, a folder that cannot be changed), and only once all are aside does
// any go, the entry last. 0, or the error of what could not be; the ones
// aside are then put back.
int RemoveRecords(const QStringList& files, RecordChanges& changes)
{
    struct Aside
    {
        QString path;
        QString aside;
    };
    QList<Aside> moved;
    auto putBack = [&moved](int last) {
        for (int i = last; i >= 0; --i)
            ::rename(QFile::encodeName(moved[i].aside).constData(), QFile::encodeName(moved[i].path).constData());
    };
    for (const QString& file : files) {
        const QFileInfo info(file);
        const QString aside = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".removing");
        if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0) {
            moved.append({file, aside});
            continue;
        }
        const int r = errno;
        if (r == ENOENT)
            continue;
        changes.checkRemoval(r, file);
        putBack(moved.size() - 1);
        return r;
    }
    for (int i = moved.size() - 1; i >= 0; --i) {
        const int r = SystemUtilities::DeleteFileBounded(moved[i].aside);
        if (r != 0 && r != ENOENT) {
            changes.checkRemoval(r, moved[i].path);
            putBack(i);
            return r;
        }
    }
    return 0;
}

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
    // for good while the entry and the logs that name them went. Nothing
    // is touched then.
    for (RegistryRoot root : {RegistryRoot::Machine, RegistryRoot::User}) {
        if (registry.checkReadable(root) != 0) {
            if (reason)
                *reason = UninstallFailureText({registry.lastError()});
            return EINVAL;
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
    // a run that cannot change them leaves a second run what it needs
    // (step 9).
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
        QStringList left;
        RemovalOperations::DeleteFilesMatching(factory, QStringLiteral("*.pdf"), nullptr, {}, &left);
        RemovalOperations::RemoveFactorySettingFiles(factory, {}, &left);
        changes.note(left);
    }

    // 3. The shared setting-document handler, with its last reference.
    QStringList handlerFailures;
    if (RemovalOperations::ReleaseTallyhubReference(registry, product, &handlerFailures) != 0)
        changes.note(handlerFailures.isEmpty() ? QStringList{registry.lastError()} : handlerFailures);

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
    QList<QPair<QString, QString>> clearedHosts; // name, folder
    for (const QString& host : registry.subkeys(RegistryRoot::User, context.hostsKey())) {
        const QString hostKey = context.hostsKey() + QLatin1Char('\\') + host;
        const QString folder = registry.read(RegistryRoot::User, hostKey, QStringLiteral("PluginPath"));
        QStringList left;
        if (!folder.isEmpty() && record.mayRemoveFolder(folder) &&
            RemovalOperations::DeleteFolderTree(folder, &left) != 0) {
            // The record stays with the folder it names.
            changes.note(left);
            continue;
        }
        clearedHosts.append({host, InstallRecord::clean(folder)});
    }

    // 7. Every other folder the install created, empty now; the ones that
    // hold the records go with them.
    const QString entryFolder = InstallRecord::clean(QFileInfo(entryFile).path());
    const QString cleanLogFolder = InstallRecord::clean(logFolder);
    auto holdsRecords = [&](const QString& folder) {
        return Holds(folder, cleanLogFolder) || Holds(folder, entryFolder);
    };
    const QStringList stayed = RemoveEmptyFolders(
        record, [&](const QString& folder) { return !holdsRecords(folder); }, changes);
    for (const auto& host : clearedHosts) {
        // A folder above the plug-ins that stayed keeps the record: it
        // names the root a second run removes that folder from.
        if (std::none_of(stayed.begin(), stayed.end(),
                         [&](const QString& folder) { return Holds(folder, host.second); }))
            changes.check(registry.deleteTree(RegistryRoot::User, context.hostsKey(), host.first));
    }

    // 8. The program folder values.
    for (const char* value : {"StandalonePath64", "StandalonePath32"})
        changes.check(registry.deleteValue(RegistryRoot::User, context.installationKey, QString::fromLatin1(value)));

    // 9. The records last: records or files left behind would keep a shared
    // handler or name removed files for good, so while anything stays the
    // entry, the uninstaller and the logs stay for a second run.
    QStringList records{entryFile};
    if (record.listsFile(uninstaller))
        records.append(uninstaller);
    for (const char* name : {"versions.ini", "directories.log", "files.log"})
        records.append(logFolder + QLatin1Char('/') + QString::fromLatin1(name));
    QStringList leaving;
    for (const QString& file : records)
        leaving.append(InstallRecord::clean(file));
    for (const QString& folder : {cleanLogFolder, entryFolder})
        CheckEmptiedFolders(record, folder, leaving, changes);
    if (changes.failed() || RemoveRecords(records, changes) != 0) {
        if (reason)
            *reason = UninstallFailureText(changes.failures());
        return EIO;
    }
    RemoveEmptyFolders(record, holdsRecords, changes);
    if (changes.failed()) {
        // Only empty folders stayed, and no record that could run again.
        if (reason)
            *reason = FailureList(changes.failures());
        return EIO;
    }
    return 0;
}

} // namespace UninstallSequence
