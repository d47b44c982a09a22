/*
 * Exercises the product's filter as the rest of the program reaches it, through
 * GeneralFilter::current, with a test host whose fields stand for the main window and the data
 * folders. Small helpers build localized maps and setting documents, which the tests pass to the
 * filter together with MediaParams sets that it changes in place. Calls written as
 * filter->Filter:: bypass the product's override and pin down the base behaviour; the plain calls
 * reach the product's. The filter belongs to the shared module, so a test that changes its state
 * has to put it back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ParamsTestSupport.h"
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/LumetraFilter.h"
#include "params/ParameterRegistry.h"
#include "params/ProductPipelineSeed.h"
#include "params/SettingKeys.h"

namespace {

class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module has to exist before GeneralFilter::current is dereferenced below, and the
        // host is reset so that no window or folder set by an earlier test shows through.
        ensureFilterModule();
        resetTestHost();
        filter = GeneralFilter::current->filter();
        ASSERT_TRUE(filter);
    }

    std::shared_ptr<Filter> filter;
};

QVariantMap lang(const char* locale, const QString& text)
{
    return QVariantMap{{QString::fromLatin1(locale), text}};
}

// The setting argument is an opening tag that stays open, because the closing tag is added here. A
// self-closed root would make the document malformed.
QString doc(const QString& setting, const QString& params)
{
    return QStringLiteral("<?xml version=\"1.0\"?>") + setting + QStringLiteral("<parameters>") + params +
           QStringLiteral("</parameters></setting>");
}

// The number goes in first and the text last, so placeholders inside the text survive: "%2 %1"
// comes out unchanged. The text is not escaped, so markup characters in it would become part of
// the XML.
QString param(const char* key, const QString& text)
{
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(fourCharCodeFrom(key)).arg(text);
}

// The version attribute marks the newer format, in which a name attribute on the root is not taken
// over as the setting's name.
const QString kSetting1 = QStringLiteral("<setting set=\"Lumetra 6\" filter=\"Lumetra\" vxxml_version=\"1\">");

} // namespace

TEST_F(FilterTest, DisplayNames)
{
    MediaParams tones;
    tones.setValue(kKeyFilterMode, kModeColorFilm);
    tones.setValue(kKeyLanguageCategories, lang("en-us", QStringLiteral("Tones")));
    tones.setValue(kKeyLanguageNames, lang("en-us", QStringLiteral("Warm")));
    EXPECT_EQ(filter->settingDisplayName(tones), QStringLiteral("Lumetra 6 - Tones - Warm"));
    tones.setValue(kKeyModified, true);
    EXPECT_EQ(filter->settingDisplayName(tones), QStringLiteral("Lumetra 6 - Tones - Warm (modified)"));

    // An empty category drops out together with its separator, leaving "Lumetra 6 - Warm".
    MediaParams noCategory;
    noCategory.setValue(kKeyFilterMode, kModeColorFilm);
    noCategory.setValue(kKeyLanguageCategories, lang("en-us", QString()));
    noCategory.setValue(kKeySettingCategory, QString());
    noCategory.setValue(kKeyLanguageNames, lang("en-us", QStringLiteral("Warm")));
    EXPECT_EQ(filter->settingDisplayName(noCategory), QStringLiteral("Lumetra 6 - Warm"));

    // An empty name, unlike an empty category, keeps its place, so the result ends in a bare
    // separator. The Japanese name is not used, since the interface language here is en-us.
    MediaParams emptyName;
    emptyName.setValue(kKeyFilterMode, kModeColorFilm);
    emptyName.setValue(kKeyLanguageCategories, lang("en-us", QStringLiteral("Tones")));
    emptyName.setValue(kKeyLanguageNames, lang("ja-jp", QStringLiteral("J")));
    emptyName.setValue(kKeySettingName, QString());
    EXPECT_EQ(filter->settingDisplayName(emptyName), QStringLiteral("Lumetra 6 - Tones - "));

    MediaParams mine;
    mine.setValue(kKeySettingName, QStringLiteral("Mine"));
    mine.setValue(kKeyModified, true);
    // The caller passes the bare separator and the filter puts the spaces around it.
    EXPECT_EQ(filter->displayName(QStringLiteral("|"), mine), QStringLiteral("Lumetra 6 | Mine (modified)"));
    EXPECT_EQ(filter->settingDisplayName(MediaParams()), QStringLiteral("Lumetra 6 - Factory Default"));
    // A name that is present but empty differs from a missing one: the empty set above reads as
    // the factory default, while this one gives an empty string.
    MediaParams blank;
    blank.setValue(kKeySettingName, QString());
    EXPECT_EQ(filter->settingDisplayName(blank), QString());

    // Only the interface language counts, no fallback to another one.
    MediaParams japanese;
    japanese.setValue(kKeyLanguageNames, lang("ja-jp", QStringLiteral("J")));
    japanese.setValue(kKeySettingName, QStringLiteral("Fallback"));
    EXPECT_EQ(filter->localizedName(japanese, -1), QStringLiteral("Fallback"));
    EXPECT_FALSE(filter->isModified(MediaParams(), -1));

    // The current name is read from the host's main window set, here a copy of tones that still
    // carries the modified flag. Without a window the name is empty.
    testHost().window = std::make_shared<MediaParams>(tones);
    EXPECT_EQ(filter->currentSettingDisplayName(QStringLiteral("/")),
              QStringLiteral("Lumetra 6 / Tones / Warm (modified)"));
    testHost().window.reset();
    EXPECT_EQ(filter->currentSettingDisplayName(QStringLiteral("/")), QString());
}

TEST_F(FilterTest, CopyDefaultsAndMergeParams)
{
    MediaParams set;
    // Two kinds of entry are planted: a key that is not registered, to see whether it is kept, and
    // a registered one with a value other than its default of 90.
    set.setValue(fourCharCode("Zzzz"), 1);
    set.setValue(fourCharCode("Lxvf"), 3);
    // The base version overwrites the registered keys and leaves foreign ones alone, so the 3
    // becomes 90 and Zzzz stays.
    filter->Filter::copyDefaults(set);
    EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 90);
    EXPECT_TRUE(set.contains(fourCharCode("Zzzz")));
    filter->copyDefaults(set); // the product starts from an empty set
    EXPECT_FALSE(set.contains(fourCharCode("Zzzz")));
    // With the set emptied first, the count must equal the registry's: one entry for each
    // registered parameter and nothing left over.
    EXPECT_EQ(static_cast<size_t>(set.count()), ParameterRegistry::instance().parameters().size());

    // A filter mode is what makes mergeParams strip a set. Keys in the first list below go, along
    // with the set name and filter id, while the setting's own description and mode remain.
    set.setValue(kKeyFilterMode, kModeColorFilm);
    set.setSetName(QStringLiteral("Lumetra 6"));
    set.setFilterId(QStringLiteral("Lumetra"));
    filter->mergeParams(set);
    for (const char* key : {"PRcc", "BWcc", "FUsC", "SEls", "SElc", "SEld", "TxMO"})
        EXPECT_FALSE(set.contains(fourCharCodeFrom(key))) << key;
    for (const char* key : {"SEna", "SEca", "SEde", "SEmo", "SEus", "BAsa", "FiMO"})
        EXPECT_TRUE(set.contains(fourCharCodeFrom(key))) << key;
    EXPECT_TRUE(set.setName().isEmpty());
    EXPECT_TRUE(set.filterId().isEmpty());

    // Without a mode the call leaves the unsaved flag and the set name as they were.
    MediaParams noMode;
    noMode.setValue(kKeyUnsavedChanges, true);
    noMode.setSetName(QStringLiteral("x"));
    filter->mergeParams(noMode);
    EXPECT_TRUE(noMode.contains(kKeyUnsavedChanges));
    EXPECT_EQ(noMode.setName(), QStringLiteral("x"));
}

TEST_F(FilterTest, ValidatingReaderConversionsAndMessages)
{
    struct Case
    {
        const char* key;
        QString text;
        bool ok;
        QVariant value; // expected stored value when ok
        QString message;
    };
    const int lxvf = fourCharCode("Lxvf");
    // Integers are cut towards zero, so 12.7 gives 12 and -3.9 gives -3, and 1e12 is refused
    // because it does not fit an int. For booleans "FALSE" and "0" are false and "yes" is true.
    // The last row checks that percent signs in a value are not treated as placeholders.
    const Case cases[] = {
        {"Lxva", QStringLiteral("12.7"), true, 12, QString()},
        {"Lxva", QStringLiteral("-3.9"), true, -3, QString()},
        {"Lxva", QStringLiteral("abc"), false, QVariant(),
         QStringLiteral("could not convert \"abc\" to int for key %1\n").arg(fourCharCode("Lxva"))},
        {"Lxva", QStringLiteral("1e12"), false, QVariant(),
         QStringLiteral("could not convert \"1e12\" to int for key %1\n").arg(fourCharCode("Lxva"))},
        {"CGsa", QStringLiteral("zz"), false, QVariant(),
         QStringLiteral("could not convert \"zz\" to double for key %1\n").arg(fourCharCode("CGsa"))},
        {"CGeg", QStringLiteral("FALSE"), true, false, QString()},
        {"CGeg", QStringLiteral("0"), true, false, QString()},
        {"CGeg", QStringLiteral("yes"), true, true, QString()},
        {"CEre", QStringLiteral("%2 %1"), true, QStringLiteral("%2 %1"), QString()},
    };
    for (const Case& c : cases) {
        MediaParams set;
        filter->copyDefaults(set);
        // The text already in the string shows that the reader appends its messages and does not
        // replace what the caller collected before.
        QString errors = QStringLiteral("before\n");
        const bool ok = filter->readSettingXml(doc(kSetting1, param(c.key, c.text)), QString(), set, errors);
        EXPECT_EQ(ok, c.ok) << c.key << " " << c.text.toStdString();
        EXPECT_EQ(errors, QStringLiteral("before\n") + c.message) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(set.value(fourCharCodeFrom(c.key)), c.value) << c.key;
        }
    }

    MediaParams set;
    filter->copyDefaults(set);
    QString errors;
    const QString key = QString::number(fourCharCode("Lxva"));
    // Neither oddity fails the read. An element without content stores 0 for this integer key, and
    // key 77, which the set does not hold, is skipped with a message while the result stays true.
    EXPECT_TRUE(filter->Filter::readSettingXml(
        doc(kSetting1, QStringLiteral("<param keyid=\"%1\"/><param keyid=\"77\">5</param>").arg(key)), QString(), set,
        errors));
    EXPECT_EQ(errors, QStringLiteral("keyid 77 does not exist in the new settings\n"));
    EXPECT_EQ(set.intValue(fourCharCode("Lxva")), 0);
    EXPECT_EQ(set.intValue(lxvf), 90); // the base reader does not convert the feather

    errors.clear();
    // A key id that is not a number does fail the read, unlike an unknown number.
    EXPECT_FALSE(filter->readSettingXml(doc(kSetting1, QStringLiteral("<param keyid=\"x1\">5</param>")), QString(), set,
                                        errors));
    EXPECT_EQ(errors, QStringLiteral("keyid \"x1\" was not a number\n"));
    errors.clear();
    // The comment node comes before the 5, and the reader then reports no characters even though
    // text follows. Only an element with no content at all is accepted as empty.
    EXPECT_FALSE(filter->readSettingXml(
        doc(kSetting1, QStringLiteral("<param keyid=\"%1\"><!--c-->5</param>").arg(key)), QString(), set, errors));
    EXPECT_EQ(errors, QStringLiteral("There were no characters for keyid \"%1\" \n").arg(key));
    // An empty document, an unclosed root and a document type with an entity declaration share one
    // general message. The last is well formed XML and is still refused.
    for (const QString& broken :
         {QString(), QStringLiteral("<setting>"), QStringLiteral("<!DOCTYPE s [<!ENTITY a \"b\">]><setting/>")}) {
        errors.clear();
        EXPECT_FALSE(filter->readSettingXml(broken, QString(), set, errors));
        EXPECT_EQ(errors, QStringLiteral("Error found while trying to read setting\n"));
    }
}

TEST_F(FilterTest, ValidatingReaderOldRootNames)
{
    MediaParams set;
    QString errors;
    // A root without the version attribute is read as the old format: its name and category
    // attributes become the en-us entries of the localized maps.
    EXPECT_TRUE(filter->Filter::readSettingXml(QStringLiteral("<setting name=\"Old\" category=\"Cat\"/>"), QString(),
                                               set, errors));
    EXPECT_EQ(set.value(kKeyLanguageNames).toMap(), lang("en-us", QStringLiteral("Old")));
    EXPECT_EQ(set.value(kKeyLanguageCategories).toMap(), lang("en-us", QStringLiteral("Cat")));
    MediaParams newer;
    EXPECT_TRUE(filter->Filter::readSettingXml(QStringLiteral("<setting vxxml_version=\"1\" name=\"Old\"/>"), QString(),
                                               newer, errors));
    EXPECT_FALSE(newer.contains(kKeyLanguageNames));
}

TEST_F(FilterTest, ProductFeatherConversion)
{
    struct Case
    {
        QVariant before;
        int after;
    };
    // The feather is scaled by 0.4 and stored as an integer: 90 gives 36, and 1 gives 0.4, which
    // ends as 0. Text that is no number counts as 0.
    const Case cases[] = {{90, 36}, {100, 40}, {1, 0}, {40, 16}, {QStringLiteral("abc"), 0}};
    for (const Case& c : cases) {
        MediaParams set;
        set.setValue(fourCharCode("Lxvf"), c.before);
        QString errors;
        // The document has no parameters, so the conversion works on what the set already holds.
        // Reading twice into one set would therefore scale twice, 90 to 36 and then to 14.
        EXPECT_TRUE(filter->readSettingXml(doc(kSetting1, QString()), QString(), set, errors));
        EXPECT_EQ(set.value(fourCharCode("Lxvf")), QVariant(c.after)) << c.before.toString().toStdString();
    }
    // A set without a feather value is not given one by the conversion.
    MediaParams without;
    QString errors;
    filter->importSettingXml(doc(kSetting1, QString()), QString(), without, errors);
    EXPECT_FALSE(without.contains(fourCharCode("Lxvf")));
    // Import runs the product's reader too; a failed read still converts.
    MediaParams imported;
    filter->copyDefaults(imported);
    EXPECT_FALSE(filter->importSettingXml(QStringLiteral("<broken"), QString(), imported, errors));
    EXPECT_EQ(imported.intValue(fourCharCode("Lxvf")), 36);
}

TEST_F(FilterTest, ProductNamesAndConstants)
{
    // The calls through product below use members of LumetraFilter, so the shared base pointer has
    // to be cast first.
    auto* product = dynamic_cast<LumetraFilter*>(filter.get());
    ASSERT_NE(product, nullptr);
    EXPECT_STREQ(filter->uniqueName(), "Lumetra 6 Quarrow");
    EXPECT_EQ(filter->filterName(), QStringLiteral("Lumetra"));
    EXPECT_EQ(filter->modeFolderName(kModeColorFilm), QString());
    EXPECT_EQ(filter->compatibleFilterNames(), QStringList{QStringLiteral("Lumetra")});
    EXPECT_EQ(filter->presetFolders().size(), 10);
    EXPECT_EQ(filter->presetFolders().first(), QStringLiteral("ColorConversion"));
    EXPECT_EQ(filter->filterModeName(kModeColorFilm), QStringLiteral("ColorFilm"));
    EXPECT_EQ(filter->filterModeName(kModeBlackAndWhite), QStringLiteral("BlackAndWhite"));
    EXPECT_EQ(filter->filterModeName(0), QString());
    EXPECT_EQ(filter->newLayerKind(kModeBlackAndWhite, MediaParams()), 4);
    EXPECT_EQ(filter->reservedN(), 1);
    EXPECT_TRUE(filter->allowCmykEntry());
    EXPECT_FALSE(product->isModified(-1));
    EXPECT_FALSE(product->isUserSetting(-1));
    EXPECT_EQ(product->settingName(-1), QStringLiteral("Factory Default"));
    EXPECT_EQ(product->settingCategory(-1), QStringLiteral("Default"));
    // List comparison depends on order, so this fixes the sequence in which the keys are returned
    // as well as which keys are there.
    EXPECT_EQ(filter->params(-1).keys(),
              (QList<int>{kKeySettingCategory, kKeyModified, kKeySettingName, kKeyUserSetting}));
    // The flag is set under a mode and read back with -1. It is cleared again afterwards because
    // the filter outlives this test.
    product->setModified(true, kModeColorFilm);
    EXPECT_TRUE(product->isModified(-1));
    product->setModified(false, -1);

    // The seed varies between filters, so one filter could pass by chance. Twenty are made, and
    // both ends of the range 0 to 999 are allowed.
    for (int i = 0; i < 20; ++i) {
        std::shared_ptr<Filter> made = createLumetraFilter(3);
        EXPECT_EQ(made->filterIndex(), 3);
        ASSERT_NE(made->renderPipeline(), nullptr);
        EXPECT_GE(made->renderPipeline()->randomSeed, 0);
        EXPECT_LE(made->renderPipeline()->randomSeed, 999);
        EXPECT_EQ(made->renderPipeline()->followingValue, 0);
    }
}

TEST_F(FilterTest, MarkUpgradedAndLegacyCategories)
{
    MediaParams set;
    set.setValue(kKeyLanguageCategories, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Tones")},
                                                     {QStringLiteral("ja-jp"), QStringLiteral("J")}});
    // Only the en-us category gets the suffix. Where there is no category at all, the word stands
    // alone without the leading separator.
    filter->markUpgraded(set, QString());
    EXPECT_EQ(set.value(kKeyLanguageCategories).toMap(),
              (QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Tones - Upgraded")},
                           {QStringLiteral("ja-jp"), QStringLiteral("J")}}));
    MediaParams none;
    filter->markUpgraded(none, QString());
    EXPECT_EQ(none.value(kKeyLanguageCategories).toMap(), lang("en-us", QStringLiteral("Upgraded")));

    struct Case
    {
        const char* before;
        const char* after;
    };
    // Both older Polaroid folder names map to one, and "Color" gains its longer name. Names
    // already in the new form, with or without a path, come back unchanged, so renaming twice does
    // no harm.
    const Case cases[] = {
        {"B&W Films - Polapan__Warm.f1s", "B&W Films - Polaroid__Warm.f1s"},
        {"B&W Films - Polaroid 55__Cold.f1s", "B&W Films - Polaroid__Cold.f1s"},
        {"B&W Films - Polaroid__Cold.f1s", "B&W Films - Polaroid__Cold.f1s"},
        {"Color__Pop.f1s", "Color Misc Effects__Pop.f1s"},
        {"/x/Color Misc Effects__Pop.f1s", "/x/Color Misc Effects__Pop.f1s"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.before);
        filter->renameLegacyCategory(text);
        EXPECT_EQ(text, QString::fromUtf8(c.after));
    }
}

TEST_F(FilterTest, PreviousVersionFolders)
{
    struct Case
    {
        QString user;
        QString roaming;
        QStringList expected;
    };
    // The user root comes first, then the roaming one. Equal roots give one entry, backslashes
    // turn into slashes, and an empty root adds nothing, so two empty roots give an empty list.
    const Case cases[] = {
        {QStringLiteral("/home/u/.local/share"),
         QStringLiteral("/home/u/.local/share"),
         {QStringLiteral("/home/u/.local/share/Quarrow/Lumetra 5/Grain")}},
        {QStringLiteral("/data/me"),
         QStringLiteral("/home/u/.local/share"),
         {QStringLiteral("/data/me/Quarrow/Lumetra 5/Grain"),
          QStringLiteral("/home/u/.local/share/Quarrow/Lumetra 5/Grain")}},
        {QStringLiteral("C:\\Users\\u\\Roaming"),
         QString(),
         {QStringLiteral("C:/Users/u/Roaming/Quarrow/Lumetra 5/Grain")}},
        {QString(), QString(), {}},
    };
    for (const Case& c : cases) {
        testHost().user = c.user;
        testHost().roaming = c.roaming;
        EXPECT_EQ(filter->previousVersionSettingsFolders(QStringLiteral("Grain")), c.expected) << c.user.toStdString();
    }
}
