/*
 * Runs a real SettingsManager on temporary folders and checks what saving, exporting, editing,
 * starring and deleting presets leave on disk, in the library and on screen. Each test queues the
 * dialog answers in the fake window first, calls the manager, then compares files, entries and
 * recorded calls. Keys starting with "</" name files under the user root, those with ">/" files
 * under the factory root. Tests that write files after SetUp call scanForImportedSettings before
 * they expect entries for them.
 */
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include "PresetsTestSupport.h"
#include "base/qt/FileNameCodec.h"
#include "library/presets/SettingsManager.h"
#include "library/presets/UsageCounters.h"
#include "params/FourCharCode.h"
#include "params/SettingKeys.h"
#include "tests/support/SmallDisk.h"

namespace {

// Fills the three fields that FakeWindow::runEditDialog copies back; the rest of the request stays
// as the manager made it.
SettingEditRequest answer(const QString& category, const QString& name, const QString& description = {})
{
    SettingEditRequest request;
    request.category = category;
    request.name = name;
    request.description = description;
    return request;
}

QStringList recentFiles(const QString& userRoot)
{
    // QDir::Files leaves out folders, even one whose name looks like a preset file.
    return QDir(userRoot + "/Recently Used").entryList(QDir::Files, QDir::Name);
}

// Starts every test with two factory looks, one user preset and a manager that already knows them.
// The window shows the Kodak look, which is why saves propose "Kodak" and recent copies say they
// are based on it.
class SettingsFileOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files are written before the manager is made, so tests find their entries without a
        // scan of their own.
        writeLook(f.factoryRoot + "/Film__Kodak.f1s", "Kodak", "Film", "Fine grain");
        writeLook(f.factoryRoot + "/Basics__Factory Default.f1s", "Factory Default", "Basics");
        writeLook(f.userRoot + "/Mine__Warm.f1s", "Warm", "Mine", "Golden");
        manager = std::make_unique<SettingsManager>();
        manager->SetSettingsScene(&scene);
        manager->SetWindow(&window);
        // Waits until the manager's verification is over, so that it cannot overlap with the file
        // changes a test makes.
        manager->waitForVerification();
        window.params = std::make_shared<MediaParams>();
        MediaParams::load(f.factoryRoot + "/Film__Kodak.f1s", *window.params);
    }

    // Members are destroyed in reverse order: the manager goes first, while the window and scene
    // it points to and the folders it works in still exist.
    PresetFolders f;
    RecordingScene scene;
    FakeWindow window;
    std::unique_ptr<SettingsManager> manager;
};

TEST_F(SettingsFileOperationsTest, FifteenRecentCopiesBecomeTwelveAndOnlyStampsAreTouched)
{
    const QDateTime base(QDate(2023, 1, 1), QTime(10, 0, 0));
    // The stamps run from 1 to 15 January 2023. The oldest gets an upper-case extension, to show
    // that it is recognised as a stamp too.
    for (int i = 0; i < 15; ++i) {
        const QString stamp = base.addDays(i).toString("yyyy_MM_dd_hh_mm_ss");
        writeLook(f.userRoot + "/Recently Used/" + stamp + (i == 0 ? ".F1S" : ".f1s"), stamp, "Recently Used");
    }
    writeLook(f.userRoot + "/Recently Used/Renamed by hand.f1s", "Hand", "Recently Used");
    QDir().mkpath(f.userRoot + "/Recently Used/2000_01_01_00_00_00.f1s"); // a folder, not a copy
    manager->scanForImportedSettings();
    // Fifteen stamps and the hand-named file; the folder is not counted.
    ASSERT_EQ(recentFiles(f.userRoot).size(), 16);

    // The save adds a sixteenth stamp, and trimming to twelve removes the four oldest, days 0 to
    // 3. That is why day 3 is gone and day 4 remains.
    manager->SaveCurrent(true);
    const QStringList files = recentFiles(f.userRoot);
    // Ignores case so that a leftover ".F1S" would still be counted.
    QStringList stamps = files.filter(QRegularExpression("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.f1s$",
                                                         QRegularExpression::CaseInsensitiveOption));
    EXPECT_EQ(stamps.size(), 12) << files.join(", ").toStdString();
    EXPECT_FALSE(files.contains(base.toString("yyyy_MM_dd_hh_mm_ss") + ".F1S")) << "the oldest went";
    EXPECT_FALSE(files.contains(base.addDays(3).toString("yyyy_MM_dd_hh_mm_ss") + ".f1s"));
    EXPECT_TRUE(files.contains(base.addDays(4).toString("yyyy_MM_dd_hh_mm_ss") + ".f1s"));
    EXPECT_TRUE(files.contains("Renamed by hand.f1s"));
    EXPECT_TRUE(QFileInfo(f.userRoot + "/Recently Used/2000_01_01_00_00_00.f1s").isDir());

    int recentEntries = 0;
    for (const QString& key : manager->keys())
        recentEntries += manager->entry(key)->recent ? 1 : 0;
    EXPECT_EQ(recentEntries, 13); // twelve stamps and the hand-named copy
    // The other stamps are dated 2000 or 2023, so today's date picks out the copy just saved.
    const QString newest = files.filter(QDate::currentDate().toString("yyyy_MM_dd")).value(0);
    ASSERT_FALSE(newest.isEmpty());
    const SettingEntryPtr copy = manager->entry("</Recently Used/" + newest);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->description.startsWith("Based on Film | Kodak\n\nApplied on: "))
        << copy->description.toStdString();
    EXPECT_TRUE(window.questions.isEmpty()) << "recently used copies never ask";
}

TEST_F(SettingsFileOperationsTest, SavingAUserPresetAsksBeforeReplacingAnyFile)
{
    // A file at the target that belongs to a setting of another name.
    writeLook(f.userRoot + "/Mine__Cool.f1s", "Other name", "Elsewhere");
    // After the scan the key "</Mine__Cool.f1s" belongs to "Other name": keys follow the file, not
    // the name stored inside it.
    manager->scanForImportedSettings();
    const QByteArray before = fileBytes(f.userRoot + "/Mine__Cool.f1s");
    window.editAnswers = {answer("Mine", "Cool")};
    // The dialog is accepted but the replace question gets No, so neither the file nor its entry
    // may change.
    window.answers = {false};
    manager->SaveCurrent();
    EXPECT_EQ(window.questions.size(), 1);
    EXPECT_EQ(fileBytes(f.userRoot + "/Mine__Cool.f1s"), before);
    EXPECT_EQ(manager->entry("</Mine__Cool.f1s")->name, "Other name");

    // The blanks around the description test that it is trimmed before it is stored.
    window.editAnswers = {answer("Mine", "Cool", "  described  ")};
    window.answers = {true};
    manager->SaveCurrent();
    ASSERT_TRUE(manager->entry("</Mine__Cool.f1s"));
    EXPECT_EQ(manager->entry("</Mine__Cool.f1s")->name, "Cool");
    EXPECT_EQ(manager->entry("</Mine__Cool.f1s")->description, "described");
    EXPECT_EQ(scene.selected, "</Mine__Cool.f1s");
    EXPECT_EQ(scene.calls.last(), "showUser");
    EXPECT_EQ(window.editRequests.first().name, "Kodak");
    // The dialog offers the categories of the user's presets, in alphabetical order; Film and
    // Basics, which occur only in the factory folder, are missing.
    EXPECT_EQ(window.editRequests.first().categories, QStringList({"Elsewhere", "Mine"}));
}

// A preset whose file name an older program wrote in Latin-1 is found by the
// name the list shows: saving under that name asks and replaces that file,
// no second preset of the name appears, and no other star is lost. The
// preset that replaces it is a new one, without the old one's star, as any
// replaced preset. Checked after a restart.
TEST_F(SettingsFileOperationsTest, SavingOverAPresetNamedInLatin1ReplacesItsFile)
{
    // Has to come before the Latin-1 name is used, since the checks rely on the byte 0xE9
    // surviving the way from bytes to QString and back.
    FileNameCodec::install();
    const QString shown = QString::fromUtf8("Caf\xc3\xa9 Noir");
    writeLook(f.userRoot + "/My Presets__Cafe Noir.f1s", shown, "My Presets");
    const QByteArray raw = QFile::encodeName(f.userRoot) + "/My Presets__Caf\xe9 Noir.f1s";
    // The file is written under a plain name and then renamed through the C library with raw
    // bytes, because a lone 0xE9 is not valid UTF-8 and no ordinary QString would encode to it.
    ASSERT_EQ(::rename(QFile::encodeName(f.userRoot + "/My Presets__Cafe Noir.f1s").constData(), raw.constData()), 0);
    // The undecodable byte appears in the key as the lone surrogate 0xDC00 + 0xE9 = 0xDCE9.
    const QString key = QStringLiteral("</My Presets__Caf") + QChar(0xDCE9) + QStringLiteral(" Noir.f1s");
    manager->scanForImportedSettings();
    ASSERT_TRUE(manager->entry(key)) << manager->keys().join(", ").toStdString();
    manager->ToggleFavorite(key);
    manager->ToggleFavorite("</Mine__Warm.f1s");
    const QByteArray before = fileBytes(QFile::decodeName(raw));

    window.editAnswers = {answer("My Presets", shown)};
    window.answers = {true};
    ASSERT_TRUE(manager->SaveCurrent(false));
    EXPECT_EQ(window.questions.size(), 1) << "replacing the listed preset asks first";
    EXPECT_NE(fileBytes(QFile::decodeName(raw)), before);
    // A save that built its path from the shown name would have created this second file, with é
    // in UTF-8.
    EXPECT_FALSE(QFileInfo::exists(f.userRoot + "/My Presets__" + shown + ".f1s"));

    // The first manager is gone before the second one reads the same folders, as in a restart.
    manager.reset();
    RecordingScene again;
    SettingsManager restarted;
    restarted.SetSettingsScene(&again);
    restarted.waitForVerification();
    // Delivers what is still queued for this thread before entries and scene data are checked.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QStringList named;
    for (const QString& k : restarted.keys()) {
        if (restarted.entry(k)->name == shown)
            named << k;
    }
    EXPECT_EQ(named, QStringList{key});
    ASSERT_TRUE(restarted.entry(key));
    EXPECT_FALSE(restarted.entry(key)->favourite);
    EXPECT_TRUE(restarted.entry("</Mine__Warm.f1s")->favourite);
    // Compares against true rather than for false, because the scene may never have been given a
    // value for this key; operator[] then yields an invalid QVariant.
    EXPECT_NE(again.data[key][fourCharCode("favs")], QVariant(true));
}

// Saving over a starred preset of the same file name: after the replace, and
// after a restart that reads Fav.dat again, the new preset has no star; the
// other stars stay.
TEST_F(SettingsFileOperationsTest, AReplacedFavouriteIsNoLongerAFavourite)
{
    writeLook(f.userRoot + "/Mine__Cool.f1s", "Cool", "Mine");
    manager->scanForImportedSettings();
    manager->ToggleFavorite("</Mine__Cool.f1s");
    manager->ToggleFavorite("</Mine__Warm.f1s");
    // Fav.dat holds one key per line, each ended by a line break.
    ASSERT_EQ(fileBytes(f.userRoot + "/Fav.dat"), QByteArray("</Mine__Cool.f1s\n</Mine__Warm.f1s\n"));

    window.editAnswers = {answer("Mine", "Cool")};
    window.answers = {true};
    ASSERT_TRUE(manager->SaveCurrent(false));
    EXPECT_EQ(window.questions.size(), 1);
    EXPECT_FALSE(manager->entry("</Mine__Cool.f1s")->favourite);
    // The scene must hear of the lost star as well, or the browser would go on showing it until
    // the next start.
    EXPECT_EQ(scene.data["</Mine__Cool.f1s"][fourCharCode("favs")], QVariant(false));

    manager.reset();
    // Read after the manager is destroyed, so the file is in the state that the next start finds.
    EXPECT_EQ(fileBytes(f.userRoot + "/Fav.dat"), QByteArray("</Mine__Warm.f1s\n"));
    RecordingScene again;
    SettingsManager restarted;
    restarted.SetSettingsScene(&again);
    restarted.waitForVerification();
    ASSERT_TRUE(restarted.entry("</Mine__Cool.f1s"));
    EXPECT_FALSE(restarted.entry("</Mine__Cool.f1s")->favourite);
    EXPECT_TRUE(restarted.entry("</Mine__Warm.f1s")->favourite);
}

// Stars given while Fav.dat cannot be written stay on screen but would be
// lost at the next start: the user is told once, with the file and the
// reason, not at every star; once a write succeeds, a later failure is told
// again.
TEST_F(SettingsFileOperationsTest, FavouritesThatCannotBeWrittenAreToldOnce)
{
    const QString favourites = f.userRoot + "/Fav.dat";
    QFile::remove(favourites);
    // Something that is no file at the name: no replace can put one there.
    ASSERT_TRUE(QDir().mkpath(favourites + "/held"));
    // Three changes, three failed writes, one message. The Kodak star is set and taken back, which
    // leaves Warm as the only star.
    manager->ToggleFavorite("</Mine__Warm.f1s");
    manager->ToggleFavorite(">/Film__Kodak.f1s");
    manager->ToggleFavorite(">/Film__Kodak.f1s");
    ASSERT_EQ(window.messages.size(), 1) << window.messages.join(" / ").toStdString();
    EXPECT_TRUE(window.messages.first().startsWith(
        "warning: The favourites could not be saved and will be lost when the program ends.\n\nThe file " + favourites +
        " could not be written: "))
        << window.messages.first().toStdString();
    EXPECT_TRUE(manager->entry("</Mine__Warm.f1s")->favourite) << "the star stays in the library";

    ASSERT_TRUE(QDir(favourites).removeRecursively());
    // With the obstacle gone this write succeeds and carries Warm too, although that star was
    // given while nothing could be written. The success also makes the next failure count as new.
    manager->ToggleFavorite(">/Film__Kodak.f1s");
    EXPECT_EQ(window.messages.size(), 1);
    EXPECT_EQ(fileBytes(favourites), QByteArray("</Mine__Warm.f1s\n>/Film__Kodak.f1s\n"));

    QFile::remove(favourites);
    ASSERT_TRUE(QDir().mkpath(favourites + "/held"));
    manager->ToggleFavorite(">/Film__Kodak.f1s");
    EXPECT_EQ(window.messages.size(), 2);
}

TEST_F(SettingsFileOperationsTest, AFailedSaveSaysSoAndKeepsTheOldEntry)
{
    // Same category and name as an existing preset; its target is a folder, so the write fails.
    QDir().mkpath(f.userRoot + "/Mine__Warm2.f1s");
    writeLook(f.userRoot + "/Sub/Mine__Warm2.f1s", "Warm2", "Mine");
    manager->scanForImportedSettings();
    ASSERT_TRUE(manager->entry("</Sub/Mine__Warm2.f1s"));
    window.editAnswers = {answer("Mine", "Warm2")};
    // A queued Yes lets the save get past a replace question, so that it is the write that fails.
    window.answers = {true};
    manager->SaveCurrent();
    EXPECT_EQ(window.messages, QStringList{"critical: The file " + f.userRoot +
                                           "/Mine__Warm2.f1s could not be written: Is a directory."});
    // The existing preset lies in Sub, while the new file would go directly into the user root.
    // Its entry may be dropped only once the new file is written.
    EXPECT_TRUE(manager->entry("</Sub/Mine__Warm2.f1s"));
    EXPECT_TRUE(scene.shown.contains("</Sub/Mine__Warm2.f1s"));
}

TEST_F(SettingsFileOperationsTest, NamesThatWouldHideTheFileAreRefused)
{
    // The two answers would give the files ".f1s" and ".Secret__Look.f1s", both hidden; each is
    // refused with one message.
    window.editAnswers = {answer("", "  ")};
    manager->SaveCurrent();
    window.editAnswers = {answer(".Secret", "Look")};
    manager->SaveCurrent();
    EXPECT_EQ(window.messages.size(), 2);
    EXPECT_FALSE(QFile::exists(f.userRoot + "/.f1s"));
    EXPECT_FALSE(QFile::exists(f.userRoot + "/.Secret__Look.f1s"));
}

TEST_F(SettingsFileOperationsTest, FactoryDefaultIsProposedAsNewPreset)
{
    // Its category is the factory's: the dialog proposes one of the user's own.
    manager->SaveAsUserPreset(">/Basics__Factory Default.f1s");
    // No answer is queued, so the dialog counts as cancelled, yet its proposed values are
    // recorded.
    ASSERT_EQ(window.editRequests.size(), 1);
    EXPECT_EQ(window.editRequests.first().name, "New Preset");
    EXPECT_EQ(window.editRequests.first().category, QString());
    // A photograph at the default look (changed or not), saved with Ctrl+S.
    for (bool modified : {false, true}) {
        // Loaded afresh in each round, because the previous one changed the modified value.
        ASSERT_TRUE(MediaParams::load(f.factoryRoot + "/Basics__Factory Default.f1s", *window.params));
        window.params->setValue(kKeyModified, modified);
        manager->SaveCurrent();
        EXPECT_EQ(window.editRequests.last().name, "New Preset") << modified;
        EXPECT_EQ(window.editRequests.last().category, QString()) << modified;
    }
    ASSERT_TRUE(MediaParams::load(f.factoryRoot + "/Film__Kodak.f1s", *window.params));
    window.editRequests.clear();

    window.editAnswers = {answer("Mine", "Kodak copy")};
    manager->SaveAsUserPreset(">/Film__Kodak.f1s");
    ASSERT_TRUE(manager->entry("</Mine__Kodak copy.f1s"));
    // One entry in all: the cancelled dialogs before did not touch the modified flag, and the
    // successful save cleared it.
    EXPECT_EQ(window.modifiedFlags, QList<bool>{false});
    EXPECT_EQ(scene.selected, "</Mine__Kodak copy.f1s");
    MediaParams saved;
    ASSERT_TRUE(MediaParams::load(f.userRoot + "/Mine__Kodak copy.f1s", saved));
    EXPECT_EQ(saved.getString(kKeySettingName), "Kodak copy");
    EXPECT_EQ(window.editRequests.last().description, "Fine grain");
    // Unlike Factory Default, an ordinary factory look keeps its category and description as the
    // proposal.
    EXPECT_EQ(window.editRequests.last().category, "Film");
}

TEST_F(SettingsFileOperationsTest, ExportCopiesTheFileByteForByte)
{
    QTemporaryDir out;
    window.folders = QStringList{out.path()};
    manager->ExportSetting("</Mine__Warm.f1s");
    const QString target = out.path() + "/Mine__Warm.f1s";
    // cmp returns 0 for identical files, which makes the comparison independent of the manager and
    // the test helpers.
    EXPECT_EQ(QProcess::execute("cmp", {f.userRoot + "/Mine__Warm.f1s", target}), 0);
    EXPECT_EQ(window.messages, QStringList{"information: The preset file was exported successfully."});
    EXPECT_EQ(window.startFolders.first(),
              QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));

    // Again into the same folder: asked, and No leaves it.
    writeBytes(target, "changed");
    window.folders = QStringList{out.path()};
    window.answers = {false};
    manager->ExportSetting("</Mine__Warm.f1s");
    EXPECT_EQ(window.startFolders.last(), out.path()) << "starts where the last export went";
    EXPECT_EQ(fileBytes(target), QByteArray("changed"));
    window.folders = QStringList{out.path()};
    window.answers = {true};
    manager->ExportSetting("</Mine__Warm.f1s");
    EXPECT_EQ(QProcess::execute("cmp", {f.userRoot + "/Mine__Warm.f1s", target}), 0);
}

TEST_F(SettingsFileOperationsTest, ExportOntoItsOwnFileChangesNothing)
{
    const QByteArray before = fileBytes(f.userRoot + "/Mine__Warm.f1s");
    // The chosen folder is the preset's own, so source and target are one file. The export has to
    // notice this before it asks or writes, because opening the target for writing would empty the
    // source.
    window.folders = QStringList{f.userRoot};
    manager->ExportSetting("</Mine__Warm.f1s");
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_EQ(fileBytes(f.userRoot + "/Mine__Warm.f1s"), before);
    EXPECT_EQ(window.messages, QStringList{"information: The preset file was exported successfully."});
}

TEST_F(SettingsFileOperationsTest, ExportingARecentCopyAsksForDetailsAndNamesTheFileAfterThem)
{
    // The stored name is a time stamp, of little use to whoever receives the file, so this export
    // opens the details dialog, which others do not.
    writeLook(f.userRoot + "/Recently Used/2024_01_01_00_00_00.f1s", "2024.01.01 00:00:00", "Recently Used");
    manager->scanForImportedSettings();
    QTemporaryDir out;
    window.folders = QStringList{out.path()};
    window.editAnswers = {answer("Shared", "Evening")};
    manager->ExportSetting("</Recently Used/2024_01_01_00_00_00.f1s");
    ASSERT_EQ(window.editRequests.size(), 1);
    EXPECT_EQ(window.editRequests.first().title, "Enter Preset Details");
    EXPECT_EQ(window.editRequests.first().name, "Exported Preset Name");
    MediaParams exported;
    // Both the file name and the name inside the document come from the answer; the recent copy
    // itself stays in the library.
    ASSERT_TRUE(MediaParams::load(out.path() + "/Shared__Evening.f1s", exported));
    EXPECT_EQ(exported.getString(kKeySettingName), "Evening");
    EXPECT_TRUE(manager->entry("</Recently Used/2024_01_01_00_00_00.f1s"));
}

TEST_F(SettingsFileOperationsTest, EditingMovesTheFileAndKeepsTheFavouriteMark)
{
    manager->ToggleFavorite("</Mine__Warm.f1s");
    // A new name means a new file and so a new key. The star is recorded by key and has to move
    // from Warm to Hot, in the entry and in Fav.dat.
    window.editAnswers = {answer("Mine", "Hot", "Redder")};
    manager->EditSetting("</Mine__Warm.f1s");
    EXPECT_FALSE(QFile::exists(f.userRoot + "/Mine__Warm.f1s"));
    EXPECT_FALSE(manager->entry("</Mine__Warm.f1s"));
    ASSERT_TRUE(manager->entry("</Mine__Hot.f1s"));
    EXPECT_TRUE(manager->entry("</Mine__Hot.f1s")->favourite);
    EXPECT_EQ(fileBytes(f.userRoot + "/Fav.dat"), QByteArray("</Mine__Hot.f1s\n"));
    EXPECT_EQ(scene.selected, "</Mine__Hot.f1s");
    // Asks for more than zero instead of an exact count, so edits made by other tests in the same
    // run do not matter.
    EXPECT_EQ(uiUsageCounters().value("Setting Edited") > 0, true);

    // Only the description: rewritten in place, no question, same key.
    window.editAnswers = {answer("Mine", "Hot", "Reddest")};
    // Category and name are unchanged, so the target is the preset's own file; its existence must
    // not raise a replace question.
    manager->EditSetting("</Mine__Hot.f1s");
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_EQ(manager->entry("</Mine__Hot.f1s")->description, "Reddest");
}

TEST_F(SettingsFileOperationsTest, EditingAnUnreadablePresetStopsWithAMessage)
{
    // Spoiled after the manager read it, so the entry still exists when the edit starts.
    writeBytes(f.userRoot + "/Mine__Warm.f1s", "not a setting document");
    window.editAnswers = {answer("Mine", "Hot")};
    manager->EditSetting("</Mine__Warm.f1s");
    EXPECT_EQ(window.messages.size(), 1);
    // The file is read before the dialog opens, so the user does not type details that could not
    // be saved; the queued answer stays unused.
    EXPECT_TRUE(window.editRequests.isEmpty());
    EXPECT_TRUE(manager->entry("</Mine__Warm.f1s"));
    EXPECT_FALSE(QFile::exists(f.userRoot + "/Mine__Hot.f1s"));
}

TEST_F(SettingsFileOperationsTest, AFailedEditWriteKeepsTheOldPreset)
{
    QDir().mkpath(f.userRoot + "/Mine__Hot.f1s"); // the new target cannot be written
    window.editAnswers = {answer("Mine", "Hot")};
    window.answers = {true};
    manager->EditSetting("</Mine__Warm.f1s");
    EXPECT_EQ(window.messages,
              QStringList{"critical: The file " + f.userRoot + "/Mine__Hot.f1s could not be written: Is a directory."});
    // The old file and entry go only after the new file is written; in the other order this
    // failure would lose the preset.
    EXPECT_TRUE(QFile::exists(f.userRoot + "/Mine__Warm.f1s"));
    EXPECT_TRUE(manager->entry("</Mine__Warm.f1s"));
    EXPECT_TRUE(scene.shown.contains("</Mine__Warm.f1s"));
}

TEST_F(SettingsFileOperationsTest, DeletingAsksAndToleratesAMissingFile)
{
    window.answers = {false};
    manager->DeleteSetting("</Mine__Warm.f1s", false);
    EXPECT_TRUE(QFile::exists(f.userRoot + "/Mine__Warm.f1s"));
    EXPECT_EQ(window.questions.first(), "Are you sure you want to delete 'Warm'? This operation cannot be undone.");

    // Removed behind the manager's back. Deleting then still clears the entry and the scene,
    // without an error message, since the wanted state is already reached.
    QFile::remove(f.userRoot + "/Mine__Warm.f1s");
    window.answers = {true};
    manager->DeleteSetting("</Mine__Warm.f1s", false);
    EXPECT_FALSE(manager->entry("</Mine__Warm.f1s"));
    EXPECT_FALSE(scene.shown.contains("</Mine__Warm.f1s"));
    EXPECT_TRUE(window.messages.isEmpty());
    // The manifest must not list the deleted preset either. A manifest that does not exist passes
    // as well, because fileBytes then returns an empty array.
    EXPECT_FALSE(fileBytes(f.userRoot + "/manifest.xml").contains("Mine__Warm"));
}

} // namespace

// A preset saved over an existing one on a full disk (a real one, a small
// tmpfs): the save says it failed and why, and the old preset stays byte
// for byte.
TEST_F(SettingsFileOperationsTest, SavingOverAPresetOnAFullDiskKeepsItAndSaysWhy)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    SmallDisk disk(f.userRoot, 1024 * 1024);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs: " << disk.reason.toStdString();
    const QString preset = f.userRoot + "/Mine__Warm.f1s";
    // The mounted disk covers the user folder that SetUp filled, so the preset is written again on
    // it, under the same path and key.
    writeLook(preset, "Warm", "Mine", "Golden");
    const QByteArray before = fileBytes(preset);
    ASSERT_FALSE(before.isEmpty());
    // Leaves no free space, so the replacement has no room beside the old file.
    ASSERT_TRUE(disk.leaveRoom(f.userRoot + "/filler", 0));
    // The description differs from "Golden", so a write that went through would change the bytes.
    window.editAnswers = {answer("Mine", "Warm", "Other words")};
    window.answers = {true};
    manager->SaveCurrent();
    EXPECT_EQ(window.messages,
              QStringList{"critical: The file " + preset + " could not be written: No space left on device."});
    EXPECT_EQ(fileBytes(preset), before);
    // Hidden files are listed too, which shows that the failed save left no partial file behind.
    // QDir's default order ignores case, hence "filler" before "Mine".
    EXPECT_EQ(QDir(f.userRoot).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"filler", "Mine__Warm.f1s"}));
}

// The Japanese window quotes a preset's name one way in both questions that
// name it: 「Warm」 when it asks before replacing an export and before
// deleting.
TEST_F(SettingsFileOperationsTest, TheJapaneseQuestionsQuoteTheNameAlike)
{
    QTemporaryDir out;
    // A file of the same name in the export folder is what makes the export ask.
    writeBytes(out.path() + "/Mine__Warm.f1s", "older");
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral(LUMETRA_JAPANESE_CATALOGUE)));
    QCoreApplication::installTranslator(&japanese);
    window.folders = QStringList{out.path()};
    // Two answers of No, one for each question; neither file is replaced or deleted.
    window.answers = {false, false};
    manager->ExportSetting("</Mine__Warm.f1s");
    manager->DeleteSetting("</Mine__Warm.f1s", false);
    // Taken out before the first check that can end the test early, so that later tests see
    // untranslated texts.
    QCoreApplication::removeTranslator(&japanese);
    ASSERT_EQ(window.questions.size(), 2);
    // The export puts its own translated text through askQuestion; confirmReplace of the fake
    // window would have recorded "replace Warm".
    EXPECT_EQ(window.questions.at(0), " 「Warm」は既に存在します。置き換えますか？この操作は元に戻せません。");
    EXPECT_EQ(window.questions.at(1), "「Warm」を削除してもよろしいですか？この操作は元に戻せません。");
}

// The same in the Japanese window: the system's reason in Japanese too, not
// an English reason in a Japanese sentence.
TEST_F(SettingsFileOperationsTest, OnAFullDiskTheJapaneseWindowSaysWhyInJapanese)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    SmallDisk disk(f.userRoot, 1024 * 1024);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs: " << disk.reason.toStdString();
    const QString preset = f.userRoot + "/Mine__Warm.f1s";
    // Written again because the mount hides the copy made in SetUp.
    writeLook(preset, "Warm", "Mine", "Golden");
    const QByteArray before = fileBytes(preset);
    ASSERT_TRUE(disk.leaveRoom(f.userRoot + "/filler", 0));
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral(LUMETRA_JAPANESE_CATALOGUE)));
    QCoreApplication::installTranslator(&japanese);
    window.editAnswers = {answer("Mine", "Warm", "Other words")};
    window.answers = {true};
    manager->SaveCurrent();
    QCoreApplication::removeTranslator(&japanese);
    // The prefix "critical: " comes from FakeWindow and stays English; the sentence and the reason
    // after the colon come from the program and must both be translated.
    EXPECT_EQ(window.messages, QStringList{"critical: ファイル " + preset +
                                           " を書き込めませんでした: デバイスに空き容量がありません。"});
    EXPECT_EQ(fileBytes(preset), before);
}
