#include "ImageIOTestSupport.h"

#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Writers on a real file system that fills up: a small tmpfs, where the
// system itself refuses the bytes, below any buffer of ours or of Qt's.

namespace {

// A picture of noise, which no codec makes much smaller.
std::shared_ptr<VxImageBuffer> noise(int w, int h)
{
    auto image = makeRgb8(w, h);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            image->bytes()[int64_t(y) * image->rowBytes + x] = uint8_t(state >> 24);
        }
    return image;
}

} // namespace

// The disk fills in the header, after 64 KB, halfway through and in the
// last page (a
// TIFF's directory, which libtiff writes last): the image fails with the
// system's reason, the original stays byte for byte and nothing is left
// beside it.
TEST(FullDisk, ARealFullDiskAnywhereKeepsTheOriginalAndSaysWhy)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    const auto picture = noise(600, 400);
    for (const WriterCase& c : kWriters) {
        const QString suffix = QFileInfo(c.original).suffix();
        const QString scratch = scratchFolder(QStringLiteral("real_full_disk_") + c.name);
        // The size of the new file, written where there is room.
        const QString probe = scratch + "/probe." + suffix;
        WriteImageResult probed;
        c.make(probe)->write(probed, picture, probe, corpusPath(c.original), nullptr);
        ASSERT_EQ(probed.code, GenericResultCode::Success) << c.name;
        const qint64 full = QFileInfo(probe).size();
        ASSERT_GT(full, 3 * 4096) << c.name;

        SmallDisk disk(scratch + "/disk", 8 * 1024 * 1024);
        ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs: " << disk.reason.toStdString();
        const QString target = disk.path + "/photo." + suffix;
        ASSERT_TRUE(copyFile(corpusPath(c.original), target));
        const QByteArray before = fileBytes(target);
        ASSERT_TRUE(QDir(disk.path).mkdir("fill"));
        const QString filler = disk.path + "/fill/filler";
        for (qint64 room : {qint64(0), qint64(65536), full / 2 / 4096 * 4096, (full - 1) / 4096 * 4096}) {
            ASSERT_TRUE(disk.leaveRoom(filler, room)) << c.name;
            WriteImageResult w;
            c.make(target)->write(w, picture, target, target, nullptr);
            EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name << " room " << room << " of " << full;
            EXPECT_EQ(describeWriteResult(w), QString("No space left on device")) << c.name << " room " << room;
            EXPECT_EQ(fileBytes(target), before) << c.name << " room " << room;
            EXPECT_EQ(QDir(disk.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      (QStringList{"fill", "photo." + suffix}))
                << c.name << " room " << room;
            QFile::remove(filler);
        }
        // With room the same write goes through.
        WriteImageResult w;
        c.make(target)->write(w, picture, target, target, nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Success) << c.name;
        EXPECT_EQ(QFileInfo(target).size(), full) << c.name;
    }
}

// A file system mounted read-only: the system's own reason, not a guess at
// permissions.
TEST(FullDisk, AReadOnlyFileSystemIsNamedAsTheReason)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    for (const WriterCase& c : kWriters) {
        const QString suffix = QFileInfo(c.original).suffix();
        const QString scratch = scratchFolder(QStringLiteral("read_only_disk_") + c.name);
        SmallDisk disk(scratch + "/disk", 1024 * 1024);
        ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs: " << disk.reason.toStdString();
        const QString target = disk.path + "/photo." + suffix;
        ASSERT_TRUE(copyFile(corpusPath(c.original), target));
        const QByteArray before = fileBytes(target);
        ASSERT_TRUE(disk.remountReadOnly());
        WriteImageResult w;
        c.make(target)->write(w, makeRgb8(60, 40), target, target, nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name;
        EXPECT_EQ(describeWriteResult(w), QString("Read-only file system")) << c.name;
        EXPECT_EQ(fileBytes(target), before) << c.name;
    }
}
