#pragma once

#include "ui/textures/TextureDef.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>

class VxImageBuffer;

// The overlay textures on disk: the two folders, the scan of one folder for
// one layer type, and the file operations on the user's own textures.
namespace TextureLibrary {

// The installed textures ("<factory data>/Textures/"); empty when there is
// no factory data. The same folder the media cache resolves names in.
QString factoryTexturesFolder();
// The user's textures folder, created when missing; the media cache's own.
QString userTexturesFolder();

// "Border", "DustScratch", "LightLeak" for the three layer keys; empty otherwise.
QString typeNameForLayerKey(int layerKey);
// The layer as the panel names it ("Border", "Texture", "Light Effect"), translated.
QString panelWordForLayerKey(int layerKey);

// 100 x 100 opaque grey cells of 5 x 5 pixels, drawn once per process.
const QImage& checkerboard();
// p over the checkerboard when p has an alpha channel, else p itself.
QPixmap composeOnCheckerboard(const QPixmap& p);
// What a texture without thumbnail file shows.
QPixmap blankThumbnail();

// One layer type's list of textures, as a chooser holds it.
class Catalog
{
public:
    Catalog(int layerKey, const QString& typeName)
        : layerKey(layerKey)
        , typeName(typeName)
    {
    }

    // Empties the lists when a rescan is pending (the flag itself is the
    // chooser's to clear when it rebuilds).
    void beginScan();
    // Adds the folder's textures of this type that are not listed yet and
    // sorts the whole list by name.
    void scanFolder(const QString& folder, bool isUser);
    // The first listed texture whose image file name equals that of path.
    TextureDefPtr findByFileName(const QString& path) const;
    // The listed record for the image of def (def itself when listed).
    TextureDefPtr listedFor(const TextureDefPtr& def) const;

    const int layerKey;
    const QString typeName;
    bool rescanPending = false;
    QList<TextureDefPtr> textures;    // sorted by name
    QList<TextureDefPtr> newTextures; // added since the last list build
    QHash<QString, TextureDefPtr> byImagePath;
};

struct ImportRequest
{
    QString sourcePath; // the chosen file
    QString fileName;   // its file name as the dialog shows it
    int layerKey = 0;
    QString name;
    QString category;
    int blendMode = 0;
    bool autoRotate = true;
    std::shared_ptr<VxImageBuffer> preview; // the chosen image at 100 x 100, may be empty
    // Draws the "_<hex>" tag; empty: two pseudo-random draws of 0..32767.
    std::function<QString()> drawTag;
};

// "Photo.JPEG" -> base "Photo", extension ".jpg"; ".tif" becomes ".tiff".
void splitImportName(const QString& fileName, QString& base, QString& extension);

// Copies the image into the user folder under a fresh tag, writes its
// thumbnail and then its descriptor. On any failure it removes what it made
// and returns null with the reason in error; no existing file is replaced.
TextureDefPtr importTexture(const ImportRequest& request, QString& error);
// Writes the texture's descriptor again with the new name, category, blend
// mode and auto-rotation; the image and thumbnail stay.
bool rewriteTexture(TextureDef& texture, int layerKey, const QString& name, const QString& category, int blendMode,
                    bool autoRotate, QString& error);
// Removes image, thumbnail and descriptor, each on its own.
void deleteTexture(const TextureDef& texture);

} // namespace TextureLibrary
