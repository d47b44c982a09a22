/*
 * Pins down the names and folders that SettingsManager derives for preset files, and the line
 * breaks of tooltips. The tests call static or free functions with fixed text, so nothing is read
 * from or written to disk.
 */
#include <gtest/gtest.h>

#include "library/presets/SettingsManager.h"
#include "library/presets/TooltipText.h"

namespace {

struct FileNameCase
{
    const char* category;
    const char* name;
    const char* expected;
};

TEST(SettingFileNames, EscapesAndJoinsCategoryAndName)
{
    // Characters that file names cannot hold become a number between dashes, as "/" becomes "-5-".
    // Blanks are replaced in pairs from the left, so three give "_ " and four give "__". The name
    // is trimmed first but the category is not: a name of blanks ends up empty, while a category
    // of two blanks gives "_" before the "__" separator.
    const FileNameCase cases[] = {
        {"Film", "  Kodak  ", "Film__Kodak.f1s"},
        {"", "Warm", "Warm.f1s"},
        {"  ", "Warm", "___Warm.f1s"}, // a category of blanks stays: two blanks become "_"
        {"B&W", "Push 1/2", "B&W__Push 1-5-2.f1s"},
        {"A:B", "x", "A-2-B__x.f1s"},
        {"", "It's", "It-10-s.f1s"},
        {"", "\"Q?\"", "-7-Q-9--7-.f1s"},
        {"", "a   b", "a_ b.f1s"},
        {"", "a    b", "a__b.f1s"},
        {"", "a  b", "a_b.f1s"},
        {"", "a_b", "a_b.f1s"},
        {"C", "   ", "C__.f1s"},
        {"", "   ", ".f1s"},
        {"", "\\<>|*", "-1--3--4--6--8-.f1s"},
    };
    for (const FileNameCase& c : cases)
        EXPECT_EQ(SettingsManager::SettingFileName(c.category, c.name), QString::fromUtf8(c.expected))
            << c.category << " / " << c.name;
}

TEST(SettingFileNames, EscapeFileNameNeitherTrimsNorAppends)
{
    EXPECT_EQ(SettingsManager::EscapeFileName("*Off"), "-8-Off");
    EXPECT_EQ(SettingsManager::EscapeFileName(" a  b "), " a_b ");
    EXPECT_EQ(SettingsManager::EscapeFileName("-8-Off"), "-8-Off"); // already escaped
}

TEST(SettingFileNames, FolderOfNewSettings)
{
    // The last argument wins over the mode and leads to Recently Used. Otherwise a mode that is
    // empty or equal to the filter name adds no subfolder.
    EXPECT_EQ(SettingsManager::SettingFolder("c", "n", "/u", "Lumetra", "Mode", true), "/u/Lumetra/Recently Used/");
    EXPECT_EQ(SettingsManager::SettingFolder("c", "n", "/u", "Lumetra", "Lumetra", false), "/u/Lumetra/");
    EXPECT_EQ(SettingsManager::SettingFolder("c", "n", "/u", "Lumetra", "", false), "/u/Lumetra/");
    EXPECT_EQ(SettingsManager::SettingFolder("c", "n", "/u", "Lumetra", "Mode", false), "/u/Lumetra/Mode/");
    EXPECT_EQ(SettingsManager::SettingFilePath("Tone", "*Soft", "/u", "Tone", "", false), "/u/Tone/Tone__-8-Soft.f1s");
}

TEST(SettingFileNames, NamesThatWouldHideTheFileAreRefused)
{
    // The finished file name counts, not its parts: a leading dot hides the file, and an empty
    // category with a blank name leaves just ".f1s".
    EXPECT_FALSE(SettingsManager::FileNameProblem("", "   ").isEmpty());
    EXPECT_FALSE(SettingsManager::FileNameProblem("", ".hidden").isEmpty());
    EXPECT_FALSE(SettingsManager::FileNameProblem(".Cat", "Warm").isEmpty());
    EXPECT_TRUE(SettingsManager::FileNameProblem("Cat", ".Warm").isEmpty()); // Cat__.Warm.f1s is visible
    EXPECT_TRUE(SettingsManager::FileNameProblem("", "Warm").isEmpty());
}

struct WrapCase
{
    QString text;
    QString expected;
};

TEST(TooltipText, WrapsAtFortyCharacters)
{
    // Eight words of four letters with their blanks make 8 * 4 + 7 = 39 characters, one short of
    // the limit; the ninth brings the line to 44, and the break comes after it. Words are not
    // split, so a line can run past forty.
    const QString four9 = "abcd abcd abcd abcd abcd abcd abcd abcd abcd";
    const QString twelve = four9 + " abcd abcd abcd";
    const WrapCase cases[] = {
        {QString(39, 'x'), QString(39, 'x')},
        {"short\n\npara", "short\n\n para"},
        {QString(40, 'x'), QString(40, 'x') + " \n"},
        {four9, "abcd abcd abcd abcd abcd abcd abcd abcd abcd \n"},
        {twelve, "abcd abcd abcd abcd abcd abcd abcd abcd abcd \nabcd abcd abcd "},
        {"Based on Portraits | Warm (modified)\n\nApplied on: Friday, 1 March 2024",
         "Based on Portraits | Warm (modified)\n\nApplied on: Friday, 1 March 2024 "},
        {"one\ntwo three four five six seven eight nine", "one\ntwothree four five six seven eight nine "},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(wrapToolTipText(c.text), c.expected) << c.text.toStdString();
}

} // namespace
