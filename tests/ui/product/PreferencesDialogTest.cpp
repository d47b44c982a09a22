/*
 * Runs the preferences dialog against the real QSettings store and checks what it shows, which
 * keys OK writes and when the user folder moves. The fixtures clear the store around each test, so
 * a test first puts in the values it needs, then builds the dialog, then calls OnOk or reject and
 * reads the store again. QSettings() finds its store by the organisation and application names,
 * which have to be set before any test runs. The folder tests work on real files in a temporary
 * directory, with a subclass answering the dialog's questions.
 */
#include "ui/product/PreferencesDialog.h"

#include "app/shell/BaseGraphicsApplication.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The dialog with its questions answered by the test.
class ScriptedPreferences : public PreferencesDialog
{
public:
    using PreferencesDialog::FolderChoice;
    // Copy is the answer unless a test sets another one before it calls OnOk.
    FolderChoice choice = FolderChoice::Copy;
    UserFolderMove::Answer replaceAnswer = UserFolderMove::Answer::Replace;
    // Counted so that a test can prove the question was not asked at all.
    int folderQuestions = 0;
    QStringList failures;

protected:
    FolderChoice askFolderCopy() override
    {
        ++folderQuestions;
        return choice;
    }
    UserFolderMove::Answer askReplace(const QString&, bool) override { return replaceAnswer; }
    // Collected instead of shown, so a test can count the reports and read their text.
    void reportCopyFailure(const QString& text) override { failures.append(text); }
};

// Finds a check box by its exact visible text, so a changed caption must be changed here too. With
// no match it records a failure and returns null; with two of the same text the first one found
// wins.
QCheckBox* box(QDialog& dialog, const QString& text)
{
    for (QCheckBox* b : dialog.findChildren<QCheckBox*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << "no check box " << text.toStdString();
    return nullptr;
}

// Creates the missing parent folders first, since opening a file does not. ASSERT_TRUE needs a
// function returning void and leaves only this one, so the calling test goes on after a failed
// open. The bytes reach the disk when the file object closes at the end.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PreferencesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }
};

TEST_F(PreferencesDialogTest, AnEmptyStoreShowsTheDefaults)
{
    PreferencesDialog dialog;
    EXPECT_EQ(dialog.findChild<QSlider*>("speedSlider")->value(), 50);
    EXPECT_FALSE(box(dialog, "Participate in the Product Improvement Program")->isChecked());
    EXPECT_TRUE(box(dialog, "Show hover help")->isChecked());
    EXPECT_TRUE(box(dialog, "Show setting on preview")->isChecked());
    EXPECT_TRUE(box(dialog, "Warn if exiting with unsaved changes")->isChecked());
    EXPECT_FALSE(box(dialog, "Disable Grain")->isChecked());
    QCheckBox* newLayer = box(dialog, "Output in New Layer");
    EXPECT_TRUE(newLayer->isChecked());
    EXPECT_FALSE(newLayer->isEnabled()) << "no host here can output to a new layer";
    EXPECT_EQ(dialog.locationText(), BaseGraphicsApplication::roamingAppDataPath());
    // The button is found by its caption. ASSERT_NE below stops the test if there is none, before
    // the pointer is used.
    QPushButton* reset = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Reset Notifications")
            reset = b;
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->isEnabled());
    bool labelShown = false;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        labelShown = labelShown || l->text() == "All notifications are currently set to show.";
    EXPECT_TRUE(labelShown);
}

TEST_F(PreferencesDialogTest, OkWritesEveryKeyButAnUnaskedConsent)
{
    int withdrawn = 0;
    {
        // The inner scope destroys the dialog before the store is read, so the checks see what a
        // closed dialog leaves behind.
        PreferencesDialog dialog;
        dialog.consentWithdrawn = [&] { ++withdrawn; };
        dialog.OnOk();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    QSettings settings;
    // These are the key names exactly as stored, UnavedWarningEnabled included. Spelling, case and
    // spaces count, because an altered key would no longer find values saved before.
    const char* written[] = {"Favor Speed Factor",
                             "JPEG Compression Level",
                             "FontSizeGroup",
                             "RSSFeed/Allow Network Connection",
                             "FilterDialog/Lumetra/Use Progressive Preview",
                             "FilterDialog/Lumetra/Disable Grain",
                             "FilterDialog/Custom Matte Color",
                             "FilterDialog/Preview Checkerboard Color 1",
                             "FilterDialog/Preview Checkerboard Color 2",
                             "FilterDialog/Preview Matte",
                             "FilterDialog/Preview Checkerboard Size",
                             "FilterDialog/Output On New Layer",
                             "FilterDialog/TooltipsEnabled",
                             "FilterDialog/hoverWholePreviewEnabled",
                             "FilterDialog/UnavedWarningEnabled",
                             "User Folder"};
    for (const char* key : written)
        EXPECT_TRUE(settings.contains(key)) << key;
    // With no stored answer, OK must not write one: a missing key means not yet asked, which
    // differs from a stored false. For the same reason nothing counts as withdrawn.
    EXPECT_FALSE(settings.contains("FilterDialog/AnalyticsEnabled"));
    EXPECT_EQ(withdrawn, 0);
    // The space at the end is part of the stored text.
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Color 1").toString(), "RGB: 204 204 204 ");
    EXPECT_EQ(settings.value("FilterDialog/Custom Matte Color").toString(), "RGB: 0 255 255 ");
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Size").toInt(), 8);
}

TEST_F(PreferencesDialogTest, ClearingConsentWithdrawsIt)
{
    // Stored before the dialog is built, so that it starts from a given consent and clearing the
    // box is a real change from true to false.
    QSettings().setValue("FilterDialog/AnalyticsEnabled", true);
    int withdrawn = 0;
    PreferencesDialog dialog;
    dialog.consentWithdrawn = [&] { ++withdrawn; };
    box(dialog, "Participate in the Product Improvement Program")->setChecked(false);
    dialog.OnOk();
    EXPECT_EQ(QSettings().value("FilterDialog/AnalyticsEnabled"), QVariant(false));
    EXPECT_EQ(withdrawn, 1);
}

// Numbers above their range come back as the upper limit: 150 becomes 100 and 40 becomes 30. The
// font size group is a choice and not an amount, so an unknown 7 falls back to 0 and not to the
// nearest group.
TEST_F(PreferencesDialogTest, StoredValuesOutOfRangeAreWrittenBackNormalised)
{
    QSettings settings;
    settings.setValue("JPEG Compression Level", 150);
    settings.setValue("FilterDialog/Preview Checkerboard Size", 40);
    settings.setValue("FontSizeGroup", 7);
    {
        PreferencesDialog dialog;
        dialog.OnOk();
    }
    settings.sync();
    EXPECT_EQ(settings.value("JPEG Compression Level").toInt(), 100);
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Size").toInt(), 30);
    EXPECT_EQ(settings.value("FontSizeGroup").toInt(), 0);
}

TEST_F(PreferencesDialogTest, ResetNotificationsStaysAfterCancel)
{
    QSettings().setValue("NotificationDismiss/NotificationTip", true);
    PreferencesDialog dialog;
    // Writes to the store at once and does not wait for OK, so the reject that follows cannot take
    // it back. The key stays, with the value false.
    dialog.ResetWarnings();
    dialog.reject();
    EXPECT_EQ(QSettings().value("NotificationDismiss/NotificationTip"), QVariant(false));
}

// Starts each test with a stored user folder holding two files: one under Lumetra, which a copy
// must bring along, and one under reports, which it must leave behind. The new folder is only a
// path at this point; nothing creates it here.
class UserFolderStepTest : public PreferencesDialogTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it clears the store, and after the setValue below it would wipe the
        // old folder's path again.
        PreferencesDialogTest::SetUp();
        oldFolder = root.path() + "/old";
        newFolder = root.path() + "/new";
        QSettings().setValue("User Folder", oldFolder);
        writeFile(oldFolder + "/Quarrow/Lumetra 6/Lumetra/Mine__Warm.f1s", "warm");
        writeFile(oldFolder + "/Quarrow/Lumetra 6/reports/a.txt", "report");
    }
    static QString stored() { return QSettings().value("User Folder").toString(); }
    // Changes only the text of the field. The move itself is decided in OnOk, so a test calls this
    // before it.
    static void setLocation(PreferencesDialog& dialog, const QString& text)
    {
        dialog.findChild<QLineEdit*>("locationEdit")->setText(text);
    }

    // Deleted together with the fixture, so each test gets an empty directory of its own.
    QTemporaryDir root;
    QString oldFolder;
    QString newFolder;
};

TEST_F(UserFolderStepTest, TheSameFolderSpelledOtherwiseIsNoMove)
{
    ScriptedPreferences dialog;
    QSignalSpy changed(&dialog, &PreferencesDialog::UserFolderPathChanged);
    // Cleaned, old/sub/..// is old again. The folder sub does not exist on disk. The stored text
    // keeps its first spelling.
    setLocation(dialog, oldFolder + "/sub/..//");
    dialog.OnOk();
    EXPECT_EQ(dialog.folderQuestions, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored(), oldFolder);
}

TEST_F(UserFolderStepTest, CopyBringsTheContentAndStoresTheNewPlace)
{
    ScriptedPreferences dialog;
    QSignalSpy changed(&dialog, &PreferencesDialog::UserFolderPathChanged);
    setLocation(dialog, newFolder);
    dialog.OnOk();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(), newFolder);
    EXPECT_TRUE(QFileInfo::exists(newFolder + "/Quarrow/Lumetra 6/Lumetra/Mine__Warm.f1s"));
    EXPECT_FALSE(QFileInfo::exists(newFolder + "/Quarrow/Lumetra 6/reports"));
    // The old files stay where they are: this is a copy and not a move.
    EXPECT_TRUE(QFileInfo::exists(oldFolder + "/Quarrow/Lumetra 6/Lumetra/Mine__Warm.f1s"));
}

TEST_F(UserFolderStepTest, AnyFailedFileKeepsTheOldFolder)
{
    // A folder where the look should go: that file cannot arrive.
    QDir().mkpath(newFolder + "/Quarrow/Lumetra 6/Lumetra/Mine__Warm.f1s/x");
    // The choice is still Copy here. One file that fails is enough to keep the old path and hold
    // back the signal, and it is reported once, by name.
    ScriptedPreferences dialog;
    QSignalSpy changed(&dialog, &PreferencesDialog::UserFolderPathChanged);
    setLocation(dialog, newFolder);
    dialog.OnOk();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored(), oldFolder);
    ASSERT_EQ(dialog.failures.size(), 1);
    EXPECT_TRUE(dialog.failures.first().contains("Mine__Warm.f1s"));
}

TEST_F(UserFolderStepTest, DontCopyAndCancel)
{
    {
        // Cancel must change nothing in the store, because the second dialog below starts from the
        // same old folder.
        ScriptedPreferences dialog;
        dialog.choice = ScriptedPreferences::FolderChoice::Cancel;
        setLocation(dialog, newFolder);
        dialog.OnOk();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
        EXPECT_EQ(stored(), oldFolder);
    }
    ScriptedPreferences dialog;
    dialog.choice = ScriptedPreferences::FolderChoice::DontCopy;
    QSignalSpy changed(&dialog, &PreferencesDialog::UserFolderPathChanged);
    setLocation(dialog, newFolder);
    dialog.OnOk();
    // Without a copy the move still counts: the signal is sent and the new path stored, and only
    // the files are missing there.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(), newFolder);
    EXPECT_FALSE(QFileInfo::exists(newFolder + "/Quarrow/Lumetra 6/Lumetra/Mine__Warm.f1s"));
}

} // namespace
