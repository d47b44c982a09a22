/*
 * Checks DefaultFilterHost against real Qt paths and locales, with no test double in between. The
 * first test points HOME at a temporary folder before Qt's test folders are switched on and the
 * host is made. The second needs no host object, as uiLanguageOf takes the language list as an
 * argument.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "params/DefaultFilterHost.h"
#include "tests/support/ScopedRestore.h"

TEST(DefaultFilterHost, NamesFoldersAndLanguage)
{
    // Qt's test folders, which it makes, lie below the home: one of the
    // test's own.
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const ScopedRestore restore([&] {
        QStandardPaths::setTestModeEnabled(false);
        // A null array means HOME was unset, which differs from set but empty, so only the null
        // case removes the variable.
        if (savedHome.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", savedHome);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    const DefaultFilterHost host;
    EXPECT_EQ(host.applicationName(), QStringLiteral("Lumetra 6"));
    EXPECT_EQ(host.organizationName(), QStringLiteral("Quarrow"));
    EXPECT_EQ(host.productName(7), QStringLiteral("Lumetra"));
    EXPECT_EQ(host.factoryDefaultName(), QStringLiteral("Factory Default"));
    EXPECT_EQ(host.defaultName(), QStringLiteral("Default"));
    EXPECT_TRUE(host.commonAppDataPath().endsWith(QStringLiteral("/share")));
    EXPECT_EQ(host.roamingAppDataPath(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    EXPECT_EQ(host.hostKind(), 1);
    EXPECT_FALSE(host.mainWindowParams());

    const QString language = host.uiLanguage();
    EXPECT_FALSE(language.isEmpty());
    EXPECT_EQ(language, language.toLower());
    EXPECT_FALSE(language.contains(QLatin1Char('_')));

    struct Case
    {
        const char* code;
        const char* normalized;
    };
    // Codes are lowercased and underscores become hyphens, so "zh_Hant_TW" gives "zh-hant-tw".
    const Case cases[] = {{"en_US", "en-us"}, {"ja-JP", "ja-jp"}, {"", ""}, {"zh_Hant_TW", "zh-hant-tw"}};
    for (const Case& c : cases)
        EXPECT_EQ(host.normalizeLanguageCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.normalized));
}

TEST(DefaultFilterHost, ALanguageNamedAloneTakesItsRegion)
{
    struct Case
    {
        QStringList uiLanguages;
        const char* code;
    };
    // The first entry decides the language. "ja" alone has no region and ends as "ja-jp", while
    // "en_GB" keeps its own. A lone "de" still gives "de-de", so the region need not come from a
    // later entry.
    const Case cases[] = {
        {{"ja", "ja-JP", "ja-Jpan-JP"}, "ja-jp"}, // LANGUAGE=ja
        {{"ja-JP", "ja"}, "ja-jp"},
        {{"en"}, "en-us"},
        {{"de"}, "de-de"},
        {{"en_GB"}, "en-gb"},
        {{"zh-Hant-TW"}, "zh-hant-tw"},
        {{"C"}, "c"},   // no language: the documents' English fallback serves
        {{"xx"}, "xx"}, // a language Qt does not know keeps its code
        {{}, "en-us"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultFilterHost::uiLanguageOf(c.uiLanguages), QString::fromLatin1(c.code))
            << qPrintable(c.uiLanguages.join(','));
}
