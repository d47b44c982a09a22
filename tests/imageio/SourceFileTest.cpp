#include "ImageIOTestSupport.h"

#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "base/qt/SourceFile.h"
#include "imageio/TiffImageIO2.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ReaderCase
{
    const char* suffix;
    std::shared_ptr<ImageIO2> (*make)(const QString&);
};

const ReaderCase kReaders[] = {
    {"jpg", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<JpegImageIO2>(p); }},
    {"tif", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<TiffImageIO2>(p); }},
    {"png", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<QImageIO2>(p); }},
};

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
