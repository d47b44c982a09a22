/*
 * Runs the folder-move functions against real files in a temporary tree. The fixture builds an old
 * folder with four user files and two reports, and leaves the new one unmade until a test puts
 * something in it. A move has two steps that share their lists: the contents are collected from
 * the old folder, then folders are made and files copied, with a callback deciding about targets
 * that exist. The tests then read both trees back, since the old folder has to survive the move.
 */
#include "app/shell/UserFolderMove.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A failed ASSERT_TRUE returns from this helper alone; the calling test carries on with the file
// missing.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty text also
// proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class UserFolderMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        from = root.path() + "/old/Quarrow/Lumetra 6";
        to = root.path() + "/new/Quarrow/Lumetra 6";
        writeFile(from + "/Lumetra/Mine__Warm.f1s", "warm");
        writeFile(from + "/Lumetra/Fav.dat", "</Mine__Warm.f1s\n");
        writeFile(from + "/Lumetra/manifest.xml", "<manifest/>");
        writeFile(from + "/Grain/Soft.f1s", "soft");
        writeFile(from + "/reports/r1.txt", "report");
        writeFile(from + "/Grain/reports/r2.txt", "report");
    }

    // Lists and copies in one go. Passing {} as the callback suits tests in which no question
    // about an existing file comes up.
    UserFolderMove::Result copy(const UserFolderMove::AskReplace& ask)
    {
        QStringList folders;
        QList<QFileInfo> files;
        UserFolderMove::collectUserFolderContents(from, to, folders, files);
        return UserFolderMove::copyUserFolderContents(from, to, folders, files, ask);
    }

    // Deletes its whole tree when the fixture is destroyed, so no test sees another's files.
    QTemporaryDir root;
    QString from;
    QString to;
};

TEST_F(UserFolderMoveTest, SameFolderSpelledDifferentlyIsNoMove)
{
    QDir().mkpath(root.path() + "/a/b");
    ASSERT_EQ(::symlink(QFile::encodeName(root.path() + "/a").constData(),
                        QFile::encodeName(root.path() + "/link").constData()),
              0);
    // Four spellings of one folder: a trailing slash, a step down and back up, a doubled slash and
    // a symbolic link. A plain string comparison would call them all different.
    EXPECT_TRUE(UserFolderMove::samePlace(root.path() + "/a", root.path() + "/a/"));
    EXPECT_TRUE(UserFolderMove::samePlace(root.path() + "/a", root.path() + "/a/b/.."));
    EXPECT_TRUE(UserFolderMove::samePlace(root.path() + "/a", root.path() + "//a"));
    EXPECT_TRUE(UserFolderMove::samePlace(root.path() + "/a", root.path() + "/link"));
    EXPECT_FALSE(UserFolderMove::samePlace(root.path() + "/a", root.path() + "/a/b"));
    // Names that differ in case alone count as different places.
    EXPECT_FALSE(UserFolderMove::samePlace(root.path() + "/a", root.path() + "/A"));
}

TEST_F(UserFolderMoveTest, CopiesEverythingButTheReportsAndKeepsTheOldFolder)
{
    const UserFolderMove::Result result = copy({});
    EXPECT_TRUE(result.succeeded());
    // Warm, Fav.dat, the manifest and Soft make 4; the two report files are not counted.
    EXPECT_EQ(result.copied, 4);
    EXPECT_EQ(readFile(to + "/Lumetra/Mine__Warm.f1s"), "warm");
    EXPECT_EQ(readFile(to + "/Grain/Soft.f1s"), "soft");
    // A reports folder is left out at the top level and inside a subfolder alike.
    EXPECT_FALSE(QFileInfo::exists(to + "/reports"));
    EXPECT_FALSE(QFileInfo::exists(to + "/Grain/reports"));
    EXPECT_EQ(readFile(from + "/Lumetra/Mine__Warm.f1s"), "warm");
    EXPECT_TRUE(QFileInfo::exists(from + "/reports/r1.txt"));
    // No temporary copies are left behind.
    EXPECT_TRUE(QDir(to + "/Lumetra").entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(UserFolderMoveTest, ExistingFilesAreAskedAboutAndReplacedOnlyByAWholeCopy)
{
    // All four targets exist beforehand, so every copy meets a file that is already there.
    writeFile(to + "/Lumetra/Mine__Warm.f1s", "theirs");
    writeFile(to + "/Lumetra/Fav.dat", "their favourites");
    writeFile(to + "/Lumetra/manifest.xml", "old manifest");
    writeFile(to + "/Grain/Soft.f1s", "their soft");
    QStringList asked;
    // Replace All at the first question; favourites are asked again, and
    // skipped here.
    const UserFolderMove::Result result = copy([&](const QString& destination, bool favourites) {
        asked.append(QFileInfo(destination).fileName());
        if (favourites)
            return UserFolderMove::Answer::Skip;
        return UserFolderMove::Answer::ReplaceAll;
    });
    // A skipped file is not a failure.
    EXPECT_TRUE(result.succeeded());
    EXPECT_TRUE(asked.contains("Fav.dat"));
    EXPECT_FALSE(asked.contains("manifest.xml")) << "the manifest is always replaced";
    // One question is for Fav.dat, the other for whichever of Warm and Soft comes first; Replace
    // All then covers the second of these. The count is 2 in any listing order.
    EXPECT_EQ(asked.size(), 2) << asked.join(",").toStdString();
    EXPECT_EQ(readFile(to + "/Lumetra/Fav.dat"), "their favourites");
    EXPECT_EQ(readFile(to + "/Lumetra/manifest.xml"), "<manifest/>");
    EXPECT_EQ(readFile(to + "/Lumetra/Mine__Warm.f1s"), "warm");
    EXPECT_EQ(readFile(to + "/Grain/Soft.f1s"), "soft");
}

TEST_F(UserFolderMoveTest, StopKeepsWhatWasCopied)
{
    writeFile(to + "/Lumetra/Mine__Warm.f1s", "theirs");
    // Warm is the one target that exists, so the single question is about it. How many files were
    // copied before it depends on the listing order and is not checked.
    const UserFolderMove::Result result = copy([](const QString&, bool) { return UserFolderMove::Answer::Stop; });
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(readFile(to + "/Lumetra/Mine__Warm.f1s"), "theirs");
}

TEST_F(UserFolderMoveTest, FilesThatCannotBeCopiedAreListedAndTheirTargetsKept)
{
    writeFile(to + "/Grain/Soft.f1s", "their soft");
    // A folder where a file should go: the copy cannot take its place.
    QDir().mkpath(to + "/Lumetra/Mine__Warm.f1s/inside");
    // The two steps are called separately here, not through copy(), so that a listed file can be
    // removed between them.
    QStringList folders;
    QList<QFileInfo> files;
    UserFolderMove::collectUserFolderContents(from, to, folders, files);
    // The source vanishes between listing and copying.
    QFile::remove(from + "/Grain/Soft.f1s");
    const UserFolderMove::Result result = UserFolderMove::copyUserFolderContents(
        from, to, folders, files, [](const QString&, bool) { return UserFolderMove::Answer::Replace; });
    EXPECT_FALSE(result.succeeded());
    // One failure is Soft, whose source is gone, the other is Warm, whose target is a folder.
    // Replace was the answer throughout, so neither comes from a refusal.
    ASSERT_EQ(result.failures.size(), 2) << result.failures.join("; ").toStdString();
    EXPECT_TRUE(result.failures.join(" ").contains("Soft.f1s"));
    EXPECT_TRUE(result.failures.join(" ").contains("Mine__Warm.f1s"));
    EXPECT_EQ(readFile(to + "/Grain/Soft.f1s"), "their soft") << "the target was not removed before a copy";
    EXPECT_TRUE(QFileInfo(to + "/Lumetra/Mine__Warm.f1s/inside").isDir());
    EXPECT_TRUE(QDir(to + "/Lumetra").entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
    // A failure does not end the run: files that can be copied still arrive.
    EXPECT_EQ(readFile(to + "/Lumetra/Fav.dat"), "</Mine__Warm.f1s\n");
}

TEST_F(UserFolderMoveTest, AFolderThatCannotBeMadeStopsBeforeAnyCopy)
{
    // A file where the new folder's subfolder must go.
    writeFile(to + "/Grain", "in the way");
    const UserFolderMove::Result result = copy({});
    EXPECT_FALSE(result.foldersCreated);
    EXPECT_EQ(result.copied, 0);
    // Nothing blocks the Lumetra folder itself, yet its file is absent: a folder that cannot be
    // made ends the move before the first file.
    EXPECT_FALSE(QFileInfo::exists(to + "/Lumetra/Mine__Warm.f1s"));
}

TEST_F(UserFolderMoveTest, ANewFolderInsideTheOldOneIsNotCopiedIntoItself)
{
    // The target now lies below the source, so a walk of the old folder could list the target's
    // own parents.
    to = from + "/Sync/Quarrow/Lumetra 6";
    const UserFolderMove::Result result = copy({});
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(readFile(to + "/Lumetra/Mine__Warm.f1s"), "warm");
    // Had Sync been listed as content, it would turn up again here, inside the new folder.
    EXPECT_FALSE(QFileInfo::exists(to + "/Sync"));
}

} // namespace
