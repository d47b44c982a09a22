#include "SetupTestSupport.h"

#include "setup/engine/RegistryStore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("Software\\Quarrow\\Lumetra 6");

TEST(RegistryStoreTest, ViewsAreSeparateOnA64BitSystemAndOneOnA32BitSystem)
{
    SetupSandbox sandbox;
    SetupEnvironment env = sandbox.env();
    RegistryStore store(env);
    store.write(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), QStringLiteral("/64"), 2);
    store.write(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), QStringLiteral("/32"), 1);
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 2), QStringLiteral("/64"));
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 1), QStringLiteral("/32"));
    // The default view of the installer is the 32-bit view.
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 0), QStringLiteral("/32"));
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), -1), QStringLiteral("/32"));

    env.setIs64BitSystem(false);
    RegistryStore narrow(env);
    EXPECT_EQ(narrow.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 2), QString());
    EXPECT_TRUE(narrow.subkeys(RegistryRoot::Machine, QStringLiteral("Software\\Quarrow"), 2).isEmpty());
    EXPECT_EQ(narrow.subkeys(RegistryRoot::Machine, QStringLiteral("Software\\Quarrow"), 1),
              QStringList{QStringLiteral("Lumetra 6")});
    // A 64-bit write on a 32-bit system lands in its only view.
    narrow.write(RegistryRoot::Machine, key, QStringLiteral("Other"), QStringLiteral("x"), 2);
    EXPECT_EQ(narrow.read(RegistryRoot::Machine, key, QStringLiteral("Other"), 0), QStringLiteral("x"));
}

TEST(RegistryStoreTest, ValuesSurviveAwkwardTextsAndTreesGoWhole)
{
    SetupSandbox sandbox;
    RegistryStore store(sandbox.env());
    const QString awkward = QStringLiteral("a=b [c] 100% \nnext line\r");
    store.write(RegistryRoot::User, key + QStringLiteral("\\installation"), QStringLiteral("na=me"), awkward);
    store.write(RegistryRoot::User, key + QStringLiteral("\\installation\\hosts\\Editor [64]"),
                QStringLiteral("PluginPath"), QStringLiteral("/p"));
    store.write(RegistryRoot::User, key + QStringLiteral("\\installation"), QString(), QStringLiteral("default"));
    EXPECT_EQ(store.read(RegistryRoot::User, key + QStringLiteral("\\installation"), QStringLiteral("na=me")), awkward);
    EXPECT_EQ(store.read(RegistryRoot::User, key + QStringLiteral("\\installation"), QString()),
              QStringLiteral("default"));
    EXPECT_EQ(store.subkeys(RegistryRoot::User, key + QStringLiteral("\\installation\\hosts")),
              QStringList{QStringLiteral("Editor [64]")});
    EXPECT_EQ(store.valueNames(RegistryRoot::User, key + QStringLiteral("\\installation")),
              (QStringList{QStringLiteral("na=me"), QString()}));

    EXPECT_EQ(store.deleteTree(RegistryRoot::User, key, QStringLiteral("installation")), 0);
    EXPECT_FALSE(store.keyExists(RegistryRoot::User, key + QStringLiteral("\\installation\\hosts")));
    // An emptied store leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(sandbox.env().userRegistryFile()));
}

TEST(RegistryStoreTest, MultiStringsKeepEmptyEntriesAndAnEmptyListDeletes)
{
    SetupSandbox sandbox;
    RegistryStore store(sandbox.env());
    const QStringList three{QStringLiteral("first"), QString(), QStringLiteral("third")};
    store.writeMulti(key, QStringLiteral("Pending"), three);
    EXPECT_EQ(store.readMulti(key, QStringLiteral("Pending")), three);
    store.writeMulti(key, QStringLiteral("Pending"), {});
    EXPECT_FALSE(store.valueNames(RegistryRoot::Machine, key).contains(QStringLiteral("Pending")));
}

} // namespace
