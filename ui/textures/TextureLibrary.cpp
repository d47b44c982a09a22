/*
 * Finds, imports, rewrites and deletes the texture files on disk, and makes the pictures that
 * stand behind or replace thumbnails. A texture is a set of files with a common base name: the
 * image, "_thumb.png" and the ".f1s" descriptor. A Catalog lists one layer type: beginScan()
 * empties it when a rescan is pending, then scanFolder() adds the matching textures of one folder.
 * Import and rewrite change files and a record but no catalog, so a new texture is listed after a
 * later scan. Both report failure through error, which they clear first.
 */
#include "ui/textures/TextureLibrary.h"

#include "base/qt/FolderListing.h"
#include "imageio/QImageIO2.h"
#include "library/cache/MediaCacheServices.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/overlay/SingleLayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace TextureLibrary {

namespace {

QString tr(const char* text)
{
    // Free functions have no tr() of their own, so these texts are looked up in the dialog's
    // translation context.
    return QCoreApplication::translate("TextureEditDlg", text);
}

// Image endings in order of preference: scanFolder() takes the first one that exists beside the
// descriptor. With both "a.jpg" and "a.png" present, a factory texture uses the first and a user
// texture the second.
const QStringList& suffixOrder(bool isUser)
{
    static const QStringList factory{QStringLiteral("_rgb.jpg"), QStringLiteral("_rgba.jpg"), QStringLiteral(".tiff"),
                                     QStringLiteral(".jpg"), QStringLiteral(".png")};
    static const QStringList user{QStringLiteral(".png"), QStringLiteral(".tiff"), QStringLiteral(".jpg"),
                                  QStringLiteral("_rgb.jpg"), QStringLiteral("_rgba.jpg")};
    return isUser ? user : factory;
}

// "_%1" with r1 * 32767 + r2 in hexadecimal: two draws of 0..32767 each, so
// that the tag keeps the form of the tags already on users' disks.
QString drawRandomTag()
{
    QRandomGenerator* random = QRandomGenerator::global();
    const quint32 r1 = random->bounded(32768u);
    const quint32 r2 = random->bounded(32768u);
    // The largest value is 32767 * 32767 + 32767 = 1073709056, which fits in 32 bits. Draws of 1
    // and 1 give 32768, so "_8000". Different draws can give the same tag, so importTexture()
    // still checks for existing files.
    return QStringLiteral("_") + QString::number(r1 * 32767u + r2, 16);
}

// The layer text a texture applies: base with the blend mode and rotation;
// with an image name (a new texture), switched on and naming that image.
QString layerText(const QString& base, const QString& imageName, int blendMode, bool autoRotate)
{
    SingleLayer layer;
    layer.fromString(base);
    // The test is for null, not empty: rewriteTexture() passes QString() to keep the stored image
    // name and on/off state.
    if (!imageName.isNull()) {
        layer.enabled = true;
        layer.setName(imageName);
    }
    layer.blendMode = blendMode;
    layer.keepOrientation = autoRotate ? 0 : 1;
    return layer.toString();
}

void removeIfPresent(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

} // namespace

QString factoryTexturesFolder()
{
    const MediaCacheServices& services = MediaCacheServices::instance();
    const QString data = services.factoryDataFolder ? services.factoryDataFolder() : QString();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Textures/");
}

QString userTexturesFolder()
{
    const MediaCacheServices& services = MediaCacheServices::instance();
    const QString folder = services.userTexturesFolder ? services.userTexturesFolder() : QString();
    // Asking for the folder also creates it. Callers append file names directly, so the path from
    // the service has to end with a slash.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// These names are compared with the type stored in descriptors, so they are not translated. The
// words shown to the user come from panelWordForLayerKey().
QString typeNameForLayerKey(int layerKey)
{
    switch (layerKey) {
    case kKeyBorderLayer: return QStringLiteral("Border");
    case kKeyTexturesLayer: return QStringLiteral("DustScratch");
    case kKeyLightLeakLayer: return QStringLiteral("LightLeak");
    default: return QString();
    }
}

QString panelWordForLayerKey(int layerKey)
{
    switch (layerKey) {
    case kKeyBorderLayer: return tr("Border");
    case kKeyTexturesLayer: return tr("Texture");
    case kKeyLightLeakLayer: return tr("Light Effect");
    default: return QString();
    }
}

const QImage& checkerboard()
{
    static const QImage board = [] {
        QImage image(100, 100, QImage::Format_ARGB32);
        for (int y = 0; y < 100; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < 100; ++x) {
                // Squares of 5 x 5 pixels: (0, 0) gives 0 + 0, even and lighter; (5, 0) gives 0 +
                // 1, odd and darker; (5, 5) gives 2 and is lighter again.
                const bool even = ((y / 5) + (x / 5)) % 2 == 0;
                line[x] = even ? qRgb(80, 80, 80) : qRgb(64, 64, 64);
            }
        }
        return image;
    }();
    return board;
}

QPixmap composeOnCheckerboard(const QPixmap& p)
{
    // An opaque picture comes back unchanged in its own size; one with an alpha channel comes back
    // as 100 x 100, drawn from the top left corner.
    if (!p.hasAlphaChannel())
        return p;
    QImage composed = checkerboard().copy();
    QPainter painter(&composed);
    painter.drawPixmap(0, 0, p);
    painter.end();
    return QPixmap::fromImage(composed);
}

QPixmap blankThumbnail()
{
    QPixmap blank(100, 100);
    blank.fill(QColor(48, 48, 48));
    return blank;
}

void Catalog::beginScan()
{
    // Without a pending rescan the lists stay and the next scan adds to them. The flag is not
    // reset here.
    if (!rescanPending)
        return;
    textures.clear();
    newTextures.clear();
    byImagePath.clear();
}

void Catalog::scanFolder(const QString& folder, bool isUser)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    const QFileInfoList descriptors = FolderListing::entries(dir.path(), FolderListing::Files, QStringLiteral(".f1s"),
                                                             FolderListing::Order::Unsorted);
    const QString root = dir.absolutePath();
    for (const QFileInfo& descriptor : descriptors) {
        if (!descriptor.isReadable())
            continue;
        const QString fileName = descriptor.fileName();
        // Cuts the four characters of the ending: "Film_8000.f1s" gives "Film_8000", the base for
        // the image and the thumbnail.
        const QString base = fileName.endsWith(QLatin1String(".f1s")) ? fileName.chopped(4) : fileName;
        const QString basePath = root + QLatin1Char('/') + base;
        QString image;
        for (const QString& suffix : suffixOrder(isUser)) {
            if (QFileInfo(basePath + suffix).isFile()) {
                image = basePath + suffix;
                break;
            }
        }
        if (image.isEmpty())
            continue;
        auto def = std::make_shared<TextureDef>(image, basePath + QStringLiteral("_thumb.png"),
                                                basePath + QStringLiteral(".f1s"));
        // setLayerKey() sets the expected type, but type() then reads the descriptor and returns
        // the type found there. The comparison therefore drops textures of other layers as well as
        // those whose descriptor cannot be read.
        def->setLayerKey(layerKey);
        if (def->type() != typeName)
            continue;
        def->setUser(isUser);
        // The image path identifies a texture. When a folder is scanned again without clearing,
        // the record already listed stays and the new one is dropped.
        if (byImagePath.contains(image))
            continue;
        byImagePath.insert(image, def);
        newTextures.append(def);
        textures.append(def);
    }
    // Sorts the whole list, not just this folder's part, so factory and user textures end up mixed
    // by name. The comparison is case-sensitive: "Zebra" comes before "apple". newTextures keeps
    // the order of discovery.
    std::sort(textures.begin(), textures.end(),
              [](const TextureDefPtr& a, const TextureDefPtr& b) { return a->name() < b->name(); });
}

TextureDefPtr Catalog::findByFileName(const QString& path) const
{
    // The folder part is ignored, as layer texts name just the file. If two folders hold the same
    // file name, the first in list order is returned.
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.isEmpty())
        return nullptr;
    for (const TextureDefPtr& def : textures) {
        if (def->imageFileName() == fileName)
            return def;
    }
    return nullptr;
}

TextureDefPtr Catalog::listedFor(const TextureDefPtr& def) const
{
    if (!def)
        return nullptr;
    // A record from before a rescan is no longer in the list; its image path leads to the record
    // that replaced it, or to null when the texture is gone.
    if (textures.contains(def))
        return def;
    return byImagePath.value(def->imageFile());
}

void splitImportName(const QString& fileName, QString& base, QString& extension)
{
    base = fileName;
    for (const char* ending : {".jpeg", ".jpg", ".tiff", ".tif", ".png"}) {
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
            base = fileName.left(fileName.size() - int(qstrlen(ending)));
            break;
        }
    }
    // "Film.JPEG" gives "Film" and ".jpg". The short forms matter because scanFolder() looks for
    // ".jpg" and ".tiff" but not for ".jpeg" or ".tif". A name with none of these endings keeps
    // its full text as base and gets an empty extension.
    extension = fileName.mid(base.size()).toLower();
    if (extension == QLatin1String(".jpeg"))
        extension = QStringLiteral(".jpg");
    else if (extension == QLatin1String(".tif"))
        extension = QStringLiteral(".tiff");
}

TextureDefPtr importTexture(const ImportRequest& request, QString& error)
{
    error.clear();
    const QString folder = userTexturesFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        error = tr("Cannot create the textures folder %1.").arg(folder);
        return nullptr;
    }
    QString base;
    QString extension;
    splitImportName(request.fileName, base, extension);
    // A name such as ".png" leaves no base, and a slash would put the files in another folder.
    if (base.isEmpty() || request.fileName.contains(QLatin1Char('/'))) {
        error = tr("Cannot import %1: not a usable file name.").arg(request.fileName);
        return nullptr;
    }

    // A fresh tag until none of the three files exists, so an import never
    // takes over another texture's files.
    QString taggedBase;
    QString imagePath;
    QString descriptorPath;
    QString thumbnailPath;
    // Gives up after 64 taken names, which also ends the loop if a tag function supplied by the
    // caller keeps returning the same tag.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 64) {
            error = tr("Cannot import %1: no free file name in %2.").arg(request.fileName, folder);
            return nullptr;
        }
        taggedBase = base + (request.drawTag ? request.drawTag() : drawRandomTag());
        imagePath = folder + taggedBase + extension;
        descriptorPath = folder + taggedBase + QStringLiteral(".f1s");
        thumbnailPath = folder + taggedBase + QStringLiteral("_thumb.png");
        if (!QFileInfo::exists(imagePath) && !QFileInfo::exists(descriptorPath) && !QFileInfo::exists(thumbnailPath))
            break;
    }

    QFile source(request.sourcePath);
    // From here on, each failing step removes the files made so far, so a failed import leaves no
    // partial texture behind.
    if (!source.copy(imagePath)) {
        error = tr("Cannot copy %1 to %2: %3.").arg(request.sourcePath, imagePath, source.errorString());
        removeIfPresent(imagePath);
        return nullptr;
    }

    // The thumbnail is optional: without a preview no file is written, and the record shows the
    // blank picture.
    if (request.preview) {
        QImageIO2 writer(thumbnailPath);
        WriteImageResult written;
        writer.write(written, request.preview, thumbnailPath, QString(), nullptr);
        if (!written.succeeded() || !QFileInfo(thumbnailPath).isFile()) {
            error = tr("Cannot write %1: %2.").arg(thumbnailPath, describeWriteResult(written));
            removeIfPresent(thumbnailPath);
            QFile::remove(imagePath);
            return nullptr;
        }
    }

    auto def = std::make_shared<TextureDef>(imagePath, thumbnailPath, descriptorPath);
    const QString defaultText = ParameterRegistry::instance().defaultValue(request.layerKey).toString();
    const QString text = layerText(defaultText, taggedBase + extension, request.blendMode, request.autoRotate);
    def->setCategory(request.category);
    def->setName(request.name);
    def->setLayerKey(request.layerKey);
    def->setLayerConfig(request.layerKey, text);
    def->setUser(true);
    // Has to come before parameters() and type() below: on an unmarked record they would try to
    // read the descriptor, which does not exist yet, and the type would be cleared.
    def->markDescriptorLoaded();
    QString reason;
    // The descriptor is written last. Scans start from descriptors, so a texture cannot be listed
    // before its image and thumbnail are in place.
    if (!def->parameters().save(descriptorPath, def->type(), &reason)) {
        error = tr("Cannot write %1: %2.").arg(descriptorPath, reason);
        removeIfPresent(descriptorPath);
        removeIfPresent(thumbnailPath);
        QFile::remove(imagePath);
        return nullptr;
    }
    return def;
}

bool rewriteTexture(TextureDef& texture, int layerKey, const QString& name, const QString& category, int blendMode,
                    bool autoRotate, QString& error)
{
    error.clear();
    // Reading the old text first also loads the descriptor, so the setters below work on the
    // stored document. It is read under the record's present key and stored again under layerKey.
    const QString text = layerText(texture.layerConfig(texture.layerKey()), QString(), blendMode, autoRotate);
    texture.setCategory(category);
    texture.setName(name);
    texture.setLayerKey(layerKey);
    texture.setLayerConfig(layerKey, text);
    texture.setUser(true);
    texture.markDescriptorLoaded();
    QString reason;
    if (!texture.parameters().save(texture.descriptorFile(), texture.type(), &reason)) {
        error = tr("Cannot write %1: %2.").arg(texture.descriptorFile(), reason);
        return false;
    }
    return true;
}

void deleteTexture(const TextureDef& texture)
{
    // Removes the three files and ignores failures, such as a missing thumbnail. The record and
    // its place in a catalog stay until a rescan clears them.
    QFile::remove(texture.imageFile());
    QFile::remove(texture.thumbnailFile());
    QFile::remove(texture.descriptorFile());
}

} // namespace TextureLibrary
