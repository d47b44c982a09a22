#include "ImageIOTestSupport.h"

#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "base/qt/SourceFile.h"
#include "imageio/TiffImageIO2.h"
#include "tests/support/WithoutRootsReach.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ReaderCase
{
    const char* suffix;
    std::shared_ptr<ImageIO2> (*make)(const QString&);
    const char* sound; // a sound file of the corpus in its format
};

const ReaderCase kReaders[] = {
    {"jpg", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<JpegImageIO2>(p); }, "src.jpg"},
    {"tif", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<TiffImageIO2>(p); },
     "rgb8.tif"},
    {"png", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<QImageIO2>(p); }, "rgb.png"},
};

// One line of what a reader makes of a file: the size query's and the
// read's reason and detail, and the read's reason in words.
QByteArray outcome(const ReaderCase& r, const QString& path)
{
    ReadImageResult sized;
    int size[2] = {0, 0};
    r.make(path)->getSize(sized, size);
    ReadImageResult read;
    ImageIO2::BufferPtr image;
    r.make(path)->readScaled(read, image, -1, -1, nullptr);
    return QStringLiteral("%1 %2 %3 %4 %5 %6: %7\n")
        .arg(r.suffix)
        .arg(sized.code)
        .arg(sized.failInfo)
        .arg(read.code)
        .arg(read.failReason)
        .arg(read.failInfo)
        .arg(describeReadResult(read))
        .toUtf8();
}

// What can stand under a photograph's name and is no file: a link to a
// device that never ends, a pipe no one writes (opening it would wait for a
// writer) and a folder.
QStringList makeNonFiles(const QString& dir, const QString& suffix)
{
    const QString zero = dir + "/zero." + suffix, pipe = dir + "/pipe." + suffix, folder = dir + "/folder." + suffix;
    EXPECT_TRUE(QFile::link("/dev/zero", zero));
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(QDir().mkpath(folder));
    return {zero, pipe, folder};
}

} // namespace

// Every reader refuses what is not a regular file before it reads a byte,
// and says so.
TEST(SourceFile, ReadersReadOnlyRegularFiles)
{
    for (const ReaderCase& r : kReaders) {
        const QString dir = scratchFolder(QStringLiteral("non_files_") + r.suffix);
        for (const QString& path : makeNonFiles(dir, r.suffix)) {
            SCOPED_TRACE(path.toStdString());
            ReadImageResult sized;
            int size[2] = {0, 0};
            r.make(path)->getSize(sized, size);
            EXPECT_FALSE(sized.succeeded());
            EXPECT_EQ(sized.failInfo, ReadImageFailInfo::NotRegularFile);

            ReadImageResult read;
            ImageIO2::BufferPtr image;
            r.make(path)->readScaled(read, image, -1, -1, nullptr);
            EXPECT_FALSE(read.succeeded());
            EXPECT_EQ(read.failInfo, ReadImageFailInfo::NotRegularFile);
            EXPECT_EQ(describeReadResult(read), QString("not a regular file"));
        }
    }
}

// A source that is no file lends no metadata, and the write goes on.
TEST(SourceFile, AWriteFromANonFileSourceWritesWithoutItsMetadata)
{
    for (const ReaderCase& r : kReaders) {
        const QString dir = scratchFolder(QStringLiteral("non_file_sources_") + r.suffix);
        const QString target = dir + "/out." + r.suffix;
        for (const QString& source : makeNonFiles(dir, r.suffix)) {
            WriteImageResult w;
            r.make(target)->write(w, makeRgb8(40, 30), target, source, nullptr);
            EXPECT_EQ(w.code, GenericResultCode::Success) << source.toStdString();
            ReadImageResult back;
            ImageIO2::BufferPtr image;
            r.make(target)->readScaled(back, image, -1, -1, nullptr);
            ASSERT_TRUE(back.succeeded()) << source.toStdString();
            EXPECT_EQ(image->width(), 40);
        }
    }
}

TEST(SourceFile, ReadAllReadsNoMoreThanTheLimit)
{
    const QString dir = scratchFolder("source_limit");
    const QString path = dir + "/a.jpg";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray content(1000, 'x');
    file.write(content);
    file.close();
    struct Case
    {
        QString path;
        qint64 limit;
        SourceFile::Status status;
        QByteArray bytes;
    };
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "/zero.jpg"));
    const Case cases[] = {
        {path, 1000, SourceFile::Ok, content},
        {path, 999, SourceFile::TooLarge, QByteArray()},
        {dir + "/zero.jpg", qint64(1) << 31, SourceFile::NotRegularFile, QByteArray()},
        {dir, qint64(1) << 31, SourceFile::NotRegularFile, QByteArray()},
        {dir + "/missing.jpg", qint64(1) << 31, SourceFile::Missing, QByteArray()},
    };
    for (const Case& c : cases) {
        QByteArray bytes("stale");
        EXPECT_EQ(SourceFile::readAll(c.path, c.limit, bytes), c.status) << c.path.toStdString() << " " << c.limit;
        EXPECT_EQ(bytes, c.bytes) << c.path.toStdString() << " " << c.limit;
    }
}

// Each reader names why it cannot have its file: no read permission, no such
// file, or larger than any file it takes (a sparse file; the TIFF reader
// streams its file and takes any size).
TEST(SourceFile, ReadersNameWhyTheFileCannotBeHad)
{
    const SharedTempFolder shared("source-reasons");
    ASSERT_TRUE(shared.isValid());
    const QString dir = shared.path();
    QByteArray expected;
    QStringList unreadable;
    for (const ReaderCase& r : kReaders) {
        const QString path = dir + "/locked." + r.suffix;
        ASSERT_TRUE(copyFile(corpusPath(r.sound), path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        unreadable << path;
        expected += QStringLiteral("%1 2 52 2 34 52: file does not open: permission denied\n").arg(r.suffix).toUtf8();
    }
    const QByteArray seen = withoutRootsReach(dir, [&] {
        QByteArray out;
        for (size_t i = 0; i < std::size(kReaders); ++i)
            out += outcome(kReaders[i], unreadable[int(i)]);
        return out;
    });
    EXPECT_EQ(seen.toStdString(), expected.toStdString());

    for (const ReaderCase& r : kReaders) {
        SCOPED_TRACE(r.suffix);
        EXPECT_EQ(outcome(r, dir + "/missing." + r.suffix).toStdString(),
                  QStringLiteral("%1 2 58 2 34 58: no such file\n").arg(r.suffix).toStdString());
        if (QByteArray(r.suffix) == "tif")
            continue;
        const QString huge = dir + "/huge." + r.suffix;
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fileBytes(corpusPath(r.sound)).left(64));
        ASSERT_TRUE(file.resize(SourceFile::kMaxReadBytes + 1));
        file.close();
        EXPECT_EQ(
            outcome(r, huge).toStdString(),
            QStringLiteral("%1 2 59 2 34 59: the file is too large (more than 2047 MB)\n").arg(r.suffix).toStdString());
        QFile::remove(huge);
    }
}

// The system's reason in words: the commonest in the program's language
// (English here, with no translator), the rest as the system says them.
TEST(SourceFile, SystemReasonsInWords)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {{EACCES, "Permission denied"},
                 {ENOSPC, "No space left on device"},
                 {ENOENT, "No such file or directory"},
                 {EMFILE, "Too many open files"},
                 {EROFS, "Read-only file system"},
                 {ENOTDIR, "Not a directory"},
                 {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(describeSystemError(c.code), QString::fromLatin1(c.text)) << c.code;
    ReadImageResult result;
    result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::FileDoesNotOpen);
    result.systemError = EMFILE;
    EXPECT_EQ(describeReadResult(result), QStringLiteral("file does not open: Too many open files"));
}

namespace {

ssize_t readFailsWithEio(int, void*, size_t)
{
    errno = EIO;
    return -1;
}

} // namespace

// A photograph on a failing disk: the system's reason, not a damaged file.
// The JPEG reader takes its file whole.
TEST(SourceFile, AReadTheSystemFailsIsToldByItsReason)
{
    const ReaderCase& jpeg = kReaders[0];
    const QString sound = corpusPath(jpeg.sound);
    SourceFile::setReadFunctionForTesting(readFailsWithEio);
    const QByteArray said = outcome(jpeg, sound);
    QByteArray bytes;
    int systemError = 0;
    const SourceFile::Status status = SourceFile::readAll(sound, SourceFile::kMaxReadBytes, bytes, &systemError);
    SourceFile::setReadFunctionForTesting(nullptr);
    EXPECT_EQ(said.toStdString(), "jpg 2 60 2 34 60: reading the file failed: Input/output error\n");
    EXPECT_EQ(status, SourceFile::ReadFailed);
    EXPECT_EQ(systemError, EIO);
    EXPECT_TRUE(bytes.isEmpty());
    // Sound again, the same file reads.
    EXPECT_EQ(outcome(jpeg, sound).toStdString(), "jpg 0 0 0 0 0: \n");
}
