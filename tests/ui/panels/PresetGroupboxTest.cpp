/*
 * Drives a PresetGroupbox for the colour filter against real preset files in a temporary folder
 * and checks the menu, the selection text and the exact order of the signals it sends. The fixture
 * writes the factory presets in SetUp; its tests then call makeGroup, which wires three fake
 * controls and the window, and those that list extra presets write them before that call. What the
 * group emits ends up in window.events, so that list is cleared just before the step under test.
 * Management dialogs are answered from the window's queues, where an empty queue means cancelled
 * or refused.
 */
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "base/qt/FileNameCodec.h"
#include "params/FourCharCode.h"
#include "params/SettingKeys.h"
#include "ui/panels/PresetComboBox.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/VxRollUpControl.h"

namespace {

const int kPreset = fourCharCode("PRcf");
const int kContrast = fourCharCode("CFbc"); // int
const int kExposure = fourCharCode("CFex"); // double
const int kColour = fourCharCode("CFfc");   // text

// Packs the four characters with the first in the highest byte, the order keyText unpacks: "CFbc"
// becomes keyid 1128686179. The key needs four characters, and the value goes in unescaped.
QString param(const QString& key, const QString& value)
{
    const QByteArray code = key.toLatin1();
    const int keyid = (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
    return QStringLiteral("        <param keyid=\"%1\">%2</param>\n").arg(keyid).arg(value);
}

SettingEditRequest answer(const QString& category, const QString& name, const QString& description = {})
{
    SettingEditRequest request;
    request.category = category;
    request.name = name;
    request.description = description;
    return request;
}

// Flattens a menu into comparable strings: a submenu becomes "[Warm: Orange]", a separator "--User
// Settings", and a checked entry gets "(x)". The submenu test comes first, so a submenu never
// appears as a plain entry.
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            texts << "[" + action->text() + ": " + actionTexts(action->menu()).join(", ") + "]";
        else if (action->isSeparator())
            texts << "--" + action->text();
        else
            texts << action->text() + (action->isChecked() ? "(x)" : "");
    }
    return texts;
}

// Searches depth first and returns the first entry with exactly this text, or null. A submenu's
// own title can't match, as its action is only descended into.
QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* inner = findAction(action->menu(), text))
                return inner;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class PresetGroupboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The "-8-" in the file name spells the "*" of the display name; a selection text repeats
        // it as "Factory: -8-Off".
        writePanelPreset(folders.factoryPanel + "/-8-Off.f1s", "ColorFilter", "*Off", "",
                         param("CFbc", "0") + param("CFex", "0") + param("CFfc", "RGB: 255 132 0 "));
        // The keys stand in another order than they are emitted in, so a test can tell that the
        // order doesn't come from the file.
        writePanelPreset(folders.factoryPanel + "/Yellow.f1s", "ColorFilter", "Yellow", "",
                         param("CFfc", "RGB: 255 230 0 ") + param("CFex", "0.5") + param("CFbc", "10") +
                             param("FiMO", QString::number(fourCharCode("l4cf"))));
        writePanelPreset(folders.factoryPanel + "/Warm__Orange.f1s", "ColorFilter", "Orange", "Warm",
                         param("CFbc", "5"), "");
        // Its filter attribute is "Tone", so the colour filter's menu must leave it out although
        // the file lies in the right folder.
        writePanelPreset(folders.factoryPanel + "/Foreign.f1s", "Tone", "Foreign", "", param("CFbc", "1"));
    }

    std::unique_ptr<PresetGroupbox> makeGroup()
    {
        auto group = std::make_unique<PresetGroupbox>(kPreset, fourCharCode("PRds"), &window, "Color Filter",
                                                      "Select the preset for the color filter", "ColorFilter", true);
        // both and contrast share the contrast key, so a preset that sets it produces two "V CFbc"
        // events.
        both = new FakeControl({kContrast, kExposure});
        contrast = new FakeControl({kContrast});
        colour = new FakeControl({kColour});
        for (FakeControl* control : {both, contrast, colour}) {
            // Slots run in the order they were connected, so AddControl has to come before bind
            // for the group's selection event to precede the window's own value event.
            group->AddControl(control, true, true);
            window.bind(control);
        }
        window.bind(group.get());
        return group;
    }

    PanelFolders folders;
    RecordingWindow window;
    FakeControl* both = nullptr;
    FakeControl* contrast = nullptr;
    FakeControl* colour = nullptr;
};

TEST_F(PresetGroupboxTest, MenuListsAcceptedPresetsFactoryFirst)
{
    writePanelPreset(folders.userPanel + "/Mine__Soft.f1s", "ColorFilter", "Soft", "Mine", param("CFbc", "3"));
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: -8-Off");
    // Foreign is absent, and the user part follows a titled separator. Within the factory part a
    // category sorts among the plain names, so Warm falls between *Off and Yellow.
    EXPECT_EQ(actionTexts(group->PresetMenu()),
              QStringList({"*Off(x)", "[Warm: Orange]", "Yellow", "--User Settings", "[Mine: Soft]"}));
    EXPECT_EQ(group->Combo()->itemText(0), "*Off");
    EXPECT_EQ(group->Combo()->CurrentAction(), findAction(group->PresetMenu(), "*Off"));
    EXPECT_EQ(group->GetKeys(), QVector<int>{kPreset});
    const QList<QAction*> manage = group->ManageMenu()->actions();
    ASSERT_EQ(manage.size(), 3);
    EXPECT_TRUE(manage[0]->isEnabled());
    EXPECT_FALSE(manage[1]->isEnabled());
    EXPECT_FALSE(manage[2]->isEnabled());
    EXPECT_EQ(findAction(group->PresetMenu(), "Orange")->toolTip(), "Orange") << "no description: the name";
}

// A preset whose file name an older program wrote in Latin-1 is listed in
// the section's menu like any other, and choosing it applies its values.
TEST_F(PresetGroupboxTest, APresetNamedInLatin1IsListedAndApplies)
{
    FileNameCodec::install();
    const QString name = QString::fromUtf8("Caf\xc3\xa9");
    writePanelPreset(folders.userPanel + "/Mine__Cafe.f1s", "ColorFilter", name, "Mine", param("CFbc", "7"));
    // The lone byte E9 is é in Latin-1 but not valid UTF-8 before a dot. The file is first written
    // under an ASCII name and then renamed by raw bytes, so no QString conversion touches the new
    // file name.
    const QByteArray raw = QFile::encodeName(folders.userPanel) + "/Mine__Caf\xe9.f1s";
    ASSERT_EQ(::rename(QFile::encodeName(folders.userPanel + "/Mine__Cafe.f1s").constData(), raw.constData()), 0);
    auto group = makeGroup();
    EXPECT_EQ(actionTexts(group->PresetMenu()),
              QStringList({"*Off", "[Warm: Orange]", "Yellow", "--User Settings", "[Mine: " + name + "]"}));
    QAction* action = findAction(group->PresetMenu(), name);
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_EQ(contrast->shown.value(kContrast).toInt(), 7);
    EXPECT_EQ(group->Combo()->itemText(0), name);
}

TEST_F(PresetGroupboxTest, ChoosingAPresetEmitsItsKeysInOrderThenTheSelectionThenOneUndoStep)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: -8-Off");
    window.events.clear();
    findAction(group->PresetMenu(), "Yellow")->trigger();
    // Contrast appears twice because two controls hold it. The FiMO value in the file belongs to
    // none of the controls and yields no event.
    EXPECT_EQ(window.events, QStringList({"V CFbc 10", "V CFbc 10", "V CFex 0.5", "V CFfc RGB: 255 230 0 ",
                                          "V PRcf Factory: Yellow", "U"}));
    EXPECT_EQ(both->shown.value(kExposure).toDouble(), 0.5);
    EXPECT_EQ(contrast->shown.value(kContrast).toInt(), 10);
    EXPECT_EQ(group->Combo()->itemText(0), "Yellow");
    EXPECT_TRUE(findAction(group->PresetMenu(), "Yellow")->isChecked());

    // A hand change turns it into a changed factory preset, once. The group
    // box is connected to its controls before the window is, as the panel
    // builder does, so the window hears the selection first.
    window.events.clear();
    contrast->edit(kContrast, 12);
    EXPECT_EQ(window.events, QStringList({"V PRcf Custom_Factory: Yellow", "V CFbc 12", "U"}));
    EXPECT_EQ(group->Combo()->itemText(0), "Yellow*");
    EXPECT_EQ(group->Combo()->CurrentAction(), nullptr);
    EXPECT_FALSE(findAction(group->PresetMenu(), "Yellow")->isChecked());
    window.events.clear();
    contrast->edit(kContrast, 13);
    EXPECT_EQ(window.events, QStringList({"V CFbc 13", "U"}));
}

TEST_F(PresetGroupboxTest, ChangesDuringUndoKeepTheSelection)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: Yellow");
    // While the window reports an undo, an edit must not turn the selection into Custom_Factory;
    // the group sends the old text again instead.
    window.undoing = true;
    window.events.clear();
    contrast->edit(kContrast, 1);
    EXPECT_EQ(window.events, QStringList({"V PRcf Factory: Yellow", "V CFbc 1", "U"}));
}

TEST_F(PresetGroupboxTest, DownStepsThroughThePresetsInMenuOrder)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: -8-Off");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers at once and doesn't take the event over, so the same stack object serves
    // for all three presses.
    QApplication::sendEvent(group->Combo(), &down);
    // Stepping enters submenus: Orange sits inside Warm yet comes between *Off and Yellow.
    EXPECT_EQ(group->Selection().toString(), "Factory: Warm__Orange");
    QApplication::sendEvent(group->Combo(), &down);
    EXPECT_EQ(group->Selection().toString(), "Factory: Yellow");
    QApplication::sendEvent(group->Combo(), &down); // the last one
    EXPECT_EQ(group->Selection().toString(), "Factory: Yellow");
}

// Menu texts carry "&" doubled, so that it shows and makes no mnemonic; the
// check mark and the start of Up/Down stepping must find such a name.
TEST_F(PresetGroupboxTest, ANameWithAnAmpersandKeepsItsCheckMarkAndStartsStepping)
{
    writePanelPreset(folders.userPanel + "/Salt & Pepper.f1s", "ColorFilter", "Salt & Pepper", "", param("CFbc", "7"));
    writePanelPreset(folders.userPanel + "/Tea.f1s", "ColorFilter", "Tea", "", param("CFbc", "8"));
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "User: Salt & Pepper");
    // The menu entry has to be looked up with the doubled "&&", while the combo and the selection
    // text use a single "&".
    QAction* salt = findAction(group->PresetMenu(), "Salt && Pepper");
    ASSERT_TRUE(salt);
    EXPECT_TRUE(salt->isChecked());
    EXPECT_EQ(group->Combo()->CurrentAction(), salt);
    EXPECT_EQ(group->Combo()->itemText(0), "Salt & Pepper");

    // Any refresh: a rebuild of the menu (after an import or a save).
    group->RebuildPresetMenu();
    // Looked up afresh because a rebuild may replace the actions, which would leave the earlier
    // pointer dangling.
    salt = findAction(group->PresetMenu(), "Salt && Pepper");
    ASSERT_TRUE(salt);
    EXPECT_TRUE(salt->isChecked());
    EXPECT_EQ(group->Combo()->CurrentAction(), salt);
    EXPECT_EQ(actionTexts(group->PresetMenu()).filter("(x)"), QStringList{"Salt && Pepper(x)"});

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(group->Combo(), &down);
    EXPECT_EQ(group->Selection().toString(), "User: Tea");
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(group->Combo(), &up);
    EXPECT_EQ(group->Selection().toString(), "User: Salt & Pepper");
    EXPECT_TRUE(findAction(group->PresetMenu(), "Salt && Pepper")->isChecked());
}

// The installed "*Off" and "*Neutral" carry a leading "*" that sorts them
// first; a user preset saved from one is proposed under the plain name.
TEST_F(PresetGroupboxTest, SaveAsProposesTheNameWithoutTheMarkOfTheInstalledPresets)
{
    writePanelPreset(folders.userPanel + "/-8-Mine.f1s", "ColorFilter", "*Mine", "", param("CFbc", "2"));
    auto group = makeGroup();
    // changed edits a control after selecting, so the name must be derived from a changed preset;
    // proposed is the name the save dialog must open with.
    struct Case
    {
        const char* selection;
        bool changed;
        const char* proposed;
    };
    const Case cases[] = {
        {"Factory: -8-Off", false, "Off"},   {"Factory: -8-Off", true, "Off"},  // the combo shows "*Off*"
        {"Factory: Yellow", true, "Yellow"}, {"User: -8-Mine", false, "*Mine"}, // the user's own name stays as it is
        {"User: -8-Mine", true, "*Mine"},    {"Custom: Custom", false, "New Setting"},
    };
    for (const Case& c : cases) {
        group->SetValueWithKey(kPreset, c.selection);
        if (c.changed)
            contrast->edit(kContrast, 99);
        window.editRequests.clear();
        group->SavePresetSelected(); // no answer: cancelled
        // The proposal is readable although the dialog was cancelled, since the window logs the
        // request before it looks for an answer. ASSERT, because first() on an empty list isn't
        // allowed.
        ASSERT_EQ(window.editRequests.size(), 1) << c.selection;
        EXPECT_EQ(window.editRequests.first().name, c.proposed) << c.selection << (c.changed ? " changed" : "");
    }
    EXPECT_EQ(group->Combo()->itemText(0), "Custom");
}

TEST_F(PresetGroupboxTest, PreviewAndCloseWithoutChoiceRestoreEverything)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: -8-Off");
    window.params->setValue(kContrast, 0);
    window.params->setValue(kExposure, 0.0);
    window.params->setValue(kKeyModified, true);
    // Saved before the first hover, as RestoreParameters goes back to this state.
    group->SaveParameters();
    window.events.clear();
    group->menu_hover(findAction(group->PresetMenu(), "Yellow"));
    // A second hover on the same entry sends nothing: the four events are contrast for two
    // controls, exposure and colour.
    group->menu_hover(findAction(group->PresetMenu(), "Yellow"));
    EXPECT_EQ(window.events.size(), 4) << "values once, no selection, no undo step";
    window.events.clear();
    group->RestoreParameters();
    // No colour event is expected, as the test gave the window no colour value before saving. The
    // selection is sent back last, and no undo step follows.
    EXPECT_EQ(window.events, QStringList({"V CFbc 0", "V CFbc 0", "V CFex 0", "V PRcf Factory: -8-Off"}));
    EXPECT_TRUE(window.params->value(kKeyModified).toBool());
    EXPECT_EQ(window.titleUpdates, 1);
}

TEST_F(PresetGroupboxTest, APresetGoneSinceTheMenuWasBuiltIsNotApplied)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: -8-Off");
    QAction* yellow = findAction(group->PresetMenu(), "Yellow");
    // The action is fetched before the file goes, so the menu still offers it. Choosing it has to
    // find the file gone and leave values, selection and undo untouched.
    ASSERT_TRUE(QFile::remove(folders.factoryPanel + "/Yellow.f1s"));
    window.events.clear();
    yellow->trigger();
    EXPECT_TRUE(window.events.isEmpty());
    EXPECT_EQ(group->Selection().toString(), "Factory: -8-Off");
    EXPECT_EQ(group->Combo()->itemText(0), "*Off");
}

// Saves, renames and deletes one user preset, and after each step opens a second group on a fresh
// window, which can know the result only from disk.
TEST_F(PresetGroupboxTest, SaveAsRenameAndDeleteSurviveARestart)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: Yellow");
    window.params->setValue(kContrast, 42);
    window.params->setValue(kExposure, 1.5);
    window.params->setValue(kColour, "RGB: 1 2 3 ");
    // The file name replaces "/" by "-5-" and "*" by "-8-" and loses the outer spaces, giving
    // "Mine__Deep-5-Blue-8-"; the display name keeps them, as the restarted combo shows.
    window.editAnswers = {answer("Mine", " Deep/Blue* ", "cool")};
    window.events.clear();
    group->SavePresetSelected();
    EXPECT_EQ(window.editRequests.first().name, "Yellow");
    const QString saved = folders.userPanel + "/Mine__Deep-5-Blue-8-.f1s";
    ASSERT_TRUE(QFile::exists(saved));
    // Saving changes only the selection: the values are already current, so neither value events
    // nor an undo step appear.
    EXPECT_EQ(window.events, QStringList{"V PRcf User: Mine__Deep-5-Blue-8-"});
    EXPECT_TRUE(group->ManageMenu()->actions()[1]->isEnabled());

    {
        RecordingWindow restarted;
        PresetGroupbox again(kPreset, fourCharCode("PRds"), &restarted, "Color Filter", "", "ColorFilter", true);
        FakeControl control({kContrast, kExposure, kColour});
        again.AddControl(&control, true, false);
        restarted.bind(&again);
        again.SetValueWithKey(kPreset, "User: Mine__Deep-5-Blue-8-");
        EXPECT_EQ(again.Combo()->itemText(0), " Deep/Blue* ");
        EXPECT_EQ(again.UserCategories(), QStringList{"Mine"});
        restarted.events.clear();
        again.LoadPreset(PresetKind::User, "User: Mine__Deep-5-Blue-8-", false);
        EXPECT_EQ(restarted.events, QStringList({"V CFbc 42", "V CFex 1.5", "V CFfc RGB: 1 2 3 ",
                                                 "V PRcf User: Mine__Deep-5-Blue-8-", "U"}));
    }

    window.editAnswers = {answer("Mine", "Navy", "darker")};
    group->RenamePresetSelected();
    EXPECT_FALSE(QFile::exists(saved));
    ASSERT_TRUE(QFile::exists(folders.userPanel + "/Mine__Navy.f1s"));
    // The request was logged before the answer was applied, so it shows the stored "cool", not the
    // new "darker".
    EXPECT_EQ(window.editRequests.last().description, "cool");
    EXPECT_EQ(group->Selection().toString(), "User: Mine__Navy");
    {
        RecordingWindow restarted;
        PresetGroupbox again(kPreset, fourCharCode("PRds"), &restarted, "", "", "ColorFilter", true);
        again.SetValueWithKey(kPreset, "User: Mine__Navy");
        EXPECT_EQ(again.Combo()->itemText(0), "Navy");
        ASSERT_TRUE(findAction(again.PresetMenu(), "Navy"));
        EXPECT_TRUE(findAction(again.PresetMenu(), "Navy")->isChecked());
    }

    window.answers = {true};
    group->DeletePresetSelected();
    EXPECT_FALSE(QFile::exists(folders.userPanel + "/Mine__Navy.f1s"));
    EXPECT_EQ(group->Combo()->itemText(0), "Custom");
    EXPECT_EQ(window.questions.last(), "Are you sure you want to delete 'Navy'? This operation cannot be undone");
    {
        RecordingWindow restarted;
        PresetGroupbox again(kPreset, fourCharCode("PRds"), &restarted, "", "", "ColorFilter", true);
        EXPECT_FALSE(findAction(again.PresetMenu(), "Navy"));
    }
}

TEST_F(PresetGroupboxTest, FailedOrRefusedManagementKeepsTheSelection)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: Yellow");
    // A folder counts as existing, so confirmReplace asks, and the Yes lets the save go on to the
    // write, which then fails.
    QDir().mkpath(folders.userPanel + "/Mine__Blocked.f1s"); // a folder where the file should go
    // The second answer has only spaces for a name and must be refused with a message instead of
    // leaving a file called ".f1s".
    window.editAnswers = {answer("Mine", "Blocked"), answer("", "   ")};
    window.answers = {true};
    window.events.clear();
    group->SavePresetSelected();
    group->SavePresetSelected();
    EXPECT_EQ(window.messages.size(), 2);
    EXPECT_EQ(window.messages.first(),
              "The file " + folders.userPanel + "/Mine__Blocked.f1s could not be written: Is a directory.");
    EXPECT_TRUE(window.events.isEmpty());
    EXPECT_EQ(group->Selection().toString(), "Factory: Yellow");
    EXPECT_FALSE(QFile::exists(folders.userPanel + "/.f1s"));

    // A user preset whose file no longer reads: renaming it writes nothing.
    QFile broken(folders.userPanel + "/Broken.f1s");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("garbage");
    broken.close();
    group->SetValueWithKey(kPreset, "User: Broken");
    // This answer is left in the queue: the unreadable file stops the rename before the dialog
    // opens.
    window.editAnswers = {answer("", "Fixed")};
    group->RenamePresetSelected();
    EXPECT_EQ(window.messages.size(), 3);
    EXPECT_FALSE(QFile::exists(folders.userPanel + "/Fixed.f1s"));
    EXPECT_TRUE(window.editRequests.size() == 2) << "no dialog for an unreadable preset";
}

TEST_F(PresetGroupboxTest, ResetOfTheGroupEndsOnItsDefault)
{
    auto group = makeGroup();
    group->SetValueWithKey(kPreset, "Factory: Yellow");
    group->ResetToDefaults();
    EXPECT_EQ(group->Selection().toString(), "Factory: -8-Off");
}

TEST_F(PresetGroupboxTest, RollUpResetResetsTheGroupThenItsChildrenAgain)
{
    VxRollUpControl section("Color Filter", "ColorFilter", nullptr);
    auto group = makeGroup();
    section.AddWidget(group.get());
    group->SetValueWithKey(kPreset, "Factory: Yellow");
    window.events.clear();
    // The children's second reset arrives after the group has chosen its default, so it counts as
    // an edit and leaves "Custom_Factory: -8-Off", shown as "*Off*".
    section.Reset();
    EXPECT_EQ(group->Selection().toString(), "Custom_Factory: -8-Off");
    EXPECT_EQ(window.events.filter("V PRcf").last(), "V PRcf Custom_Factory: -8-Off");
    EXPECT_EQ(group->Combo()->itemText(0), "*Off*");
    group.release(); // owned by the section now
}

TEST(PresetGroupboxFolders, WithoutFactoryDataTheFactorySectionIsSkipped)
{
    PanelFolders folders(false);
    qputenv("LUMETRA_FACTORY_DIR", (folders.factoryData + "/missing").toUtf8());
    writePanelPreset(folders.userPanel + "/Mine.f1s", "ColorFilter", "Mine", "", "");
    // An empty factory path joined with "/ColorFilter" would name a folder at the file system
    // root. The state is taken beforehand because the machine may already have one.
    const bool rootFolderBefore = QDir("/ColorFilter").exists();
    RecordingWindow window;
    PresetGroupbox group(kPreset, fourCharCode("PRds"), &window, "", "", "ColorFilter", true);
    // With no factory section the user presets stand without their "User Settings" separator.
    EXPECT_EQ(actionTexts(group.PresetMenu()), QStringList{"Mine"});
    EXPECT_EQ(QDir("/ColorFilter").exists(), rootFolderBefore);
    EXPECT_FALSE(QDir(folders.factoryData).exists());
}

} // namespace
