#include "library/exchange/Importer.h"

#include "base/qt/FolderListing.h"
#include "imageio/ImageIO2Factory.h"
#include "ipc/host/RemoteHostAdapter.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The files and the folders in `folder`, whatever bytes their names hold: a
// photograph named in Latin-1 by an older camera is listed like any other.
// Hidden names stay out, as they always did: the "._photo.jpg" companions
// other systems leave beside photographs.
void listFolder(const QDir& folder, QFileInfoList& files, QFileInfoList& folders)
{
    const QFileInfoList entries =
        FolderListing::entries(folder.absolutePath(), FolderListing::Files | FolderListing::Folders, QString(),
                               FolderListing::Order::Unsorted);
    for (const QFileInfo& info : entries) {
        if (info.isDir())
            folders.append(info);
        else
            files.append(info);
    }
}

} // namespace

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

    QFileInfoList files;
    QFileInfoList folders;
    listFolder(folder, files, folders);
    const QStringList extensions = SupportedExtensions();
    for (const QFileInfo& file : files) {
        if (extensions.contains(file.suffix().toLower()))
            ImportPath(file.absoluteFilePath(), imported, rejected);
    }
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
