#include "library/exchange/Importer.h"

#include "imageio/ImageIO2Factory.h"
#include "ipc/host/RemoteHostAdapter.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"

#include <QFileInfo>

QStringList Importer::SupportedExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

void Importer::ImportPath(const QString& path, QStringList& imported, RejectedFiles* rejected)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        ImportFolder(QDir(path), imported, rejected);
        return;
    }
    if (SupportedExtensions().contains(info.suffix().toLower())) {
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(path);
        DBManager::instance()->AddItem(item);
        imported.append(path);
        emit FilesAdded();
    } else if (rejected) {
        rejected->rejected = true;
        rejected->paths.append(path);
    }
}

void Importer::ImportPath(const QString& path, RejectedFiles* rejected)
{
    QStringList imported;
    ImportPath(path, imported, rejected);
}

void Importer::ImportFolder(const QDir& folder, QStringList& imported, RejectedFiles* rejected)
{
    QSet<QString> visiting;
    importFolder(folder, imported, rejected, visiting);
}

void Importer::importFolder(const QDir& folder, QStringList& imported, RejectedFiles* rejected, QSet<QString>& visiting)
{
    if (!folder.exists()) {
        if (rejected) {
            rejected->rejected = true;
            rejected->paths.append(folder.absolutePath());
        }
        return;
    }
    // A link back into a folder being walked would recurse for ever: each
    // real folder is walked at most once per import.
    const QString canonical = folder.canonicalPath();
    if (visiting.contains(canonical))
        return;
    visiting.insert(canonical);

    QStringList patterns;
    for (const QString& extension : SupportedExtensions())
        patterns << QStringLiteral("*.") + extension;
    const QFileInfoList files = folder.entryInfoList(patterns, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files)
        ImportPath(file.absoluteFilePath(), imported, rejected);

    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& sub : folders)
        importFolder(QDir(sub.absoluteFilePath()), imported, rejected, visiting);
}

void Importer::ImportFiles(const QStringList& paths, RejectedFiles* rejected)
{
    for (const QString& path : paths)
        ImportPath(path, rejected);
}

void Importer::ImportFileList(const QStringList& paths, RejectedFiles* rejected)
{
    ImportFiles(paths, rejected);
}

void Importer::ImportHostImage(RemoteHostAdapter& adapter)
{
    DBManager* library = DBManager::instance();
    // A kept-alive program gets a new session start for every replay: the
    // document replaces the earlier one, or the export would write back twice.
    const QString hostPath = QLatin1String(kHostImagePath);
    for (const MediaItemPtr& old : library->GetItemsForPath(hostPath))
        library->RemoveItem(old);
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(hostPath);
    const IntRect rect = adapter.getHostImageRect();
    // Without a document this is (0, 0): the size is then asked of the host
    // at the first query.
    item->SetImageSize({rect.right - rect.left, rect.bottom - rect.top});
    library->AddItem(item);
    emit FilesAdded();
}

QString Importer::rejectedFilesMessage(const RejectedFiles& rejected)
{
    return tr("Cannot process these files, they are in the wrong file format:\n\n%1").arg(rejected.paths.join(','));
}
