/*
 * Checks the setup's message table in both languages: the two texts of a number must fit together,
 * the Japanese catalogue on disk and the compiled table must hold the same numbers, and the chosen
 * language must decide what LoadResString returns. The chosen language is state shared by the
 * whole process, so a test that changes it has to go back to English at its end. The catalogue
 * test reads a file of the source tree, found through the path built in as LUMETRA_SOURCE_DIR.
 */
#include "SetupTestSupport.h"

#include "setup/engine/SetupStrings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Restores the English table after a test picked another.
struct LanguageGuard
{
    // Runs on each way out of the test, an early return included, so later tests still read
    // English.
    ~LanguageGuard() { SetupStrings::SelectLanguage(QStringLiteral("en-us")); }
};

// Keeps repeats and sorts the result, so two texts match when they use the same marks equally
// often, in whatever order each language puts them: "%PRODUCT% has %1" gives "%1" and "%PRODUCT%".
QStringList placeholders(const QString& text)
{
    QStringList found;
    static const QRegularExpression pattern(QStringLiteral("%(s|d|[0-9]|[A-Z]+%)"));
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured(0));
    found.sort();
    return found;
}

TEST(SetupStringsTest, EveryNumberHasAnEnglishAndAJapaneseText)
{
    const auto& table = SetupStrings::EnglishTable();
    // An empty table would otherwise pass, because the loop below would have nothing to check.
    ASSERT_GE(table.size(), 40);
    // Starting at 0 also demands that the first number is at least 1.
    int previous = 0;
    for (const SetupStrings::Entry& e : table) {
        SCOPED_TRACE(e.id);
        EXPECT_GT(e.id, previous) << "numbers in order and unique";
        previous = e.id;
        EXPECT_EQ(QByteArray(e.text.number), QByteArray::number(e.id)) << "the catalogue key is the number";
        const QString english = SetupStrings::English(e.id);
        const QString japanese = SetupStrings::Japanese(e.id);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(japanese.isEmpty());
        // Addresses are the same words in both; every other text is translated.
        if (!english.startsWith(QLatin1String("https://"))) {
            EXPECT_NE(japanese, english);
        }
        EXPECT_EQ(placeholders(japanese), placeholders(english)) << qPrintable(japanese);
    }
    // A number outside the table gives an empty text in both languages and through LoadResString.
    EXPECT_TRUE(SetupStrings::English(9999).isEmpty());
    EXPECT_TRUE(SetupStrings::Japanese(9999).isEmpty());
    EXPECT_TRUE(LoadResString(9999).isEmpty());
}

TEST(SetupStringsTest, TheJapaneseCatalogueHoldsExactlyTheTablesNumbersAllFinished)
{
    QFile file(QStringLiteral(LUMETRA_SOURCE_DIR "/setup/strings/setup_ja.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QSet<int> numbers;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        // readElementText moves on to the end tag, so the checks further down see no start element
        // in the same round.
        if (xml.isStartElement() && xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        if (xml.isStartElement() && xml.name() == QLatin1String("comment")) {
            // A comment that is no number turns into 0, which the table does not hold, so the
            // comparison at the end fails.
            const int number = xml.readElementText().toInt();
            EXPECT_FALSE(numbers.contains(number)) << number;
            numbers.insert(number);
        }
        if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            // A finished translation has no type attribute; one still marked unfinished or
            // vanished has.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            EXPECT_TRUE(type.isEmpty()) << "a translation marked " << qPrintable(type);
        }
    }
    // atEnd is also true after a parse error, so the sets mean something only once this has
    // passed.
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(context, QStringLiteral("SetupStrings"));
    QSet<int> table;
    for (const SetupStrings::Entry& e : SetupStrings::EnglishTable())
        table.insert(e.id);
    // Fails both for a number missing from the catalogue and for one the table no longer has.
    EXPECT_EQ(numbers, table);
}

TEST(SetupStringsTest, UninstallerTextsAreExactlyTheProductsOwn)
{
    struct Case
    {
        int id;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {302,
         "Uninstall cannot proceed unless an Administrator is logged on. Please log on as an Administrator and try "
         "again",
         "非管理者"},
        {303, "Are you sure you want to uninstall %PRODUCT%?", "%PRODUCT% をアンインストールしてもよろしいですか?"},
        {304, "Uninstall Complete", "アンインストールが完了しました。 "},
        {305, "Uninstall", "アンインストール"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SetupStrings::English(c.id), QString::fromUtf8(c.english));
        EXPECT_EQ(SetupStrings::Japanese(c.id), QString::fromUtf8(c.japanese));
    }
    // One blank at the end, not none and not two.
    const QString complete = SetupStrings::Japanese(304);
    EXPECT_TRUE(complete.endsWith(QStringLiteral("。 ")));
    EXPECT_FALSE(complete.endsWith(QStringLiteral("  ")));
}

TEST(SetupStringsTest, SupportTextsLinkInEnglishOnly)
{
    for (int id : {IdsErrorSupportText, IdsNotAdminSupportText}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(SetupStrings::English(id).contains(
            QStringLiteral("<a href=\"https://quarrow.example/support/\">contact Quarrow for technical support.</a>")));
        EXPECT_FALSE(SetupStrings::Japanese(id).contains(QStringLiteral("<a")));
    }
    EXPECT_TRUE(SetupStrings::English(IdsErrorSupportText)
                    .startsWith(QStringLiteral("There was a problem installing your software. Please close all "
                                               "plug-in host applications and try again or <a")));
}

TEST(SetupStringsTest, TheInterfaceLanguagePicksTheTable)
{
    LanguageGuard guard;
    struct Case
    {
        const char* language;
        bool japanese;
    };
    // "JA_JP" shows that case and separator do not matter, and "jv-id" that a first letter j is
    // not enough. The English cases follow Japanese ones, so they also prove that the table is
    // switched back.
    const Case cases[] = {{"ja-jp", true},  {"ja", true},     {"JA_JP", true}, {"en-us", false},
                          {"jv-id", false}, {"de-de", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(SetupStrings::SelectLanguage(QString::fromLatin1(c.language)), c.japanese);
        EXPECT_EQ(LoadResString(IdsLicenseAgreement),
                  c.japanese ? QStringLiteral("使用許諾契約") : QStringLiteral("License Agreement"));
        EXPECT_EQ(LoadResString(IdsUninstallCaption),
                  c.japanese ? QStringLiteral("アンインストール") : QStringLiteral("Uninstall"));
    }
}

} // namespace
