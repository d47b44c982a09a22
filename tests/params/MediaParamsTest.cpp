/*
 * Checks how a MediaParams set answers typed reads, separates copies, filters itself for saving,
 * merges values, fills in defaults and reports a parsed document's name and category. Each test
 * builds its own sets, but defaults and saving rules come from one process-wide ParameterRegistry,
 * so the fixture prepares the filter module before the body runs. A read takes the stored value
 * first, then the registered default, and last the empty value of the type asked for.
 */
#include <gtest/gtest.h>

#include "ParamsTestSupport.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

#include <limits>

namespace {

class MediaParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureFilterModule();
        resetTestHost();
    }
};

// Has no registry entry, so a read finds no default for it and no group of saved keys lists it.
const int kUnregistered = fourCharCode("Zzzz");

} // namespace

TEST_F(MediaParamsTest, TypedReadsFallBackAndConvert)
{
    MediaParams set;
    // Neither stored nor registered: the empty value of each type.
    EXPECT_EQ(set.getString(kUnregistered), QString());
    EXPECT_EQ(set.intValue(kUnregistered), 0);
    EXPECT_FALSE(set.boolValue(kUnregistered));
    EXPECT_EQ(set.doubleValue(kUnregistered), 0.0);
    // Missing keys read their registered defaults.
    EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 90);
    EXPECT_EQ(set.intValue(kKeyFilterMode), kModeColorFilm);
    EXPECT_TRUE(set.boolValue(kKeyUnsavedChanges));
    EXPECT_EQ(set.doubleValue(fourCharCode("CGsa")), 1.5);
    EXPECT_EQ(set.getString(fourCharCode("CFfc")), QStringLiteral("RGB: 255 132 0 "));

    // One stored variant and what each of the four reads must make of it, with no registered
    // default in play.
    struct Case
    {
        QVariant stored;
        int asInt;
        bool asBool;
        double asDouble;
        QString asText;
    };
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2. The int range applies after rounding, so
    // 2147483647.4 becomes 2147483647, while 2147483647.5 would become 2147483648 and reads as 0.
    // The bool does not follow from the int: 3e9 has int 0 but is true.
    const Case cases[] = {
        {QStringLiteral("12"), 12, true, 12.0, QStringLiteral("12")},
        {QStringLiteral("abc"), 0, true, 0.0, QStringLiteral("abc")},
        {QStringLiteral("false"), 0, false, 0.0, QStringLiteral("false")},
        {QVariantMap{{QStringLiteral("en-us"), QStringLiteral("x")}}, 0, false, 0.0, QString()},
        {true, 1, true, 1.0, QStringLiteral("true")},
        {2.5, 3, true, 2.5, QStringLiteral("2.5")},
        {-2.5, -2, true, -2.5, QStringLiteral("-2.5")},
        {2147483647.4, 2147483647, true, 2147483647.4, QStringLiteral("2147483647.4")},
        {-2147483648.4, -2147483648, true, -2147483648.4, QStringLiteral("-2147483648.4")},
        // A real number beyond the int range (a host script's) has no int.
        {3e9, 0, true, 3e9, QStringLiteral("3e+09")},
        {-3e9, 0, true, -3e9, QStringLiteral("-3e+09")},
        {2147483647.5, 0, true, 2147483647.5, QStringLiteral("2147483647.5")},
        {1e300, 0, true, 1e300, QStringLiteral("1e+300")},
        {-std::numeric_limits<double>::infinity(), 0, false, -std::numeric_limits<double>::infinity(),
         QStringLiteral("-inf")},
        {QVariant(3e9f), 0, true, double(3e9f), QStringLiteral("3e+09")},
        // The same range for a text and a 64-bit number: neither wraps.
        {QStringLiteral("3000000000"), 0, true, 3e9, QStringLiteral("3000000000")},
        {QStringLiteral("-2147483649"), 0, true, -2147483649.0, QStringLiteral("-2147483649")},
        {QStringLiteral("2147483647"), 2147483647, true, 2147483647.0, QStringLiteral("2147483647")},
        {QStringLiteral("-2147483648"), -2147483648, true, -2147483648.0, QStringLiteral("-2147483648")},
        {QStringLiteral("99999999999999999999"), 0, true, 1e20, QStringLiteral("99999999999999999999")},
        {QVariant(qlonglong(3000000000LL)), 0, true, 3e9, QStringLiteral("3000000000")},
        {QVariant(qlonglong(-3000000000LL)), 0, true, -3e9, QStringLiteral("-3000000000")},
        {QVariant(qlonglong(-2147483648LL)), -2147483648, true, -2147483648.0, QStringLiteral("-2147483648")},
        {QVariant(qulonglong(18446744073709551615ULL)), 0, true, 18446744073709551615.0,
         QStringLiteral("18446744073709551615")},
        {QVariant(uint(3000000000u)), 0, true, 3e9, QStringLiteral("3000000000")},
        {QVariant(uint(7)), 7, true, 7.0, QStringLiteral("7")},
        {QByteArray("3000000000"), 0, true, 3e9, QStringLiteral("3000000000")},
    };
    for (const Case& c : cases) {
        set.setValue(kUnregistered, c.stored);
        EXPECT_EQ(set.intValue(kUnregistered), c.asInt) << c.stored.toString().toStdString();
        EXPECT_EQ(set.boolValue(kUnregistered), c.asBool) << c.stored.toString().toStdString();
        EXPECT_EQ(set.doubleValue(kUnregistered), c.asDouble) << c.stored.toString().toStdString();
        EXPECT_EQ(set.getString(kUnregistered), c.asText) << c.stored.toString().toStdString();
    }
}

TEST_F(MediaParamsTest, CopiesShareUntilWritten)
{
    MediaParams a;
    a.setValue(fourCharCode("CGeg"), false);
    MediaParams b = a;
    // The first write to b must separate its values from a's; otherwise a would read true as well.
    b.setValue(fourCharCode("CGeg"), true);
    EXPECT_FALSE(a.boolValue(fourCharCode("CGeg")));
    EXPECT_TRUE(b.boolValue(fourCharCode("CGeg")));
    // The set stores only CGeg, so the six keys and their order do not come from its contents.
    EXPECT_EQ(a.metadataKeys(), (QList<int>{kKeyLanguageNames, kKeyLanguageCategories, kKeyLanguageDescriptions,
                                            kKeySettingCategory, kKeySettingName, kKeySettingDescription}));
}

TEST_F(MediaParamsTest, CopyForSavingDropsWhatDocumentsMustNotCarry)
{
    MediaParams set;
    set.setValue(kKeyUserSetting, true);
    set.setValue(kKeyModified, true);
    set.setValue(kKeyUnsavedChanges, false);
    set.setValue(kKeySettingName, QStringLiteral("Mine"));
    set.setValue(kUnregistered, 5);
    set.setValue(fourCharCode("BAsa"), 10);

    // True drops the user-setting and modified marks; the unsaved-changes mark goes with either
    // argument. No filter mode is stored yet, so the unregistered key stays, although a read of
    // the mode would give colour film.
    MediaParams dropped = set.copyForSaving(true);
    EXPECT_EQ(dropped.keys(), (QList<int>{fourCharCode("BAsa"), kKeySettingName, kUnregistered}));
    MediaParams kept = set.copyForSaving(false);
    EXPECT_TRUE(kept.contains(kKeyUserSetting));
    EXPECT_TRUE(kept.contains(kKeyModified));
    EXPECT_FALSE(kept.contains(kKeyUnsavedChanges));

    // With a mode stored, its group counts: BAsa is saved for colour film but not here, and no
    // group lists the unregistered key, so both go.
    set.setValue(kKeyFilterMode, kModeBlackAndWhite);
    MediaParams bw = set.copyForSaving(true);
    EXPECT_FALSE(bw.contains(fourCharCode("BAsa")));
    EXPECT_FALSE(bw.contains(kUnregistered));
    EXPECT_TRUE(bw.contains(kKeySettingName));
    EXPECT_TRUE(bw.contains(kKeyFilterMode));
    // BAsa returns because copyForSaving filters a copy and leaves the set itself whole.
    set.setValue(kKeyFilterMode, kModeColorFilm);
    EXPECT_TRUE(set.copyForSaving(true).contains(fourCharCode("BAsa")));
    EXPECT_FALSE(set.copyForSaving(true).contains(kUnregistered));
}

TEST_F(MediaParamsTest, AssignFromMergesOrResets)
{
    MediaParams set;
    set.setValue(fourCharCode("CGeg"), false);
    set.setValue(fourCharCode("Lxvf"), 12);
    MediaParams::ValueMap incoming;
    incoming.insert(fourCharCode("Lxvf"), 40);
    incoming.insert(fourCharCode("CGst"), 2.0);
    // Non-empty input merges: the stored CGeg and Lxvf with the incoming Lxvf and CGst make 3
    // keys, and the incoming 40 replaces 12.
    set.assignFrom(incoming);
    EXPECT_EQ(set.count(), 3);
    EXPECT_FALSE(set.boolValue(fourCharCode("CGeg")));
    EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 40);

    // An empty map is not a merge of nothing: it resets the set to a single setting name.
    set.assignFrom(MediaParams::ValueMap());
    EXPECT_EQ(set.keys(), QList<int>{kKeySettingName});
    EXPECT_EQ(set.getString(kKeySettingName), QStringLiteral("Factory Default"));
}

TEST_F(MediaParamsTest, CompletedWithDefaultsFillsEveryRegisteredKey)
{
    MediaParams set;
    set.setValue(fourCharCode("Lxvf"), 3);
    set.setValue(kKeyFilterMode, kModeBlackAndWhite);
    // Fills the set in place and also returns an equal copy, so a caller that still needs the
    // sparse set must copy it first.
    const MediaParams copy = set.completedWithDefaults();
    // Both keys stored beforehand are registered, so they take places among the defaults and do
    // not add to the total.
    EXPECT_EQ(static_cast<size_t>(set.count()), ParameterRegistry::instance().parameters().size());
    EXPECT_EQ(copy.values(), set.values());
    EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 3);
    EXPECT_TRUE(set.contains(fourCharCode("BAsa"))); // colour-film keys too
    EXPECT_EQ(set.value(kKeyUnsavedChanges), QVariant(true));
}

TEST_F(MediaParamsTest, SettingInfoAcceptsOnlyThisApplicationsDocuments)
{
    const QByteArray document = readFileBytes(QStringLiteral(LUMETRA_TEST_DATA_DIR "/neutral-grain.f1s"));
    MediaParams set;
    ASSERT_TRUE(MediaParams::parse(document, set));
    // Starts with text so that the empty description below proves the call wrote to it.
    QString name, category, description = QStringLiteral("untouched");
    EXPECT_TRUE(set.settingInfo(QString(), name, category, description));
    EXPECT_EQ(name, QStringLiteral("Neutral"));
    EXPECT_EQ(category, QStringLiteral("Grain"));
    EXPECT_EQ(description, QString());
    EXPECT_TRUE(set.settingInfo(QStringLiteral("Lumetra"), name, category, description));
    // Grain is this document's category, so a match against the wrong field would show here. A
    // refusal also clears the outputs: name held Neutral from the call before.
    EXPECT_FALSE(set.settingInfo(QStringLiteral("Grain"), name, category, description));
    EXPECT_TRUE(name.isEmpty());

    QByteArray older = document;
    // The document still parses with the other number; the refusal comes from settingInfo, so a
    // successful parse alone does not mean the setting is accepted.
    older.replace("set=\"Lumetra 6\"", "set=\"Lumetra 5\"");
    MediaParams old;
    ASSERT_TRUE(MediaParams::parse(older, old));
    EXPECT_FALSE(old.settingInfo(QString(), name, category, description));

    MediaParams built;
    EXPECT_FALSE(built.settingInfo(QString(), name, category, description));
}

TEST_F(MediaParamsTest, ClearKeepsInvalidMark)
{
    MediaParams set;
    // A failed parse marks the set passed in. clear() leaves that mark, while assigning a fresh
    // MediaParams removes it.
    EXPECT_FALSE(MediaParams::parse("<setting>", set));
    EXPECT_FALSE(set.isValid());
    set.clear();
    EXPECT_FALSE(set.isValid());
    set = MediaParams();
    EXPECT_TRUE(set.isValid());
}
