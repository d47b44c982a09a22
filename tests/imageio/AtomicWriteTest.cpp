#include "ImageIOTestSupport.h"

#include "imageio/AtomicFileReplacer.h"
#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct WriterCase
{
    const char* name;
    const char* original;
    std::shared_ptr<ImageIO2> (*make)(const QString&);
};

const WriterCase kWriters[] = {
    {"jpeg", "meta.jpg",
     [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<JpegImageIO2>(p); }},
    {"tiff", "meta.tif",
     [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<TiffImageIO2>(p); }},
    {"png", "rgb.png", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<QImageIO2>(p); }},
};

QString suffixOf(const char* file)
{
    return QString::fromLatin1(file).section('.', -1);
}

} // namespace

// A disk that fills up halfway through the write: the original stays byte
// for byte and no temporary file is left behind.
TEST(AtomicWrite, DiskFullHalfwayKeepsTheOriginal)
{
    for (const WriterCase& c : kWriters) {
        const QString dir = scratchFolder(QStringLiteral("diskfull_") + c.name);
        const QString target = dir + "/photo." + suffixOf(c.original);
        ASSERT_TRUE(copyFile(corpusPath(c.original), target));
        const QByteArray before = fileBytes(target);
        // The size of the complete new file, written elsewhere first.
        const QString probe = dir + "/probe." + suffixOf(c.original);
        WriteImageResult probeResult;
        c.make(probe)->write(probeResult, makeRgb8(300, 200), probe, target, nullptr);
        ASSERT_EQ(probeResult.code, GenericResultCode::Success) << c.name;
        const qint64 full = QFileInfo(probe).size();
        QFile::remove(probe);
        for (qint64 limit : {qint64(0), qint64(100), full / 2, full - 1}) {
            AtomicFileReplacer::setWriteLimitForTesting(limit);
            WriteImageResult w;
            c.make(target)->write(w, makeRgb8(300, 200), target, target, nullptr);
            AtomicFileReplacer::setWriteLimitForTesting(-1);
            EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name << " limit " << limit;
            EXPECT_EQ(fileBytes(target), before) << c.name << " limit " << limit;
            EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name << " temporary left";
        }
        // And with room the write goes through.
        WriteImageResult w;
        c.make(target)->write(w, makeRgb8(300, 200), target, target, nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Success) << c.name;
        EXPECT_NE(fileBytes(target), before) << c.name;
    }
}

TEST(AtomicWrite, MissingFolderFailsWithOpenError)
{
    for (const WriterCase& c : kWriters) {
        const QString target = QStringLiteral("/nonexistent-folder/x.") + suffixOf(c.original);
        WriteImageResult w;
        c.make(target)->write(w, makeRgb8(10, 10), target, QString(), nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name;
        EXPECT_EQ(w.failReason, 0) << c.name;
    }
}

TEST(AtomicWrite, KeepsPermissionsOfTheReplacedFile)
{
    const QString dir = scratchFolder("permissions");
    const QString target = dir + "/p.jpg";
    ASSERT_TRUE(copyFile(corpusPath("src.jpg"), target));
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QFile::setPermissions(target, perms);
    WriteImageResult w;
    JpegImageIO2(target).write(w, makeRgb8(20, 20), target, target, nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(target) & ownerGroupOther, perms & ownerGroupOther);
}

// A real full file system: a small tmpfs, where the system allows mounting.
TEST(AtomicWrite, SmallFileSystemKeepsTheOriginal)
{
    const QString dir = scratchFolder("tmpfs");
    const qint64 room = QFileInfo(corpusPath("rgb8_lzw.tif")).size() + 16 * 1024;
    const QByteArray mountCmd =
        "mount -t tmpfs -o size=" + QByteArray::number(room) + " tmpfs '" + dir.toLocal8Bit() + "' 2>/dev/null";
    if (std::system(mountCmd.constData()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString target = dir + "/photo.tif";
    const bool copied = copyFile(corpusPath("rgb8_lzw.tif"), target);
    const QByteArray before = fileBytes(target);
    WriteImageResult w;
    // Noise does not compress: the new file cannot fit next to the old one.
    auto noise = makeRgb8(400, 300);
    uint32_t state = 12345;
    for (int64_t i = 0; i < noise->byteCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        noise->bytes()[i] = uint8_t(state >> 24);
    }
    TiffImageIO2(target).write(w, noise, target, target, nullptr);
    const QByteArray after = fileBytes(target);
    const int files = QDir(dir).entryList(QDir::Files | QDir::Hidden).size();
    std::system(("umount '" + dir.toLocal8Bit() + "'").constData());
    ASSERT_TRUE(copied);
    EXPECT_EQ(w.code, GenericResultCode::Failure);
    EXPECT_EQ(after, before);
    EXPECT_EQ(files, 1);
}
