/*
 * Checks how textures are found on disk, imported, rewritten and drawn, using real files in a
 * factory and a user folder. A scan pairs each descriptor with its image and fills a Catalog with
 * shared records, which later scans keep until a rescan is asked for. An import copies the picture
 * under a tagged name, adds a descriptor and, given a preview, a thumbnail. importTexture takes no
 * target folder, yet its files are looked for in folders.user, so the TextureFolders object has to
 * exist before the call. Results are mostly judged by building a new TextureDef from the written
 * files, so that the values come from disk and not from memory.
 */
#include "TextureTestSupport.h"

#include "base/qt/FileNameCodec.h"
#include "imageio/ImageIO2Factory.h"
#include "params/ParameterKeys.h"
#include "params/SettingKeys.h"
#include "ui/textures/TextureLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>

#include <gtest/gtest.h>

using namespace TextureLibrary;

namespace {

// Keeps catalog order and drops the folder, so one comparison covers the sorting and which image
// file was picked for each descriptor.
QStringList listedImages(const Catalog& catalog)
{
    QStringList names;
    for (const TextureDefPtr& def : catalog.textures)
        names << QFileInfo(def->imageFile()).fileName();
    return names;
}

// Supplies the picture an ImportRequest carries as its preview, from which the import makes the
// thumbnail.
std::shared_ptr<VxImageBuffer> readAt100(const QString& path)
{
    std::shared_ptr<VxImageBuffer> buffer;
    ReadImageResult result;
    createImageIO2(path)->readScaled(result, buffer, 100, 100, nullptr);
    return buffer;
}

// Sorted by name so that whole lists can be compared: "." sorts before "_", which puts "x.png"
// ahead of "x_thumb.png".
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(TextureLibraryScan, ImageSuffixOrderDependsOnTheFolder)
{
    TextureFolders folders;
    // Both folders get the same three files: the descriptor for "x" and two candidate images,
    // x.png and x_rgb.jpg. The factory scan takes x_rgb.jpg and the user scan x.png, so the folder
    // kind alone decides, and one descriptor yields one texture.
    for (const QString& folder : {folders.factory, folders.user}) {
        writeTexture(folder, QStringLiteral("x"), kKeyBorderLayer, QStringLiteral("X"), QStringLiteral("Plain"),
                     QStringLiteral(".png"));
        writePicture(folder + QStringLiteral("x_rgb.jpg"), 10, 10, false);
    }
    Catalog factory(kKeyBorderLayer, QStringLiteral("Border"));
    factory.scanFolder(folders.factory, false);
    EXPECT_EQ(listedImages(factory), QStringList{QStringLiteral("x_rgb.jpg")});
    Catalog user(kKeyBorderLayer, QStringLiteral("Border"));
    // The second argument tells the scan that this is the user folder; it sets the suffix order
    // and also what isUser() answers for the records.
    user.scanFolder(folders.user, true);
    EXPECT_EQ(listedImages(user), QStringList{QStringLiteral("x.png")});
    ASSERT_EQ(user.textures.size(), 1);
    EXPECT_TRUE(user.textures.first()->isUser());
    EXPECT_FALSE(factory.textures.first()->isUser());
}

TEST(TextureLibraryScan, SkipsWhatIsNotATextureOfTheType)
{
    TextureFolders folders;
    const QString f = folders.factory;
    // Beta is written before Alpha, so the order of creation cannot produce the expected list.
    writeTexture(f, QStringLiteral("b"), kKeyBorderLayer, QStringLiteral("Beta"), QStringLiteral("Plain"));
    writeTexture(f, QStringLiteral("a"), kKeyBorderLayer, QStringLiteral("Alpha"), QStringLiteral("Plain"));
    // Another layer type, an image of no listed suffix, an upper-case
    // extension and a document that does not parse.
    writeTexture(f, QStringLiteral("leak"), kKeyLightLeakLayer, QStringLiteral("Leak"), QStringLiteral("Side"));
    writeTexture(f, QStringLiteral("y"), kKeyBorderLayer, QStringLiteral("Y"), QStringLiteral("Plain"));
    // The descriptor y.f1s stays behind without an image the scan would look for, and so gives no
    // entry.
    QFile::rename(f + QStringLiteral("y_rgb.jpg"), f + QStringLiteral("y_alpha.jpg"));
    writeTexture(f, QStringLiteral("upper"), kKeyBorderLayer, QStringLiteral("Upper"), QStringLiteral("Plain"));
    // The content remains valid; just the extension's case changes, which shows that descriptors
    // are matched case-sensitively.
    QFile::rename(f + QStringLiteral("upper.f1s"), f + QStringLiteral("upper.F1S"));
    // Gives the broken descriptor a proper image, so its unreadable XML is the one reason to skip
    // it.
    writePicture(f + QStringLiteral("broken_rgb.jpg"), 10, 10, false);
    QFile broken(f + QStringLiteral("broken.f1s"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<setting");
    broken.close();

    Catalog borders(kKeyBorderLayer, QStringLiteral("Border"));
    borders.scanFolder(f, false);
    EXPECT_EQ(listedImages(borders), (QStringList{QStringLiteral("a_rgb.jpg"), QStringLiteral("b_rgb.jpg")}))
        << "sorted by name, the rest skipped";
    // Scanning the same folder for the other type finds the leak, which proves that the border
    // scan passed it over for its type and not because it was unreadable.
    Catalog leaks(kKeyLightLeakLayer, QStringLiteral("LightLeak"));
    leaks.scanFolder(f, false);
    EXPECT_EQ(listedImages(leaks), QStringList{QStringLiteral("leak_rgb.jpg")});

    // A second pass without a rescan adds nothing twice; a rescan starts anew.
    const TextureDefPtr first = borders.textures.first();
    // Emptied first so that anything the second pass took for new would be seen.
    borders.newTextures.clear();
    borders.scanFolder(f, false);
    EXPECT_EQ(borders.textures.size(), 2);
    EXPECT_TRUE(borders.newTextures.isEmpty());
    EXPECT_EQ(borders.textures.first(), first);
    // The flag is set before beginScan so that the following scan builds new records instead of
    // keeping the known ones.
    borders.rescanPending = true;
    borders.beginScan();
    borders.scanFolder(f, false);
    EXPECT_NE(borders.textures.first(), first) << "a rescan lists new records";
    // Code that still holds a record from before a rescan can get to the current one this way; the
    // two are matched by their image.
    EXPECT_EQ(borders.listedFor(first), borders.textures.first()) << "an old record finds its image's new one";
    EXPECT_EQ(first->name(), QStringLiteral("Alpha")) << "the old record is still whole";
}

TEST(TextureLibraryScan, FindsTexturesByTheirExactFileName)
{
    TextureFolders folders;
    // "Alpha" sorts first and its file name ends with the other's.
    writeTexture(folders.factory, QStringLiteral("xa"), kKeyBorderLayer, QStringLiteral("Alpha"), QStringLiteral("P"));
    writeTexture(folders.factory, QStringLiteral("a"), kKeyBorderLayer, QStringLiteral("Beta"), QStringLiteral("P"));
    Catalog catalog(kKeyBorderLayer, QStringLiteral("Border"));
    catalog.scanFolder(folders.factory, false);
    ASSERT_TRUE(catalog.findByFileName(QStringLiteral("a_rgb.jpg")));
    EXPECT_EQ(catalog.findByFileName(QStringLiteral("a_rgb.jpg"))->name(), QStringLiteral("Beta"));
    // A folder in front of the name makes no difference, but the file name itself must match in
    // full and in case.
    EXPECT_EQ(catalog.findByFileName(folders.factory + QStringLiteral("a_rgb.jpg"))->name(), QStringLiteral("Beta"));
    EXPECT_FALSE(catalog.findByFileName(QStringLiteral("_rgb.jpg")));
    EXPECT_FALSE(catalog.findByFileName(QStringLiteral("A_RGB.JPG")));
    EXPECT_FALSE(catalog.findByFileName(QString()));
}

// A texture whose files were named in Latin-1 by another program is listed
// like any other: the descriptor is found by its raw name.
TEST(TextureLibraryScan, ListsATextureNamedInLatin1)
{
    // Must come before any file is named, because the conversion between QString and raw file
    // names depends on it.
    FileNameCodec::install();
    TextureFolders folders;
    // The byte E9 is not valid UTF-8 by itself, so it is carried in the string as the lone
    // surrogate 0xDC00 + 0xE9 = 0xDCE9.
    const QString base = QStringLiteral("caf") + QChar(0xDCE9);
    writeTexture(folders.user, base, kKeyBorderLayer, QStringLiteral("Cafe"), QStringLiteral("Plain"));
    // Confirms through the raw bytes that the descriptor on disk is really named with the single
    // byte E9; without this the scan could pass on an ordinary UTF-8 name.
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(QFile::encodeName(folders.user) + "caf\xe9.f1s")));
    Catalog catalog(kKeyBorderLayer, QStringLiteral("Border"));
    catalog.scanFolder(folders.user, true);
    EXPECT_EQ(listedImages(catalog), QStringList{base + QStringLiteral("_rgb.jpg")});
}

TEST(TextureLibraryImport, NamesTheFilesAfterTheImportedFile)
{
    // Just the last suffix is split off, so "a.png.png" keeps "a.png" as its base. The suffix is
    // lower-cased and brought to one spelling, .JPEG to .jpg and .TIF to .tiff, while a name
    // without a dot gets an empty extension.
    const struct
    {
        const char* file;
        const char* base;
        const char* extension;
    } cases[] = {
        {"Photo.JPEG", "Photo", ".jpg"}, {"scan.TIF", "scan", ".tiff"}, {"a.png.png", "a.png", ".png"},
        {"b.jpg", "b", ".jpg"},          {"c.Tiff", "c", ".tiff"},      {"noext", "noext", ""},
    };
    for (const auto& c : cases) {
        QString base;
        QString extension;
        splitImportName(QString::fromLatin1(c.file), base, extension);
        EXPECT_EQ(base, QString::fromLatin1(c.base)) << c.file;
        EXPECT_EQ(extension, QString::fromLatin1(c.extension)) << c.file;
    }
}

TEST(TextureLibraryImport, WritesImageThumbnailAndADescriptorThatReadsBack)
{
    TextureFolders folders;
    QTemporaryDir source;
    const QString png = source.filePath(QStringLiteral("Frame.png"));
    writePicture(png, 300, 200, true);

    ImportRequest request;
    request.sourcePath = png;
    request.fileName = QStringLiteral("Frame.png");
    request.layerKey = kKeyBorderLayer;
    request.name = QStringLiteral("My Frame");
    request.category = QStringLiteral("My Borders");
    request.blendMode = 0;
    // Stored inverted: field 2 of the layer text means no auto-rotation, so false here reads back
    // as "1" below.
    request.autoRotate = false;
    request.preview = readAt100(png);
    QString error;
    const TextureDefPtr def = importTexture(request, error);
    ASSERT_TRUE(def) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    // The tag after "Frame_" is drawn during the import, so the expected names are built from the
    // descriptor's own base name, which the image and the thumbnail share.
    const QString base = QFileInfo(def->descriptorFile()).completeBaseName();
    EXPECT_TRUE(base.startsWith(QStringLiteral("Frame_")));
    EXPECT_EQ(filesIn(folders.user), (QStringList{base + QStringLiteral(".f1s"), base + QStringLiteral(".png"),
                                                  base + QStringLiteral("_thumb.png")}));
    QFile copied(def->imageFile());
    QFile original(png);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), original.readAll()) << "copied byte for byte";

    // Outside judges: ImageMagick for the thumbnail, libxml2 for the descriptor.
    QProcess identify;
    identify.start(QStringLiteral("identify"),
                   {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), def->thumbnailFile()});
    // Also false when the program could not be started, so a missing tool stops the test here
    // rather than as a confusing output mismatch.
    ASSERT_TRUE(identify.waitForFinished(20000)) << "identify (imagemagick) must be installed";
    EXPECT_EQ(identify.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), QStringLiteral("PNG 100x100"));
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), def->descriptorFile()});
    ASSERT_TRUE(xmllint.waitForFinished(20000)) << "xmllint (libxml2-utils) must be installed";
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    // Built from the three paths alone, so type, name and category have to come out of the written
    // descriptor.
    TextureDef reread(def->imageFile(), def->thumbnailFile(), def->descriptorFile());
    EXPECT_EQ(reread.type(), QStringLiteral("Border"));
    EXPECT_EQ(reread.name(), QStringLiteral("My Frame"));
    EXPECT_EQ(reread.category(), QStringLiteral("My Borders"));
    const QString text = reread.layerConfig(kKeyBorderLayer);
    // The fields are read by position, so a missing separator would shift each field after it.
    EXPECT_EQ(text.split(QStringLiteral("*^*")).size(), 13);
    EXPECT_EQ(layerField(text, 0), base + QStringLiteral(".png"));
    EXPECT_EQ(layerField(text, 1), QStringLiteral("0")) << "blend";
    EXPECT_EQ(layerField(text, 2), QStringLiteral("1")) << "no auto-rotation";
    EXPECT_EQ(layerField(text, 4), QStringLiteral("1")) << "switched on";
}

TEST(TextureLibraryImport, DrawsANewTagWhileAnyTargetFileExists)
{
    TextureFolders folders;
    QTemporaryDir source;
    const QString jpg = source.filePath(QStringLiteral("Photo.JPEG"));
    writePicture(jpg, 40, 30, false);
    // Each of the first three tags collides with one of the three files.
    writePicture(folders.user + QStringLiteral("Photo_1_thumb.png"), 5, 5, false);
    // Opening a temporary QFile for writing creates an empty file, which is enough since only its
    // existence counts.
    QFile(folders.user + QStringLiteral("Photo_2.f1s")).open(QIODevice::WriteOnly);
    // Collides because the extension of Photo.JPEG becomes .jpg before the target name is tested.
    writePicture(folders.user + QStringLiteral("Photo_3.jpg"), 5, 5, false);
    const QStringList before = filesIn(folders.user);

    QStringList tags{QStringLiteral("_1"), QStringLiteral("_2"), QStringLiteral("_3"), QStringLiteral("_4")};
    ImportRequest request;
    request.sourcePath = jpg;
    request.fileName = QStringLiteral("Photo.JPEG");
    request.layerKey = kKeyTexturesLayer;
    request.name = QStringLiteral("Photo");
    request.category = QStringLiteral("Mine");
    // Each draw consumes one tag through the reference. The import has to stop at the fourth,
    // "_4", as takeFirst() needs a list that is not empty.
    request.drawTag = [&tags] { return tags.takeFirst(); };
    QString error;
    const TextureDefPtr def = importTexture(request, error);
    ASSERT_TRUE(def) << error.toStdString();
    EXPECT_EQ(QFileInfo(def->imageFile()).fileName(), QStringLiteral("Photo_4.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folders.user + QStringLiteral("Photo_4_thumb.png"))) << "no preview, no thumbnail";
    // Each earlier file is taken out of the new listing, removeOne() failing if one has vanished;
    // what remains is exactly what the import added.
    QStringList after = filesIn(folders.user);
    for (const QString& f : before)
        EXPECT_TRUE(after.removeOne(f)) << f.toStdString() << " kept";
    EXPECT_EQ(after, (QStringList{QStringLiteral("Photo_4.f1s"), QStringLiteral("Photo_4.jpg")}));
}

TEST(TextureLibraryImport, AFailedCopyLeavesNothingAndSaysWhy)
{
    TextureFolders folders;
    ImportRequest request;
    // No file is written under this name, so the copy fails. The import then returns a null
    // record, names the file in the error and leaves no descriptor behind.
    request.sourcePath = folders.factory + QStringLiteral("gone.png");
    request.fileName = QStringLiteral("gone.png");
    request.layerKey = kKeyBorderLayer;
    request.name = QStringLiteral("Gone");
    request.category = QStringLiteral("Mine");
    QString error;
    EXPECT_FALSE(importTexture(request, error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.png"))) << error.toStdString();
    EXPECT_TRUE(filesIn(folders.user).isEmpty());
}

TEST(TextureLibraryEdit, RewriteKeepsImageNameAndOtherLanguages)
{
    TextureFolders folders;
    writeTexture(folders.user, QStringLiteral("mine_1"), kKeyLightLeakLayer, QStringLiteral("Mine"),
                 QStringLiteral("Side"), QStringLiteral(".png"));
    Catalog catalog(kKeyLightLeakLayer, QStringLiteral("LightLeak"));
    catalog.scanFolder(folders.user, true);
    ASSERT_EQ(catalog.textures.size(), 1);
    TextureDef& def = *catalog.textures.first();
    def.parameters(); // read the descriptor first, as the dialog does
    {
        // Works on a copy of the parameters and saves it over the descriptor, which gives the file
        // a second language that the rewrite must carry through.
        MediaParams withJapanese = def.parameters();
        withJapanese.setLanguageEntry(kKeyLanguageNames, QStringLiteral("ja-jp"), QStringLiteral("私の"));
        withJapanese.setLanguageEntry(kKeyLanguageCategories, QStringLiteral("ja-jp"), QStringLiteral("横"));
        withJapanese.save(def.descriptorFile(), QStringLiteral("LightLeak"));
    }
    // Built after the save, so this record reads the Japanese entries; def had already loaded its
    // parameters before they were added.
    TextureDef fresh(def.imageFile(), def.thumbnailFile(), def.descriptorFile());
    fresh.setLayerKey(kKeyLightLeakLayer);
    QString error;
    ASSERT_TRUE(
        rewriteTexture(fresh, kKeyLightLeakLayer, QStringLiteral("Renamed"), QStringLiteral("Corner"), 1, true, error));
    TextureDef reread(def.imageFile(), def.thumbnailFile(), def.descriptorFile());
    EXPECT_EQ(reread.name(), QStringLiteral("Renamed"));
    EXPECT_EQ(reread.category(), QStringLiteral("Corner"));
    const QString text = reread.layerConfig(kKeyLightLeakLayer);
    // Renaming changes the displayed name alone: the image keeps its file name, so layer texts
    // that refer to mine_1.png stay valid.
    EXPECT_EQ(layerField(text, 0), QStringLiteral("mine_1.png"));
    EXPECT_EQ(layerField(text, 1), QStringLiteral("1"));
    EXPECT_EQ(layerField(text, 2), QStringLiteral("0"));
    EXPECT_EQ(reread.parameters().value(kKeyLanguageNames).toMap().value(QStringLiteral("ja-jp")).toString(),
              QStringLiteral("私の"));
    EXPECT_TRUE(QFileInfo::exists(def.imageFile()));
}

TEST(TextureLibraryPictures, CheckerboardUnderTransparentThumbnails)
{
    QImage clear(100, 100, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QImage composed = composeOnCheckerboard(QPixmap::fromImage(clear)).toImage();
    ASSERT_EQ(composed.size(), QSize(100, 100));
    // The squares are 5 pixels wide. Where x/5 + y/5 in whole numbers is even the grey is 80,
    // where odd it is 64: (5,0) gives 1 + 0 = 1, so 64; (5,5) gives 2, so 80; (99,94) gives 19 +
    // 18 = 37, so 64.
    EXPECT_EQ(composed.pixel(0, 0), qRgb(80, 80, 80));
    EXPECT_EQ(composed.pixel(5, 0), qRgb(64, 64, 64));
    EXPECT_EQ(composed.pixel(5, 5), qRgb(80, 80, 80));
    EXPECT_EQ(composed.pixel(99, 94), qRgb(64, 64, 64));

    // RGB32 has no alpha channel, so no board is needed, and the 30 by 20 size shows that the
    // picture is not scaled or padded to 100 by 100.
    QImage opaque(30, 20, QImage::Format_RGB32);
    opaque.fill(qRgb(1, 2, 3));
    const QPixmap same = composeOnCheckerboard(QPixmap::fromImage(opaque));
    EXPECT_EQ(same.size(), QSize(30, 20)) << "an opaque picture is used as it is";
}
