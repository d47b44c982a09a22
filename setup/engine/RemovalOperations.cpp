/*
 * Takes an installation away again, guided by what its logs recorded. An InstallRecord loads both
 * logs once and then answers whether a path was logged and whether a folder may go;
 * DeleteFileAndEmptyParents asks it before each rmdir. The pattern and tree removals consult no
 * record and rest on the folder given, a keep set and length checks. Results travel as errno
 * values, with ENOENT for nothing there, while readable texts gather in the optional failures
 * list.
 */
#include "setup/engine/RemovalOperations.h"

#include "setup/engine/InstallSteps.h"
#include "setup/engine/PathComponents.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

// Keeps a reference to env, so env must outlive the record. A relative line or one with a dot
// component is dropped by clean(), and lookups clean their argument too, so both sides compare in
// one spelling. The list keeps the log's order, the set answers lookups, and a file logged twice
// is listed once.
InstallRecord::InstallRecord(const SetupEnvironment& env, const QString& logFolder)
    : m_env(env)
    , m_logFolder(logFolder)
{
    for (const QByteArray& line : SystemUtilities::ReadLogLines(logFolder + QStringLiteral("/files.log"))) {
        const QString path = clean(QString::fromUtf8(line));
        if (!path.isEmpty() && !m_files.contains(path)) {
            m_files.insert(path);
            m_fileList.append(path);
        }
    }
    for (const QByteArray& line : SystemUtilities::ReadLogLines(logFolder + QStringLiteral("/directories.log"))) {
        const QString path = clean(QString::fromUtf8(line));
        if (!path.isEmpty())
            m_folders.insert(path);
    }
}

// An empty result means the path is refused; "/" is refused too, as it has no components.
QString InstallRecord::clean(const QString& path)
{
    const PathComponents parts(path);
    if (!parts.isAbsolute() || parts.hasDotComponent() || parts.components().isEmpty())
        return QString();
    return parts.ToString();
}

QStringList InstallRecord::foldersDeepestFirst() const
{
    QStringList folders(m_folders.begin(), m_folders.end());
    // A folder has more slashes than its parent, so /opt/Quarrow/Tallyhub (3) comes before
    // /opt/Quarrow (2) and is emptied out of it first. The name breaks ties because the set has no
    // fixed order.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        const int da = a.count(QLatin1Char('/'));
        const int db = b.count(QLatin1Char('/'));
        return da != db ? da > db : a < b;
    });
    return folders;
}

bool InstallRecord::insideInstallRoots(const QString& path) const
{
    const QString p = clean(path);
    if (p.isEmpty() || p.count(QLatin1Char('/')) < 2)
        return false; // never "/" or a top-level folder
    const QString root = m_env.root();
    // The folder a user lives in is never ours to remove.
    if (clean(m_env.userHome()) == p || clean(root) == p)
        return false;
    // The added slash keeps root /tmp/a from matching /tmp/ab. Root "/" needs its own test, since
    // "//" begins no clean path.
    if (root == QLatin1String("/") || p.startsWith(root + QLatin1Char('/')))
        return true;
    // An extra root does not match itself here, only what lies below it.
    for (const QString& extra : m_extraRoots) {
        if (p.startsWith(extra + QLatin1Char('/')))
            return true;
    }
    return false;
}

void InstallRecord::addInstallRoot(const QString& folder)
{
    // A top-level folder such as /opt is silently ignored; accepting it would put everything below
    // it inside the install roots.
    const QString p = clean(folder);
    if (!p.isEmpty() && p.count(QLatin1Char('/')) >= 2 && !m_extraRoots.contains(p))
        m_extraRoots.append(p);
}

namespace RemovalOperations {

namespace {

// Ignores 0 and ENOENT, so callers can pass a result on without testing it first.
void noteFailure(QStringList* failures, const QString& path, int error)
{
    if (failures && error != 0 && error != ENOENT)
        failures->append(LoadResString(IdsCannotRemove).arg(path, SystemUtilities::SystemErrorText(error)));
}

} // namespace

int ClearReadOnly(const QString& path)
{
    return SystemUtilities::ClearReadOnly(path);
}

int DeleteFileAndEmptyParents(const QString& path, const InstallRecord& record)
{
    const int r = SystemUtilities::DeleteFileBounded(path);
    // A file already gone still leads on to its parents, so a repeated run can clear folders left
    // earlier.
    if (r != 0 && r != ENOENT)
        return r;
    // rmdir refuses a folder with content, which serves as the emptiness test and ends the climb.
    // The climb also ends at the first folder not logged, at the latest at "/", which clean()
    // refuses. The result stays that of the file.
    for (QString folder = QFileInfo(path).path(); record.mayRemoveFolder(folder); folder = QFileInfo(folder).path()) {
        if (::rmdir(QFile::encodeName(folder).constData()) != 0)
            break;
    }
    return r;
}

int DeleteFilesMatching(const QString& folder, const QString& pattern, int* counter, const QSet<QString>& keep,
                        QStringList* failures)
{
    if (folder.size() < 5)
        return EINVAL;
    // One deletion is enough for 0: a failure neither replaces an earlier success nor survives a
    // later one. A caller that must know of each failure has to pass failures.
    int result = ENOENT;
    const QFileInfoList files = QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::System);
    for (const QFileInfo& file : files) {
        if (file.fileName().startsWith(QLatin1Char('.')))
            continue;
        // keep holds clean absolute paths, so the path needs the same form to be found there.
        const QString path = QDir::cleanPath(file.absoluteFilePath());
        if (keep.contains(path)) {
            // Counted as found: the walk then goes where it would go had
            // everything been deleted.
            if (counter)
                ++*counter;
            continue;
        }
        const int r = SystemUtilities::DeleteFileBounded(path);
        if (r == 0 || r == ENOENT) {
            result = 0;
            if (counter)
                ++*counter;
        } else {
            noteFailure(failures, path, r);
            if (result != 0)
                result = r;
        }
    }
    return result;
}

int RemoveFactorySettingFiles(const QString& folder, const QSet<QString>& keep, QStringList* failures)
{
    const QFileInfoList subs = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& sub : subs) {
        // Following a link could lead the walk out of folder and delete files elsewhere.
        if (sub.fileName().startsWith(QLatin1Char('.')) || sub.isSymLink())
            continue;
        const QString path = sub.absoluteFilePath();
        int count = 0;
        // Remembers the length of the list, to tell below whether this folder's files already
        // added a failure.
        const int failed = failures ? int(failures->size()) : 0;
        for (const char* pattern : {"*.f1s", "*.png", "*.jpg", "*.jpeg", "*.txt"})
            DeleteFilesMatching(path, QString::fromLatin1(pattern), &count, keep, failures);
        // With A/x.png the count is 1 and A itself is removed if empty. With B/C/y.txt the count
        // for B is 0, so the walk goes down and removes C, while B stays even if now empty.
        if (count == 0) {
            RemoveFactorySettingFiles(path, keep, failures);
            continue;
        }
        // It stays when it holds kept files or files of other kinds; a file
        // that could not be deleted is told already.
        if (::rmdir(QFile::encodeName(path).constData()) != 0 && errno != ENOTEMPTY && errno != EEXIST &&
            errno != ENOENT && (!failures || failures->size() == failed))
            noteFailure(failures, path, errno);
    }
    return 0;
}

int DeleteFolderTree(const QString& folder, QStringList* failures)
{
    // Refuses "/opt" (one slash) as well as anything clean() turns into an empty string.
    const QString clean = InstallRecord::clean(folder);
    if (clean.size() < 4 || clean.count(QLatin1Char('/')) < 2)
        return EINVAL;
    int result = 0;
    QDirIterator it(clean, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        int r = 0;
        // A link to a folder takes the file branch, so the walk never enters its target.
        if (entry.isDir() && !entry.isSymLink()) {
            r = DeleteFolderTree(entry.absoluteFilePath(), failures);
        } else {
            r = SystemUtilities::DeleteFileBounded(entry.absoluteFilePath());
            noteFailure(failures, entry.absoluteFilePath(), r);
        }
        // Keeps the first error but goes on, so that as much as possible is removed.
        if (r != 0 && r != ENOENT && result == 0)
            result = r;
    }
    // For a folder that never existed the loop finds nothing and rmdir sets ENOENT, which gives 0.
    if (QDir().rmdir(clean) || errno == ENOENT)
        return result;
    const int r = errno;
    // A folder left because something inside it stayed is told by that.
    if (result == 0)
        noteFailure(failures, clean, r);
    // An error from inside wins over the ENOTEMPTY it causes here.
    return result != 0 ? result : r;
}

// Each product holds one value under the shared key, named after it, with the folder as data.
// While another product's value exists, just this product's value is deleted.
int ReleaseTallyhubReference(RegistryStore& registry, const QString& product, QStringList* failures)
{
    const QString key = SetupContext::tallyhubKey();
    const QStringList names = registry.valueNames(RegistryRoot::Machine, key);
    if (names.size() == 1 && names.first() == product) {
        // The last reference: the shared copy and the association go. The
        // reference stays until all of it is gone, so that a second run
        // finishes what a failure left.
        const SetupEnvironment& env = registry.environment();
        const QString folder = registry.read(RegistryRoot::Machine, key, product);
        int left = 0;
        // The tree is deleted only when the recorded folder is the expected one; a value naming
        // another place must not get that place removed.
        if (InstallRecord::clean(folder) == InstallRecord::clean(env.tallyhubFolder()))
            left = DeleteFolderTree(folder, failures);
        for (const QString& file : {InstallSteps::MimePackageFile(env.mimeFolder()),
                                    InstallSteps::HandlerDesktopFile(env.applicationsFolder())}) {
            const int r = SystemUtilities::DeleteFileBounded(file);
            if (r != 0 && r != ENOENT) {
                noteFailure(failures, file, r);
                left = left != 0 ? left : r;
            }
        }
        QString why;
        // Runs after the two files are deleted, so the caches are rebuilt without them.
        const int refreshed =
            InstallSteps::RefreshAssociationCaches(nullptr, env.mimeFolder(), env.applicationsFolder(), &why);
        if (refreshed != 0 && refreshed != ENOENT) {
            // The type database may now lack the system's own types and
            // still name ours.
            if (failures)
                failures->append(why);
            left = left != 0 ? left : refreshed;
        }
        if (left != 0)
            return left;
        // The empty subkey clears the key's own values too, including product's. The deleteValue
        // below then finds nothing, which counts as 0.
        const int r = registry.deleteTree(RegistryRoot::Machine, key, QString());
        if (r != 0 && r != ENOENT) {
            if (failures)
                failures->append(registry.lastError());
            return r;
        }
    }
    const int r = registry.deleteValue(RegistryRoot::Machine, key, product);
    if (r != 0 && failures)
        failures->append(registry.lastError());
    return r;
}

} // namespace RemovalOperations
