/*
 * Tests the module object that owns the way into the filter: its interface, its settings folders,
 * what it reads from the host, and its creation and destruction. Tests set fields of the shared
 * test host and then ask the module, which looks at the host again on each call.
 * GeneralFilter::current is global, so the last test, which destroys the module, has to leave a
 * new one behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ParamsTestSupport.h"
#include "base/core/ColorConversion.h"
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"
#include "params/SettingKeys.h"

namespace {

class GeneralFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureFilterModule();
        resetTestHost();
        module = GeneralFilter::current;
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(dir.isValid());
        // The variable may come from the environment the tests are started in, and it would
        // override the common folder. Clearing it again in TearDown keeps one test's override from
        // reaching the next.
        qunsetenv("LUMETRA_FACTORY_DIR");
    }
    void TearDown() override { qunsetenv("LUMETRA_FACTORY_DIR"); }

    // Borrowed from GeneralFilter::current; the fixture does not delete it.
    GeneralFilter* module = nullptr;
    QTemporaryDir dir;
};

MediaParams warmTones()
{
    MediaParams set;
    set.setValue(kKeyFilterMode, kModeColorFilm);
    set.setValue(kKeyLanguageCategories, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Tones")}});
    set.setValue(kKeyLanguageNames, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Warm")}});
    return set;
}

} // namespace

TEST_F(GeneralFilterTest, NamesAndForwardedConstants)
{
    IGeneralFilter* api = module;
    EXPECT_EQ(api->filterName(), QStringLiteral("Lumetra"));
    EXPECT_EQ(api->uniqueName(), QStringLiteral("Lumetra 6 Quarrow"));
    EXPECT_EQ(api->reservedA(), 0);
    EXPECT_EQ(api->reservedF(), 1);
    EXPECT_EQ(api->reservedPair(), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_TRUE(api->allowCmykEntry());
    EXPECT_EQ(GeneralFilter::folderName(), QStringLiteral("Quarrow/Lumetra 6"));
    // Going through QObject shows that the interface is known to Qt's meta-object system, as a
    // plain C++ conversion would not.
    EXPECT_EQ(qobject_cast<IGeneralFilter*>(static_cast<QObject*>(module)), api);
    EXPECT_EQ(module->metaObject()->className(), QByteArray("GeneralFilter"));
    // The lookup by name must return the address of the interface part, which can differ from that
    // of the whole object, hence the comparison with api.
    EXPECT_EQ(module->qt_metacast("IGeneralFilter"), static_cast<void*>(api));
    EXPECT_EQ(colorConversionHook, &identityColorConversion);
}

TEST_F(GeneralFilterTest, FactoryFolder)
{
    testHost().commonRoot = dir.path();
    // The factory folder is only looked up: while it is missing the answer is empty and nothing is
    // created on disk, unlike the user folder.
    EXPECT_EQ(module->factorySettingsFolder(), QString());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Quarrow"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Quarrow/Lumetra 6"))));
    EXPECT_EQ(module->factorySettingsFolder(), QDir(dir.path()).absoluteFilePath(QStringLiteral("Quarrow/Lumetra 6")));

    const QString overridden = dir.filePath(QStringLiteral("factory"));
    qputenv("LUMETRA_FACTORY_DIR", overridden.toLocal8Bit());
    // The override wins even when its folder is missing. The result is then empty, although the
    // common folder made above exists.
    EXPECT_EQ(module->factorySettingsFolder(), QString());
    ASSERT_TRUE(QDir().mkpath(overridden));
    EXPECT_EQ(module->factorySettingsFolder(), overridden);
}

TEST_F(GeneralFilterTest, UserFolderIsCreated)
{
    testHost().user = dir.filePath(QStringLiteral("root"));
    // Neither "root" nor the levels below it exist yet, so the whole path has to be created by the
    // call.
    const QString expected = QDir(dir.path()).absoluteFilePath(QStringLiteral("root/Quarrow/Lumetra 6"));
    EXPECT_EQ(module->userSettingsFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(module->filterFolder(dir.filePath(QStringLiteral("other"))),
              QDir(dir.path()).absoluteFilePath(QStringLiteral("other/Quarrow/Lumetra 6")));
    // A root under a file cannot hold the folder: the root itself comes back.
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(module->filterFolder(dir.filePath(QStringLiteral("plain"))), dir.filePath(QStringLiteral("plain")));
}

TEST_F(GeneralFilterTest, CurrentSettingNameAndNewLayerKind)
{
    testHost().window = std::make_shared<MediaParams>(warmTones());
    EXPECT_EQ(module->currentSettingName(), QStringLiteral("Lumetra 6 - Tones - Warm"));
    EXPECT_EQ(module->newLayerKind(), 4);
    // With kind 3 the name comes from the first of the host's items, and with no items it is
    // empty. Back at kind 1 the same items are ignored and only the main window counts.
    testHost().kind = 3;
    testHost().window.reset();
    EXPECT_EQ(module->currentSettingName(), QString());
    EXPECT_EQ(module->newLayerKind(), 4);
    testHost().items = {warmTones(), MediaParams()};
    EXPECT_EQ(module->currentSettingName(), QStringLiteral("Lumetra 6 - Tones - Warm"));
    testHost().kind = 1;
    EXPECT_EQ(module->currentSettingName(), QString()); // no main window
}

TEST_F(GeneralFilterTest, UnsavedChanges)
{
    MediaParams other;
    other.setValue(fourCharCode("Lxvf"), 1);
    MediaParams saved;
    saved.setValue(kKeyUnsavedChanges, false);
    MediaParams unsaved;
    unsaved.setValue(kKeyUnsavedChanges, true);
    struct Case
    {
        QList<MediaParams> items;
        bool expected;
    };
    // A set with no entries does not count as changed, but one that has entries and lacks the flag
    // does. A single unsaved set among saved ones is enough for true.
    const Case cases[] = {
        {{}, false},      {{MediaParams(), MediaParams()}, false},
        {{other}, true}, // lacks FUsC: the default, true
        {{saved}, false}, {{saved, unsaved}, true},
    };
    for (const Case& c : cases) {
        testHost().items = c.items;
        EXPECT_EQ(module->hasUnsavedChanges(), c.expected) << c.items.size();
    }
}

TEST_F(GeneralFilterTest, CreateAndDestroy)
{
    // Destroying null is allowed and leaves the current module in place.
    destroyGeneralFilter(nullptr);
    EXPECT_EQ(GeneralFilter::current, module);
    // The new module takes over as current while the first one stays alive. Destroying the second
    // does not bring the first back; current becomes null.
    IGeneralFilter* second = createGeneralFilter(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<IGeneralFilter*>(GeneralFilter::current), second);
    std::shared_ptr<Filter> kept = GeneralFilter::current->filter();
    destroyGeneralFilter(second);
    EXPECT_EQ(GeneralFilter::current, nullptr);
    // The registrations stay and a shared copy of the filter outlives the module.
    EXPECT_EQ(kept->filterName(), QStringLiteral("Lumetra"));
    MediaParams set;
    // The set is empty, so the 90 comes from the parameter's registered default, which is still
    // there without a current module.
    EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 90);
    // The first module is no longer current but still has to be destroyed. The call after it
    // provides a module for later tests; the fixture's pointer is stale from here on.
    destroyGeneralFilter(module);
    ensureFilterModule();
}
