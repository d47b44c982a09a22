#include "app/shell/SingleInstance.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/WithoutRootsReach.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

namespace {

QString uniqueKey()
{
    return QStringLiteral("LumetraTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A second "instance" inside the test process: another process id, and the
// first instance (this process's real id) counts as alive.
void actAsLaterStart(SingleInstance& instance, bool firstAlive = true)
{
    const qint64 realPid = QCoreApplication::applicationPid();
    instance.setIdentity(realPid + 100000, 1);
    instance.setLivenessCheck([realPid, firstAlive](qint64 pid, quint64) { return firstAlive && pid == realPid; });
}

QByteArray stream(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

QStringList repeated(const QString& path, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(path);
    return paths;
}

} // namespace

TEST(SingleInstance, KeysSeparateExternalEditorStartsFromUserStarts)
{
    EXPECT_EQ(SingleInstance::keyFor("Lumetra 6", 1), QString("Lumetra 6dd-rv783"));
    EXPECT_EQ(SingleInstance::keyFor("Lumetra 6", 2), QString("Lumetra 6nm-6o713"));
    EXPECT_EQ(SingleInstance::keyFor("Lumetra 6", 3), QString("Lumetra 6dd-rv783"));
}

TEST(SingleInstance, KeysSeparateUsersHomesAndDisplays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("ann"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("bob"));
    ASSERT_TRUE(QFile::link(dir.filePath("ann"), dir.filePath("ann-link")));
    const QString ann = dir.filePath("ann");
    const auto key = [](uint user, const QString& home, const QString& display) {
        return SingleInstance::keyFor("Lumetra 6", 1, SingleInstance::sessionOf(user, home, display));
    };
    const QString mine = key(1000, ann, ":0");
    EXPECT_TRUE(mine.startsWith("Lumetra 6dd-rv783-")) << qPrintable(mine);
    EXPECT_LT(mine.size(), 40) << "the home folder's path does not lengthen the key";
    EXPECT_NE(mine, SingleInstance::keyFor("Lumetra 6", 2, SingleInstance::sessionOf(1000, ann, ":0")));
    const struct
    {
        uint user;
        QString home;
        QString display;
        bool same;
    } cases[] = {
        {1000, ann, ":0", true},
        {1000, ann, ":0.0", true},                    // the same server, screen named
        {1000, dir.filePath("ann-link"), ":0", true}, // the same folder through a link
        {1000, ann + "/", ":0", true},
        {1001, ann, ":0", false},                 // another user
        {1000, dir.filePath("bob"), ":0", false}, // another profile
        {1000, ann, ":1", false},                 // another display
        {1000, ann, "", false},                   // no display at all
        {1000, ann, "otherhost:0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key(c.user, c.home, c.display) == mine, c.same)
            << c.user << " " << qPrintable(c.home) << " " << qPrintable(c.display);
}

TEST(SingleInstance, LaterStartsHandTheirImagesToTheRunningInstance)
{
    const QString key = uniqueKey();
    SingleInstance first(key);
    ASSERT_EQ(first.handOver({"/photos/own.jpg"}).role, SingleInstance::Role::First);
    EXPECT_TRUE(first.isOwner());

    QStringList pending;
    ASSERT_TRUE(first.takePending(pending));
    EXPECT_TRUE(pending.isEmpty()) << "the first instance keeps its own images";

    {
        SingleInstance second(key);
        actAsLaterStart(second);
        const SingleInstance::Result result = second.handOver({"/photos/a.jpg", "/photos/b.tif"});
        EXPECT_EQ(result.role, SingleInstance::Role::HandedOver);
        EXPECT_TRUE(result.dropped.isEmpty());
    }
    {
        // Two later starts before the next poll: their lists accumulate.
        SingleInstance third(key);
        actAsLaterStart(third);
        EXPECT_EQ(third.handOver({"/photos/c.jpg"}).role, SingleInstance::Role::HandedOver);
        SingleInstance empty(key);
        actAsLaterStart(empty);
        EXPECT_EQ(empty.handOver({}).role, SingleInstance::Role::HandedOver);
    }
    ASSERT_TRUE(first.takePending(pending));
    EXPECT_EQ(pending, QStringList({"/photos/a.jpg", "/photos/b.tif", "/photos/c.jpg"}));
    ASSERT_TRUE(first.takePending(pending));
    EXPECT_TRUE(pending.isEmpty()) << "a poll empties the block";
}

TEST(SingleInstance, ABlockLeftByADeadInstanceIsTakenOver)
{
    const QString key = uniqueKey();
    SingleInstance dead(key);
    ASSERT_EQ(dead.handOver({}).role, SingleInstance::Role::First);

    // The poller has gone (as after kill -9) but its block is still there.
    SingleInstance next(key);
    actAsLaterStart(next, /*firstAlive=*/false);
    EXPECT_EQ(next.handOver({"/photos/a.jpg"}).role, SingleInstance::Role::First);
    EXPECT_TRUE(next.isOwner());

    // Later starts now reach the new poller.
    SingleInstance later(key);
    const qint64 nextPid = QCoreApplication::applicationPid() + 100000;
    later.setIdentity(nextPid + 1, 2);
    later.setLivenessCheck([nextPid](qint64 pid, quint64) { return pid == nextPid; });
    EXPECT_EQ(later.handOver({"/photos/b.jpg"}).role, SingleInstance::Role::HandedOver);
    QStringList pending;
    ASSERT_TRUE(next.takePending(pending));
    EXPECT_EQ(pending, QStringList({"/photos/b.jpg"}));
}

namespace {

// What another user or another program left in the system under the name
// the system derives for a key (it keeps only 16 bits of the key file's
// inode, so such names meet by chance).
enum class Foreign { Block, BlockOfAnotherSize, BlockAnyoneMayWrite, Lock };

// Makes that object for `key` in the current temporary folder. The block
// and the lock are readable only: a start by this user may not open them
// for writing. The block of another size is this user's own to open, and
// the block anyone may write is open to every user: for the unprivileged
// user, root's is another user's all the same. The id to remove afterwards,
// or -1.
int makeForeign(Foreign kind, const QString& key)
{
    // The key files QSharedMemory and its lock name in the temporary folder.
    const QString blockFile = QSharedMemory(key).nativeKey();
    const QString lockFile = QString(blockFile).replace("qipc_sharedmemory_", "qipc_systemsem_");
    const QString file = kind == Foreign::Lock ? lockFile : blockFile;
    QFile touch(file);
    if (!touch.open(QIODevice::WriteOnly))
        return -1;
    touch.close();
    const key_t systemKey = ::ftok(QFile::encodeName(file).constData(), 'Q');
    if (systemKey == -1)
        return -1;
    switch (kind) {
    case Foreign::Block: return ::shmget(systemKey, SingleInstance::kBlockSize, IPC_CREAT | IPC_EXCL | 0400);
    case Foreign::BlockOfAnotherSize: return ::shmget(systemKey, 4096, IPC_CREAT | IPC_EXCL | 0600);
    case Foreign::BlockAnyoneMayWrite:
        return ::shmget(systemKey, SingleInstance::kBlockSize, IPC_CREAT | IPC_EXCL | 0666);
    case Foreign::Lock: return ::semget(systemKey, 1, IPC_CREAT | IPC_EXCL | 0400);
    }
    return -1;
}

// Whether the object is still there, and removes it.
bool removeForeign(Foreign kind, int id)
{
    if (kind == Foreign::Lock)
        return ::semctl(id, 0, IPC_RMID) == 0;
    return ::shmctl(id, IPC_RMID, nullptr) == 0;
}

} // namespace

// A block or lock under our name that is not ours would leave every start
// on its own; both starts pass it over, leave it as it is, and meet at the
// same next name. The starts run where modes hold (for root, as another
// user, so that root's objects are another user's).
TEST(SingleInstance, AnObjectThatIsNotOursUnderTheNameIsPassedOverByEveryStart)
{
    SharedTempFolder folder("single-instance");
    ASSERT_TRUE(folder.isValid());
    // The key files go here, which the user the starts run as may write.
    const QString temporary = folder.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    ASSERT_EQ(::chmod(QFile::encodeName(temporary).constData(), 01777), 0);
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const ScopedRestore restoreTmp([savedTmp] { qputenv("TMPDIR", savedTmp); });
    qputenv("TMPDIR", QFile::encodeName(temporary));

    // Blocks other runs left in the system may take further names by chance
    // (the inodes of new files lie close together): a start that passes our
    // objects over may have to go on past those too. `from` is the first
    // name it may take, -1 where it must be on its own.
    const struct
    {
        const char* name;
        Foreign kind;
        int taken; // how many names in a row hold such an object
        int from;
        bool kept = true; // the objects are there afterwards, as they were made
        // The object is the starts' user's own, made for the first start
        // and taken away before the later one.
        bool vanishes = false;
    } cases[] = {
        {"a block it may not open", Foreign::Block, 1, 1},
        {"a block of another size", Foreign::BlockOfAnotherSize, 1, 1},
        {"a lock it may not take", Foreign::Lock, 1, 1},
        // Root's block is another user's for the starts; a user's own is
        // one a killed instance left, which the first start takes over.
        {"a block anyone may write", Foreign::BlockAnyoneMayWrite, 1, ::geteuid() == 0 ? 1 : 0, ::geteuid() == 0},
        {"three names taken", Foreign::Block, 3, 3},
        {"every name taken", Foreign::Lock, SingleInstance::kKeyAttempts, -1},
        {"an object gone before the later start", Foreign::BlockOfAnotherSize, 0, 1, true, true},
    };
    for (const auto& c : cases) {
        QString key;
        std::vector<int> ids;
        const ScopedRestore removeLeft([&] {
            for (int id : ids)
                if (id != -1)
                    removeForeign(c.kind, id);
        });
        // A fresh key where one of ours meets a left-over object.
        for (int tries = 0; tries < 10 && int(ids.size()) < c.taken; ++tries) {
            for (int id : ids)
                removeForeign(c.kind, id);
            ids.clear();
            key = uniqueKey();
            for (int n = 0; n < c.taken; ++n) {
                ids.push_back(makeForeign(c.kind, n == 0 ? key : key + "-" + QString::number(n)));
                if (ids.back() == -1) {
                    ASSERT_EQ(errno, EEXIST) << c.name << ": " << std::strerror(errno);
                    ids.pop_back();
                    break;
                }
            }
        }
        ASSERT_EQ(int(ids.size()), c.taken) << c.name << ": no key without a left-over object";
        if (c.vanishes)
            key = uniqueKey();
        const QByteArray seen = withoutRootsReach(folder.path(), [&] {
            const int passing = c.vanishes ? makeForeign(c.kind, key) : -1;
            if (c.vanishes && passing == -1)
                return QByteArray("the passing object could not be made: ") + std::strerror(errno);
            SingleInstance first(key);
            const SingleInstance::Result started = first.handOver({});
            if (passing != -1)
                removeForeign(c.kind, passing);
            if (started.role == SingleInstance::Role::OnItsOwn)
                return QByteArray("on its own: ") + started.problem.toUtf8();
            QByteArray out = started.role == SingleInstance::Role::First ? "first" : "not first";
            out += " at " + QByteArray::number(first.key() == key ? 0 : first.key().mid(key.size() + 1).toInt());
            SingleInstance later(key);
            actAsLaterStart(later);
            const SingleInstance::Result handed = later.handOver({"/photos/a.jpg"});
            out += handed.role == SingleInstance::Role::HandedOver ? ", handed over" : ", not handed over";
            QStringList pending;
            first.takePending(pending);
            return out + ", " + pending.join(' ').toUtf8();
        });
        const QRegularExpression handedOver("^first at (\\d), handed over, /photos/a.jpg$");
        const QRegularExpressionMatch match = handedOver.match(QString::fromUtf8(seen));
        if (c.from < 0) {
            EXPECT_TRUE(seen.startsWith("on its own: The single-instance block cannot be used: "))
                << c.name << ": " << seen.toStdString();
        } else {
            ASSERT_TRUE(match.hasMatch()) << c.name << ": " << seen.toStdString();
            if (c.from == 0)
                EXPECT_EQ(match.captured(1).toInt(), 0) << c.name;
            else
                EXPECT_GE(match.captured(1).toInt(), c.from) << c.name;
        }
        for (int& id : ids) {
            EXPECT_EQ(removeForeign(c.kind, id), c.kept) << c.name << (c.kept ? ": not ours, yet removed" : ": kept");
            id = -1;
        }
    }
}

TEST(SingleInstance, PathsThatDoNotFitAreReportedAndTheWaitingListIsKept)
{
    const QString key = uniqueKey();
    SingleInstance first(key);
    ASSERT_EQ(first.handOver({}).role, SingleInstance::Role::First);

    SingleInstance earlier(key);
    actAsLaterStart(earlier);
    ASSERT_EQ(earlier.handOver({"/photos/waiting.jpg"}).role, SingleInstance::Role::HandedOver);

    // 300 paths of 2000 characters: about 1.2 MB serialised, more than the block.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many.append(QStringLiteral("/photos/%1/").arg(i, 4, 10, QLatin1Char('0')) + QString(1988, 'x') + ".jpg");
    SingleInstance big(key);
    actAsLaterStart(big);
    const SingleInstance::Result result = big.handOver(many);
    EXPECT_EQ(result.role, SingleInstance::Role::HandedOver);
    ASSERT_FALSE(result.dropped.isEmpty());
    EXPECT_LT(result.dropped.size(), many.size());
    EXPECT_EQ(result.dropped.last(), many.last());

    QStringList pending;
    ASSERT_TRUE(first.takePending(pending));
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_EQ(pending.first(), QString("/photos/waiting.jpg"));
    EXPECT_EQ(pending.size() - 1 + result.dropped.size(), many.size())
        << "every path is either handed over or reported";
}

TEST(SingleInstance, UntrustedListsAreBoundedAndChecked)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool accepted;
        int count;
    };
    const QString longPath(SingleInstance::kMaxPathLength + 1, 'p');
    const Case cases[] = {
        {"an empty list", SingleInstance::writePathList({}), true, 0},
        {"two paths", SingleInstance::writePathList({"/a.jpg", "/b.tif"}), true, 2},
        {"trailing bytes are ignored", SingleInstance::writePathList({"/a.jpg"}) + QByteArray(64, '\x7f'), true, 1},
        {"no bytes at all", QByteArray(), false, 0},
        {"a count larger than the data", stream([](QDataStream& s) { s << quint32(3) << QString("/a.jpg"); }), false,
         0},
        {"a count of four thousand million",
         stream([](QDataStream& s) { s << quint32(0xFFFFFFF0u) << QString("/a.jpg"); }) + QByteArray(1024, '\0'), false,
         0},
        {"too many paths", SingleInstance::writePathList(repeated("/a.jpg", SingleInstance::kMaxPaths + 1)), false, 0},
        {"a string longer than the data",
         stream([](QDataStream& s) { s << quint32(1) << quint32(0x7FFFFFF0u); }) + QByteArray(256, 'a'), false, 0},
        {"a string of odd byte length", stream([](QDataStream& s) { s << quint32(1) << quint32(3); }) + "abc", false,
         0},
        {"a path longer than any real path", SingleInstance::writePathList({longPath}), false, 0},
    };
    for (const Case& c : cases) {
        QStringList paths{"left over"};
        EXPECT_EQ(SingleInstance::readPathList(c.bytes, paths), c.accepted) << c.name;
        EXPECT_EQ(paths.size(), c.count) << c.name;
    }
}

TEST(SingleInstance, ProcessLivenessComesFromTheProcessTable)
{
    const qint64 self = QCoreApplication::applicationPid();
    const quint64 start = SingleInstance::processStartTime(self);
    ASSERT_NE(start, 0u);
    EXPECT_TRUE(SingleInstance::processAlive(self, start));
    EXPECT_FALSE(SingleInstance::processAlive(self, start + 1)) << "a reused process id is another process";
    EXPECT_FALSE(SingleInstance::processAlive(0, 0));
    EXPECT_FALSE(SingleInstance::processAlive(0x3FFFFFFF, 0));
}
