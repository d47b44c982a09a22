/*
 * Checks how one value is written into an INI-style configuration file, and that the filter
 * plug-in finds the program after an install. The first test works on a bare file in a temporary
 * directory; the second, built when the plug-in is, goes through a whole install and uninstall.
 */
#include "SetupTestSupport.h"

#include "setup/engine/InstallSteps.h"

#ifdef LUMETRA_WITH_FILTER_PLUGIN
#include "plugins/filter/ServerProxy.h"
#endif

#include <gtest/gtest.h>

namespace {

TEST(ConfigurationValuesTest, ServerPathIsSetInTheGeneralGroupLeavingTheRestAlone)
{
    // In the last case the key stands in [Window], which does not count: a new [General] group
    // goes in front and the old line stays.
    const struct
    {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[General]\nServerPath=/opt/p\n\n"},
        {"[General]\nUser Folder=/home/u\n\n[Window]\ngeometry=1\n",
         "[General]\nUser Folder=/home/u\nServerPath=/opt/p\n\n[Window]\ngeometry=1\n"},
        {"[General]\nServerPath=/old\nX=1\n", "[General]\nServerPath=/opt/p\nX=1\n"},
        {"[Window]\nServerPath=/not/this/group\n",
         "[General]\nServerPath=/opt/p\n\n[Window]\nServerPath=/not/this/group\n"},
    };
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Lumetra 6.conf");
    for (const auto& c : cases) {
        // The cases share one file name, so a leftover would give the case with empty contents a
        // file it must not have.
        QFile::remove(file);
        if (*c.before)
            WriteText(file, c.before);
        ASSERT_TRUE(InstallSteps::SetConfigValue(file, QStringLiteral("ServerPath"), QStringLiteral("/opt/p")));
        EXPECT_EQ(ReadAll(file), QByteArray(c.after)) << c.before;
    }
}

#ifdef LUMETRA_WITH_FILTER_PLUGIN
TEST(ConfigurationValuesTest, TheFilterPluginFindsTheInstalledProgram)
{
    SetupSandbox s;
    ASSERT_TRUE(s.install());
    // A path inherited from the environment must not stand in for the installed one.
    qunsetenv("LUMETRA_SERVER_PATH");
    EXPECT_EQ(QString::fromStdString(ServerProxy::findServerPath()),
              s.programFolder() + QStringLiteral("/Quarrow Lumetra 6"));
    EXPECT_EQ(s.uninstall(), 0);
    // The value stays after the uninstall, as the program's other preferences do.
    EXPECT_EQ(QString::fromStdString(ServerProxy::findServerPath()),
              s.programFolder() + QStringLiteral("/Quarrow Lumetra 6"));
}
#endif

} // namespace
