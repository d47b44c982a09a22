/*
 * Checks how a preset selection turns into its stored text and back, and when it resolves to a
 * file and a display name. fromString splits the text into kind and file name for a given folder;
 * displayName and filePath then depend on the folders PanelFolders has set up.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "ui/panels/PresetSelection.h"

namespace {

TEST(PresetSelection, TextFormOfEachKind)
{
    EXPECT_EQ(PresetSelection(PresetKind::Factory, "Focus", "*Off").toString(), "Factory: -8-Off");
    EXPECT_EQ(PresetSelection(PresetKind::Factory, "Focus", "-8-Off").toString(), "Factory: -8-Off");
    // Two spaces come out as one underscore; the line above shows that a name already encoded
    // isn't encoded again.
    EXPECT_EQ(PresetSelection(PresetKind::User, "Tone", "Mine  Soft").toString(), "User: Mine_Soft");
    EXPECT_EQ(PresetSelection(PresetKind::Custom_Factory, "Tone", "x").toString(), "Custom_Factory: x");
    EXPECT_EQ(PresetSelection().toString(), "Custom: Custom");
}

struct ParseCase
{
    const char* text;
    PresetKind kind;
    const char* fileName;
};

TEST(PresetSelection, ParsesPrefixAndNameWords)
{
    PanelFolders folders;
    // The prefix is case-sensitive and needs a space before a name; a text that misses either
    // becomes "Custom". Runs of blanks in a User name shrink to one space, while Custom keeps its
    // trailing space. Empty text yields Factory with no name.
    const ParseCase cases[] = {
        {"Factory: -8-Off", PresetKind::Factory, "-8-Off"},
        {"User: a   b\tc", PresetKind::User, "a b c"},
        {"  Custom_Factory: Yellow", PresetKind::Custom_Factory, "Yellow"},
        {"Custom: Mine ", PresetKind::Custom, "Mine "},
        {"User:", PresetKind::User, ""},
        {"", PresetKind::Factory, ""},
        {"factory: -8-Off", PresetKind::Custom, "Custom"},
        {"Factory:-8-Off", PresetKind::Custom, "Custom"},
    };
    for (const ParseCase& c : cases) {
        PresetSelection selection;
        selection.fromString(c.text, "ColorFilter");
        EXPECT_EQ(selection.kind, c.kind) << c.text;
        EXPECT_EQ(selection.fileName, QString(c.fileName)) << c.text;
        EXPECT_EQ(selection.folder, "ColorFilter");
    }
}

TEST(PresetSelection, DisplayNameComesFromAnAcceptedDocumentOnly)
{
    PanelFolders folders;
    writePanelPreset(folders.factoryPanel + "/Yellow.f1s", "ColorFilter", "Yellow", "Warm", "");
    writePanelPreset(folders.factoryPanel + "/Foreign.f1s", "Tone", "Foreign", "", "");
    PresetSelection yellow;
    yellow.fromString("Factory: Yellow", "ColorFilter");
    EXPECT_EQ(yellow.displayName(), "Yellow");
    EXPECT_EQ(yellow.displayCategory(), "Warm");
    EXPECT_FALSE(yellow.isCustom());
    EXPECT_EQ(yellow.filePath(), folders.factoryPanel + "/Yellow.f1s");

    // Wrong filter, missing file and empty name all fall back to "Custom"; Foreign exists in the
    // folder, so only its filter attribute rules it out.
    for (const char* text : {"Factory: Foreign", "Factory: Missing", ""}) {
        PresetSelection other;
        other.fromString(text, "ColorFilter");
        EXPECT_EQ(other.displayName(), "Custom") << text;
        EXPECT_TRUE(other.isCustom()) << text;
    }
}

TEST(PresetSelection, WithoutAFactoryFolderThereIsNoFactoryPath)
{
    PanelFolders folders(false);
    qputenv("LUMETRA_FACTORY_DIR", (folders.factoryData + "/missing").toUtf8());
    PresetSelection selection;
    selection.fromString("Factory: -8-Off", "ColorFilter");
    // An empty path, not one below the missing folder.
    EXPECT_EQ(selection.filePath(), QString());
    EXPECT_EQ(selection.displayName(), "Custom");
}

} // namespace
