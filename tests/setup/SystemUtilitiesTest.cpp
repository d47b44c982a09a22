/*
 * Tests the setup's system helpers against the real machine: running processes, error numbers, log
 * files, deletion, opening of addresses and the folders chosen under sudo. Most tests make their
 * own temporary folder and call one helper with good and bad input. Several change process-wide
 * state, the message language or the SUDO and XDG variables, and set it again before they end. The
 * parts that depend on raised rights look at geteuid first, so an ordinary user's run covers less.
 */
#include "SetupTestSupport.h"

#include "base/qt/SystemError.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

TEST(SystemUtilitiesTest, ProcessNamesMatchExactly)
{
    QTemporaryDir dir;
    // A name of its own: the wizard's tests look for their hosts'
    // PhotoShop.exe among every process of the machine, where this test may
    // run at the same time.
    const QString stem = QStringLiteral("PhotoShop-") + QFileInfo(dir.path()).fileName();
    // Ten characters stand before the folder's name and four after it, so the whole is longer than
    // the 15 characters Linux keeps as a short process name. A match therefore needs the full
    // name.
    const QString name = stem + QStringLiteral(".exe");
    const QString copy = dir.path() + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QProcess process;
    // Sleeps for 30 seconds, long enough for the checks, and is killed below.
    process.start(copy, {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted());
    // The folder in front is not compared; just the last part of the path counts.
    EXPECT_TRUE(SystemUtilities::IsProcessRunning(QStringLiteral("/some/where/") + name));
    EXPECT_TRUE(SystemUtilities::IsProcessRunning(name));
    // A prefix or a longer name is another program.
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(stem));
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(name + QLatin1Char('2')));
    // Case matters, as it does in Linux file names.
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(name.toLower()));
    process.kill();
    // Also collects the ended child; until then it would stay in the process list as a zombie.
    process.waitForFinished();
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(name));
    // The test program itself runs, under its exact name only.
    EXPECT_TRUE(SystemUtilities::IsProcessRunning(QStringLiteral("setup_tests")));
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(QStringLiteral("setup")));
}

TEST(SystemUtilitiesTest, TextsLogsAndErrors)
{
    EXPECT_EQ(SystemUtilities::TrimWhitespace(QStringLiteral(" two words \n")), QStringLiteral("two words"));
    // Zero characters at the end are cut like blanks, while the blank inside "two words" above
    // stays.
    EXPECT_EQ(SystemUtilities::TrimWhitespace(QStringLiteral("x") + QChar(0) + QChar(0)), QStringLiteral("x"));
    EXPECT_TRUE(SystemUtilities::SystemErrorText(2).endsWith(QStringLiteral("(Error # 2 = 0x00000002)")));
    // 0x40000 is 4 * 65536 = 262144, a number without system words, so the text starts with the
    // number instead of ending with it.
    EXPECT_TRUE(SystemUtilities::SystemErrorText(0x40000).startsWith(QStringLiteral("Error # 262144 (0x00040000)")));

    QTemporaryDir dir;
    EXPECT_TRUE(SystemUtilities::ReadLogLines(dir.path() + QStringLiteral("/missing.log")).isEmpty());
    // Five lines go in and three come out: the carriage return after "/a/b" is cut, the empty line
    // and the "x" are dropped, and "/e" counts although no line end follows it. The bytes of the
    // accented letter stay as they are.
    WriteText(dir.path() + QStringLiteral("/files.log"), "/a/b\r\n\nx\n/c/d é\n/e");
    const auto lines = SystemUtilities::ReadLogLines(dir.path() + QStringLiteral("/files.log"));
    EXPECT_EQ(lines, (QList<QByteArray>{"/a/b", "/c/d \xc3\xa9", "/e"}));
}

// The setup says a system error in its own language, as the program does,
// keeping the number: a record it cannot write, and every reason the
// program words itself.
TEST(SystemUtilitiesTest, SystemErrorsAreSaidInTheSetupsLanguage)
{
    struct English
    {
        ~English() { SetupStrings::SelectLanguage(QStringLiteral("en-us")); }
    } english;
    QTemporaryDir dir;
    WriteText(dir.path() + QStringLiteral("/plain"), "a file, not a folder");
    // The parent of this path is a plain file, so writing fails with error 20 for root as well,
    // which a folder without write permission would not ensure.
    const QString record = dir.path() + QStringLiteral("/plain/registry.ini");
    const struct
    {
        const char* language;
        QString noSpace, cannotWrite;
    } cases[] = {
        {"en-us", QStringLiteral("No space left on device (Error # 28 = 0x0000001c)"),
         record + QStringLiteral(": Not a directory (Error # 20 = 0x00000014)")},
        {"ja-jp", QStringLiteral("デバイスに空き容量がありません (Error # 28 = 0x0000001c)"),
         record + QStringLiteral(" に書き込めません: ディレクトリではありません (Error # 20 = 0x00000014)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetupStrings::SelectLanguage(QString::fromLatin1(c.language));
        // ENOSPC is 28 on Linux, 0x1c in the text. Only the words change with the language, not
        // the number part.
        EXPECT_EQ(SystemUtilities::SystemErrorText(ENOSPC).toStdString(), c.noSpace.toStdString());
        QString error;
        EXPECT_FALSE(SystemUtilities::WriteFileAtomically(record, "[HKCU]\n", &error));
        EXPECT_TRUE(error.endsWith(c.cannotWrite)) << error.toStdString();
    }
    // Every reason the program says in its language has the setup's words.
    SetupStrings::SelectLanguage(QStringLiteral("ja-jp"));
    // The list ends at the entry whose english is null. A text that starts with the English words
    // was not translated.
    for (const SystemErrorWords* w = translatedSystemErrors(); w->english; ++w) {
        const QString japanese = SystemUtilities::SystemErrorText(w->code);
        EXPECT_FALSE(japanese.startsWith(QString::fromUtf8(w->english))) << japanese.toStdString();
    }
    // The reasons a copy, a removal or a tool meets are all among them.
    for (int code :
         {EFBIG,        EPERM,  ENOTEMPTY, EBUSY,     ETXTBSY, EXDEV,     EINVAL,     EAGAIN, EINTR,  ENFILE,
          EMLINK,       EBADF,  ENOEXEC,   E2BIG,     ENODEV,  ENXIO,     EOPNOTSUPP, ENOSYS, EPIPE,  ETIMEDOUT,
          ECONNREFUSED, ESTALE, EUCLEAN,   EOVERFLOW, ENOLCK,  ENOMEDIUM, ESRCH,      ECHILD, EILSEQ, ECANCELED}) {
        const QString japanese = SystemUtilities::SystemErrorText(code);
        EXPECT_FALSE(japanese.startsWith(QString::fromLocal8Bit(std::strerror(code)))) << japanese.toStdString();
    }
}

TEST(SystemUtilitiesTest, WebAddressesAreNeverOpenedWithRaisedRights)
{
    QString error;
    // An address that is not a web address is refused with a reason, whoever runs the test.
    EXPECT_FALSE(SystemUtilities::OpenUrlAsDesktopUser(QStringLiteral("file:///etc/shadow"), &error));
    EXPECT_FALSE(error.isEmpty());
    if (::geteuid() == 0) {
        const QByteArray saved = qgetenv("SUDO_UID");
        // Root without SUDO_UID has no desktop user to hand the address to.
        qunsetenv("SUDO_UID");
        EXPECT_FALSE(SystemUtilities::OpenUrlAsDesktopUser(QStringLiteral("https://help.quarrow.example/"), &error));
        EXPECT_EQ(error, QStringLiteral("No desktop user to open the address as"));
        // User 0 is root again, so naming it must not count as a desktop user either.
        qputenv("SUDO_UID", "0");
        qputenv("SUDO_GID", "0");
        EXPECT_FALSE(SystemUtilities::OpenUrlAsDesktopUser(QStringLiteral("https://help.quarrow.example/"), &error));
        if (saved.isEmpty())
            qunsetenv("SUDO_UID");
        else
            qputenv("SUDO_UID", saved);
        qunsetenv("SUDO_GID");
    }
}

TEST(SystemUtilitiesTest, ReadOnlyFilesAreDeleted)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/locked");
    WriteText(path, "x");
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_EQ(SystemUtilities::DeleteFileBounded(path), 0);
    EXPECT_FALSE(QFile::exists(path));
    // The file is gone by now, so a second deletion reports an error number instead of 0.
    EXPECT_NE(SystemUtilities::DeleteFileBounded(path), 0);
}

} // namespace

namespace {

TEST(SetupEnvironmentTest, UnderSudoUserValuesGoToTheDesktopUsersHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root sees SUDO_USER";
    const QByteArray saved = qgetenv("SUDO_USER");
    qputenv("SUDO_USER", "nobody");
    // A value that belongs to root's own session; the checks below prove that it is not used for
    // the desktop user.
    qputenv("XDG_CONFIG_HOME", "/root/.config");
    // The variables are read in this call, so they can be put back before the results are checked.
    const SetupEnvironment env = SetupEnvironment::fromSystem(QStringLiteral("/tmp/some-root"));
    qunsetenv("XDG_CONFIG_HOME");
    if (saved.isEmpty())
        qunsetenv("SUDO_USER");
    else
        qputenv("SUDO_USER", saved);
    // The home and number 65534 are those Debian's user database gives nobody. The home is not
    // placed under the given root, while the program folder below is.
    EXPECT_EQ(env.userHome(), QStringLiteral("/nonexistent"));
    EXPECT_EQ(env.userConfigFile(), QStringLiteral("/nonexistent/.config/Quarrow/Lumetra 6.conf"));
    EXPECT_EQ(env.desktopFolder(), QStringLiteral("/nonexistent/Desktop"));
    EXPECT_EQ(env.desktopUid(), 65534);
    EXPECT_EQ(env.programFolder(), QStringLiteral("/tmp/some-root/opt/Quarrow/Lumetra 6"));
}

} // namespace
