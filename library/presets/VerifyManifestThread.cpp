/*
 * Walks the factory folders, then the user folders, and looks up the key of every setting file
 * found in a snapshot of the library. Unless the manifest already proved stale, it then looks for
 * a listed file that is gone. The thread runs this on its own copy of the snapshot and keeps the
 * result under m_mutex until findings() copies it out.
 */
#include "library/presets/VerifyManifestThread.h"

#include <QDir>
#include <QFileInfo>

#include "base/qt/FolderListing.h"
#include "library/presets/SettingsManager.h"

namespace {

// Returns false when the check can stop: the manifest is stale.
bool checkFolder(const QString& folder, bool user, const QString& root, const ManifestSnapshot& snapshot,
                 ManifestFindings& findings, QSet<QString>& visited)
{
    const QDir dir(folder);
    const QString canonical = dir.canonicalPath();
    // canonicalPath() is empty for a folder that does not exist, so a missing root counts as
    // checked. The visited set ends loops made by symbolic links.
    if (canonical.isEmpty() || visited.contains(canonical))
        return true;
    visited.insert(canonical);
    const bool recent = folder.endsWith(QLatin1String("Recently Used/"));
    const QFileInfoList files = FolderListing::entries(dir.path(), FolderListing::Files, QStringLiteral(".f1s"),
                                                       FolderListing::Order::ByNameIgnoringCase);
    for (const QFileInfo& file : files) {
        const QString path = QDir::cleanPath(file.absoluteFilePath());
        if (!path.startsWith(root + QLatin1Char('/')))
            continue;
        // The path keeps its leading slash: root "/a" and file "/a/b/c.f1s" give "/b/c.f1s".
        const QString key = SettingsManager::SettingKey(path.mid(root.size()), user, recent);
        if (snapshot.keys.contains(key))
            continue;
        // An unknown user file is noted and the walk goes on; an unknown factory file ends it.
        if (user) {
            findings.unknownUserFiles = true;
            continue;
        }
        findings.manifestStale = true;
        return false;
    }
    for (const QFileInfo& sub : FolderListing::entries(dir.path(), FolderListing::Folders)) {
        if (!checkFolder(dir.absolutePath() + QLatin1Char('/') + sub.fileName() + QLatin1Char('/'), user, root,
                         snapshot, findings, visited))
            return false;
    }
    return true;
}

} // namespace

ManifestFindings verifyManifest(const ManifestSnapshot& snapshot)
{
    ManifestFindings findings;
    QSet<QString> visited;
    checkFolder(snapshot.factoryRoot, false, snapshot.factoryRoot, snapshot, findings, visited);
    // Folders reachable from both roots are thus checked under each.
    visited.clear();
    checkFolder(snapshot.userRoot, true, snapshot.userRoot, snapshot, findings, visited);
    if (!findings.manifestStale) {
        for (const auto& file : snapshot.files) {
            if (!QFileInfo::exists(file.second)) {
                findings.manifestStale = true;
                break;
            }
        }
    }
    return findings;
}

VerifyManifestThread::VerifyManifestThread(ManifestSnapshot snapshot, QObject* parent)
    : QThread(parent)
    , m_snapshot(std::move(snapshot))
{
}

VerifyManifestThread::~VerifyManifestThread()
{
    // run() works on the members, so it must end before they are destroyed.
    wait();
    std::lock_guard<std::mutex> lock(m_mutex);
}

ManifestFindings VerifyManifestThread::findings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_findings;
}

void VerifyManifestThread::run()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_findings = verifyManifest(m_snapshot);
}
