#include "SetupTestSupport.h"

#include "setup/engine/SystemUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(SystemUtilitiesTest, ProcessNamesMatchExactly)
{
    QTemporaryDir dir;
    // A name of its own: the wizard's tests look for their hosts'
    // PhotoShop.exe among every process of the machine, where this test may
    // run at the same time.
    const QString stem = QStringLiteral("PhotoShop-") + QFileInfo(dir.path()).fileName();
    const QString name = stem + QStringLiteral(".exe");
    const QString copy = dir.path() + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QProcess process;
    process.start(copy, {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(SystemUtilities::IsProcessRunning(QStringLiteral("/some/where/") + name));
    EXPECT_TRUE(SystemUtilities::IsProcessRunning(name));
    // A prefix or a longer name is another program.
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(stem));
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(name + QLatin1Char('2')));
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(name.toLower()));
    process.kill();
    process.waitForFinished();
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(name));
    // The test program itself runs, under its exact name only.
    EXPECT_TRUE(SystemUtilities::IsProcessRunning(QStringLiteral("setup_tests")));
    EXPECT_FALSE(SystemUtilities::IsProcessRunning(QStringLiteral("setup")));
}

TEST(SystemUtilitiesTest, TextsLogsAndErrors)
{
    EXPECT_EQ(SystemUtilities::TrimWhitespace(QStringLiteral(" two words \n")), QStringLiteral("two words"));
    EXPECT_EQ(SystemUtilities::TrimWhitespace(QStringLiteral("x") + QChar(0) + QChar(0)), QStringLiteral("x"));
    EXPECT_TRUE(SystemUtilities::SystemErrorText(2).endsWith(QStringLiteral("(Error # 2 = 0x00000002)")));
    EXPECT_TRUE(SystemUtilities::SystemErrorText(0x40000).startsWith(QStringLiteral("Error # 262144 (0x00040000)")));

    QTemporaryDir dir;
    EXPECT_TRUE(SystemUtilities::ReadLogLines(dir.path() + QStringLiteral("/missing.log")).isEmpty());
    WriteText(dir.path() + QStringLiteral("/files.log"), "/a/b\r\n\nx\n/c/d é\n/e");
    const auto lines = SystemUtilities::ReadLogLines(dir.path() + QStringLiteral("/files.log"));
    EXPECT_EQ(lines, (QList<QByteArray>{"/a/b", "/c/d \xc3\xa9", "/e"}));
}

TEST(SystemUtilitiesTest, WebAddressesAreNeverOpenedWithRaisedRights)
{
    QString error;
    EXPECT_FALSE(SystemUtilities::OpenUrlAsDesktopUser(QStringLiteral("file:///etc/shadow"), &error));
    EXPECT_FALSE(error.isEmpty());
    if (::geteuid() == 0) {
        const QByteArray saved = qgetenv("SUDO_UID");
        qunsetenv("SUDO_UID");
        EXPECT_FALSE(SystemUtilities::OpenUrlAsDesktopUser(QStringLiteral("https://help.quarrow.example/"), &error));
        EXPECT_EQ(error, QStringLiteral("No desktop user to open the address as"));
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
    qputenv("XDG_CONFIG_HOME", "/root/.config");
    const SetupEnvironment env = SetupEnvironment::fromSystem(QStringLiteral("/tmp/some-root"));
    qunsetenv("XDG_CONFIG_HOME");
    if (saved.isEmpty())
        qunsetenv("SUDO_USER");
    else
        qputenv("SUDO_USER", saved);
    EXPECT_EQ(env.userHome(), QStringLiteral("/nonexistent"));
    EXPECT_EQ(env.userConfigFile(), QStringLiteral("/nonexistent/.config/Quarrow/Lumetra 6.conf"));
    EXPECT_EQ(env.desktopFolder(), QStringLiteral("/nonexistent/Desktop"));
    EXPECT_EQ(env.desktopUid(), 65534);
    EXPECT_EQ(env.programFolder(), QStringLiteral("/tmp/some-root/opt/Quarrow/Lumetra 6"));
}

} // namespace
