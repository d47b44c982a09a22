#include "base/qt/FileNameCodec.h"
#include "base/qt/FolderListing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

void touch(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ::close(fd);
}

QStringList names(const QFileInfoList& list)
{
    QStringList out;
    for (const QFileInfo& info : list)
        out.append(info.fileName());
    return out;
}

} // namespace

// Every name a folder holds is listed, also one holding bytes that are not
// UTF-8, which QDir's name filter never matches; links count as what they
// lead to, and hidden names only when asked for.
TEST(FolderListing, ListsEveryNameBySuffixKindAndOrder)
{
    FileNameCodec::install();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    touch(root + "/b.f1s");
    touch(root + "/Caf\xe9.f1s");
    touch(root + "/a.F1S");
    touch(root + "/c.txt");
    touch(root + "/.hidden.f1s");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.f1s"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".git"));
    ASSERT_EQ(::symlink("b.f1s", (root + "/link.f1s").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", (root + "/broken.f1s").constData()), 0);
    ASSERT_EQ(::symlink("sub", (root + "/linked-sub").constData()), 0);
    const QString cafe = QStringLiteral("Caf") + QChar(0xDCE9) + QStringLiteral(".f1s");

    // The raw name is one QDir's filter leaves out; the listing keeps it.
    EXPECT_FALSE(QDir(dir.path()).entryList({"*.f1s"}, QDir::Files).contains(cafe));

    using L = FolderListing;
    struct Case
    {
        const char* what;
        L::Kinds kinds;
        QString suffix;
        L::Order order;
        QStringList expected;
    };
    const Case cases[] = {
        {"documents by name",
         L::Files,
         ".f1s",
         L::Order::ByName,
         {"Caf" + QString(QChar(0xDCE9)) + ".f1s", "a.F1S", "b.f1s", "link.f1s"}},
        {"documents ignoring case",
         L::Files,
         ".f1s",
         L::Order::ByNameIgnoringCase,
         {"a.F1S", "b.f1s", cafe, "link.f1s"}},
        {"hidden too, reversed",
         L::Files | L::Hidden,
         ".f1s",
         L::Order::ByNameIgnoringCaseReversed,
         {"link.f1s", cafe, "b.f1s", "a.F1S", ".hidden.f1s"}},
        {"folders", L::Folders, QString(), L::Order::ByName, {"folder.f1s", "linked-sub", "sub"}},
        {"everything",
         L::Files | L::Folders,
         ".f1s",
         L::Order::ByName,
         {cafe, "a.F1S", "b.f1s", "folder.f1s", "link.f1s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(L::entries(dir.path(), c.kinds, c.suffix, c.order)), c.expected);
    }
    // The listed name opens the file it came from.
    const QFileInfoList listed = L::entries(dir.path(), L::Files, ".f1s");
    EXPECT_TRUE(QFile::exists(listed.first().absoluteFilePath()));
    EXPECT_TRUE(L::entries(dir.filePath("missing"), L::Files | L::Folders).isEmpty());
}
