/*
 * Checks how Photoshop installations are found in the registry store and described, and how
 * placeholders in text are replaced. Keys are written into a sandbox's store, hosts are built from
 * them, and the derived names and folders are read back. The version check and the text functions
 * need no host.
 */
#include "SetupTestSupport.h"

#include "setup/engine/Hosts.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The accepted versions here run from 13.0 to 80.0 with 55.0 left out in between. Text after the
// number does no harm, as 60.5 beta shows, while CS6 and an empty name do not start with a number
// and are refused.
TEST(HostsTest, VersionWindow)
{
    const struct
    {
        const char* name;
        bool supported;
    } cases[] = {{"12.0", false}, {"13.0", true}, {"50.0", true}, {"55.0", false}, {"60.0", true},
                 {"70.0", true},  {"80.0", true}, {"CS6", false}, {"", false},     {"60.5 beta", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSupportedPhotoshopVersion(QString::fromUtf8(c.name)), c.supported) << c.name;
}

// Six keys give two hosts: 60.0, which 70.0 is folded into, and the 32-bit 60.0 with a folder of
// its own.
TEST(HostsTest, HostsFoundUnderTheRootWithDerivedFolders)
{
    SetupSandbox sandbox;
    const QString other = sandbox.root() + QStringLiteral("/opt/editor32/Plug-ins");
    QDir().mkpath(other);
    sandbox.seedHost(QStringLiteral("60.0"), sandbox.hostPlugins());
    sandbox.seedHost(QStringLiteral("70.0"), sandbox.hostPlugins()); // same folder: one host
    sandbox.seedHost(QStringLiteral("55.0"), other);                 // outside the window
    sandbox.seedHost(QStringLiteral("80.0"), sandbox.root() + QStringLiteral("/missing"));
    sandbox.seedHost(QStringLiteral("90.0"), QStringLiteral("/ab")); // too short to look at
    sandbox.seedHost(QStringLiteral("60.0"), other, 1);              // the 32-bit view
    RegistryStore registry(sandbox.env());
    const HostList hosts = BuildHostList(registry);
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_TRUE(hosts[0]->Is64Bit());
    EXPECT_EQ(hosts[0]->GetName(), QStringLiteral("Adobe Photoshop CS6 (64 Bit)"));
    EXPECT_EQ(hosts[0]->GetPath(PanelsFolder), sandbox.hostPlugins() + QStringLiteral("/Panels"));
    EXPECT_EQ(hosts[0]->GetPath(ScriptsFolder), sandbox.root() + QStringLiteral("/opt/editor/Presets/Scripts"));
    EXPECT_EQ(hosts[0]->GetPath(ExecutableName),
              sandbox.root() + QStringLiteral("/opt/editor/Adobe Photoshop CS6 (64 Bit)/PhotoShop.exe"));
    EXPECT_FALSE(hosts[1]->Is64Bit());
    EXPECT_EQ(hosts[1]->GetPath(PluginFolder), other);
}

// The last part of /opt/ps is no telling name, so the version supplies one: 70.0 gives CS7. The
// 65.0 key has no ApplicationPath at all and gives CS6.5, without a suffix as it is not 64-bit.
TEST(HostsTest, NameIsBuiltWhenTheApplicationFolderSaysLittle)
{
    SetupSandbox sandbox;
    RegistryStore registry(sandbox.env());
    const QString keyPath = QStringLiteral("SOFTWARE\\Adobe\\Photoshop\\70.0");
    registry.write(RegistryRoot::Machine, keyPath, QStringLiteral("PluginPath"), sandbox.hostPlugins(), 2);
    registry.write(RegistryRoot::Machine, keyPath, QStringLiteral("ApplicationPath"), QStringLiteral("/opt/ps"), 2);
    EXPECT_EQ(PhotoshopHost(registry, keyPath, true).GetName(), QStringLiteral("Adobe Photoshop CS7 (64 bit)"));
    registry.write(RegistryRoot::Machine, QStringLiteral("SOFTWARE\\Adobe\\Photoshop\\65.0"),
                   QStringLiteral("PluginPath"), sandbox.hostPlugins(), 1);
    EXPECT_EQ(PhotoshopHost(registry, QStringLiteral("SOFTWARE\\Adobe\\Photoshop\\65.0"), false).GetName(),
              QStringLiteral("Adobe Photoshop CS6.5"));
}

TEST(HostsTest, PlaceholdersAreReplacedOncePerOccurrence)
{
    // The replacement contains the placeholder, so a search that looked at inserted text again
    // would not end.
    EXPECT_EQ(ReplaceAll(QStringLiteral("$x$ and $x$"), QStringLiteral("$x$"), QStringLiteral("$x$y")),
              QStringLiteral("$x$y and $x$y"));
    // Pairs apply in order to the result so far: $a$ becomes $b$, which the second pair turns into
    // c.
    EXPECT_EQ(ApplyPlaceholders(QStringLiteral("$a$"), {{QStringLiteral("$a$"), QStringLiteral("$b$")},
                                                        {QStringLiteral("$b$"), QStringLiteral("c")}}),
              QStringLiteral("c"));
    const QString preset = LightroomHost(SetupSandbox().env()).GetInfo(PresetTemplate);
    EXPECT_TRUE(preset.contains(QStringLiteral("\"TIFF_None_16_sRGB\"")));
    EXPECT_EQ(LightroomHost::presetTemplate().size(), 318);
}

} // namespace
