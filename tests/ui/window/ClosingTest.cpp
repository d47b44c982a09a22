/*
 * Ends a filter window by OK, Cancel, the title bar or Enter and checks what is left behind:
 * visibility, the closed signal, the result, the question asked, the exports and the settings
 * written. A table covers combinations of host kind, command, unsaved mark and warning preference;
 * the tests after it take the cases that need several images, a waiting close or a real message
 * box. The unsaved state is a parameter in each image's own set, so tests read it there and also
 * set or clear it by hand. Changing the current image settles through the event loop, so tests
 * wait for the selection before they go on.
 */
#include "WindowFixture.h"
#include "MessageBoxAnswerer.h"

#include "library/exchange/Exporter.h"
#include "params/FourCharCode.h"
#include "ui/controls/SliderControl.h"
#include "ui/presets/SettingsWidget.h"

#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <string>

namespace {

// The enumerators index the name array in describe, so a new one needs its name at the same
// position there.
enum Trigger { Ok, Cancel, TitleBar, OkThenTitleBar };

void trigger(FilterWindow* w, Trigger t)
{
    switch (t) {
    case Ok: w->OnOk(); break;
    case Cancel: w->OnCancel(); break;
    case TitleBar: w->close(); break;
    // Both calls run with no event loop between them, so the close meets the window just as the OK
    // left it. Only standalone rows use this, since there OK keeps the window open.
    case OkThenTitleBar:
        w->OnOk();
        w->close();
        break;
    }
}

// The image's settings carry the mark of an edit not yet saved.
bool unsaved(const MediaItemPtr& item)
{
    // An empty parameter set counts as saved, without a lookup of the mark.
    const MediaParams set = item->GetParams();
    return !set.isEmpty() && set.boolValue(kKeyUnsavedChanges);
}

// The image is the window's one selected, current image.
bool onlySelected(TestWindow* w, const MediaItemPtr& item)
{
    const MediaListPtr selected = w->mainScene()->selectedItems();
    return selected && selected->size() == 1 && selected->first() == item;
}

} // namespace

namespace {

// One row of the table: four inputs, then the four results they must give. Rows are filled by
// position and five of the fields are plain bools in sequence or nearly so, so two swapped values
// still compile and quietly test something else.
struct CloseCase
{
    int kind;
    Trigger trigger;
    bool unsaved;
    bool warn;
    // Whether the question came up at all; the test compares questions > 0 and does not fix how
    // often.
    bool asked;
    bool closed;
    // The expected cancelResult(): 0 once an OK is the last word, 1 after a cancelling close. A
    // window just opened reads 1 as well, as EnterFollowsTheOkButton checks, so 1 alone does not
    // prove that a cancel ran.
    int cancelled;
    bool lastUsed; // "last used" written: an accepted close
};

// In the OK-then-close row with unsaved changes, the OK counts an export but leaves the mark in
// place, so the close still asks; the result ends at 1 while "last used" stays written from the
// OK.
const CloseCase kCloseCases[] = {
    // Standalone: OK saves and stays open; any close ends cancelled.
    {1, Ok, true, true, false, false, 0, false},
    {1, Cancel, true, true, true, true, 1, false},
    {1, Cancel, false, true, false, true, 1, false},
    {1, Cancel, true, false, false, true, 1, false},
    {1, TitleBar, true, true, true, true, 1, false},
    // After a save, later edits are asked about too; the state is kept as accepted.
    {1, OkThenTitleBar, true, true, true, true, 1, true},
    {1, OkThenTitleBar, false, true, false, true, 1, true},
    // External editor and plug-in: OK closes accepted without a question.
    {2, Ok, true, true, false, true, 0, true},
    {2, Cancel, true, true, true, true, 1, false},
    {2, Cancel, true, false, false, true, 1, false},
    {2, TitleBar, true, true, true, true, 1, false},
    {3, Ok, true, true, false, true, 0, true},
    {3, Cancel, true, true, true, true, 1, false},
    {3, Cancel, false, true, false, true, 1, false},
    {3, TitleBar, false, true, false, true, 1, false},
};

// Builds names such as Kind1CancelUnsavedWarned. There are no separators because googletest limits
// the characters a parameterized test name may contain.
std::string describe(const CloseCase& c)
{
    static const char* const triggers[] = {"Ok", "Cancel", "TitleBar", "OkThenTitleBar"};
    return "Kind" + std::to_string(c.kind) + triggers[c.trigger] + (c.unsaved ? "Unsaved" : "Saved") +
           (c.warn ? "Warned" : "Unwarned");
}

// The case in test names and failure messages.
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << describe(c);
}

// The row's index keeps names unique even when two rows share their inputs, as googletest
// requires; the first row becomes Kind1OkUnsavedWarned0.
std::string closeCaseName(const ::testing::TestParamInfo<CloseCase>& info)
{
    return describe(info.param) + std::to_string(info.index);
}

// One window a case: each is a test of its own, so that the cases run side
// by side (a window under AddressSanitizer takes long to build).
class CloseTable : public WindowTest, public ::testing::WithParamInterface<CloseCase>
{ };

} // namespace

TEST_P(CloseTable, ByHostKindCommandUnsavedChangesAndWarning)
{
    const CloseCase& c = GetParam();
    TestWindow* w = open(c.kind, {"/photos/a.jpg"});
    // The preference and the mark are set with the window already open, so the rows with the
    // warning off need a window that looks at the preference when it closes, not just when it is
    // built.
    QSettings().setValue(QStringLiteral("FilterDialog/UnavedWarningEnabled"), c.warn);
    images()->first()->SetParam(kKeyUnsavedChanges, c.unsaved);
    // The spy has to exist before the trigger, because the signal can be emitted inside the
    // command itself.
    QSignalSpy closedSpy(w, &FilterWindow::mainWindowClosed);
    trigger(w, c.trigger);
    EXPECT_EQ(w->questions > 0, c.asked);
    EXPECT_EQ(w->isVisible(), !c.closed);
    EXPECT_EQ(closedSpy.count(), c.closed ? 1 : 0);
    EXPECT_EQ(w->cancelResult(), c.cancelled);
    EXPECT_EQ(QSettings().contains(QStringLiteral("FilterDialog/Lumetra/last used")), c.lastUsed);
    // Geometry and split mode are stored by cancelled closes as well as accepted ones, unlike
    // "last used". A window that stays open is not checked for them.
    if (c.closed) {
        EXPECT_TRUE(QSettings().contains(QStringLiteral("FilterDialog/geometry")));
        EXPECT_TRUE(QSettings().contains(QStringLiteral("FilterDialog/Lumetra/split mode")));
    }
    // An export belongs to a standalone OK: kind 1 with OkThenTitleBar expects 1, since the close
    // that follows exports nothing more, while kind 2 with Ok expects 0.
    EXPECT_EQ(w->exports, c.kind == 1 && c.trigger != Cancel && c.trigger != TitleBar ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryClose, CloseTable, ::testing::ValuesIn(kCloseCases), closeCaseName);

TEST_F(WindowTest, SavingOneImageLeavesTheUnsavedEditOfAnotherToBeAskedAbout)
{
    // Two photographs on disk; A gets an edit, then B is selected and saved
    // alone by the application's own exporter.
    QTemporaryDir photos;
    // A separate folder for the output, so a file found there can have come from this save alone.
    QTemporaryDir saved;
    const QString pathA = photos.filePath("a.jpg");
    const QString pathB = photos.filePath("b.jpg");
    for (const QString& path : {pathA, pathB}) {
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(path == pathA ? qRgb(200, 120, 60) : qRgb(60, 120, 200));
        ASSERT_TRUE(image.save(path, "JPG"));
    }
    TestWindow* w = open(1, {pathA, pathB});
    // An unknown path gives a null pointer, which the assertion below catches before anything
    // dereferences it.
    auto itemAt = [](const QString& path) {
        const MediaList found = DBManager::instance()->GetItemsForPath(path);
        return found.isEmpty() ? MediaItemPtr() : found.first();
    };
    const MediaItemPtr a = itemAt(pathA);
    const MediaItemPtr b = itemAt(pathB);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlySelected(w, a); }, 3000)) << "A is current at start";

    // A missing key gives an empty list, value(0) of that gives null, and the cast turns a control
    // of another type into null too, so one assertion covers all three.
    auto* exposure = qobject_cast<SliderControl*>(peer(w).controlListsByKey().value(fourCharCode("CFex")).value(0));
    ASSERT_NE(exposure, nullptr);
    exposure->SetValueAndNotify(1.0);
    EXPECT_TRUE(unsaved(a));
    w->mainScene()->nextImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlySelected(w, b); }, 3000));

    Exporter& exporter = WindowTestApplication::instance()->exporter();
    // Answers for the save dialog: returning true accepts the options. The lambda refers to the
    // local folder, so it is taken out again below before that folder goes out of scope.
    exporter.setSaveOptionsChooser([&](MediaListPtr, MediaListPtr, SaveOptions& options) {
        options.allPictures = false; // "1 selected out of 2 pictures"
        options.saveToOriginalFolder = false;
        options.saveFolder = saved.path();
        options.suffix = QStringLiteral("-Lumetra");
        return true;
    });
    w->realExport = true;
    w->OnOk();
    const QString writtenB = saved.filePath("b-Lumetra.jpg");
    // Waits for both the file and the cleared mark, since the file may exist before the mark is
    // gone. The long limit leaves room for a real render.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(writtenB) && !unsaved(b); }, 30000)) << "B is written";
    exporter.setSaveOptionsChooser(nullptr);
    EXPECT_FALSE(QFile::exists(saved.filePath("a-Lumetra.jpg")));
    EXPECT_TRUE(unsaved(a)) << "the save wrote B only";

    // Ctrl+Q: A's edit is asked about.
    w->OnCancel();
    // B's mark went with its save, so the one question can come only from A, which is not the
    // current image.
    EXPECT_EQ(w->questions, 1);
}

TEST_F(WindowTest, AnUndoOrAPasteAfterASaveLeavesTheImagesItChangesUnsaved)
{
    TestWindow* w = open(1, {"/photos/a.jpg", "/photos/b.jpg"});
    const MediaItemPtr a = DBManager::instance()->GetItemsForPath("/photos/a.jpg").value(0);
    const MediaItemPtr b = DBManager::instance()->GetItemsForPath("/photos/b.jpg").value(0);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlySelected(w, a); }, 3000));
    auto* contrast = qobject_cast<SliderControl*>(peer(w).controlListsByKey().value(fourCharCode("CFbc")).value(0));
    ASSERT_NE(contrast, nullptr);

    // A is edited and saved (the exporter clears the mark of what it wrote),
    // then edited twice more and one edit is undone.
    contrast->SetValueAndNotify(5);
    // realExport is not set here, so the exporter's clearing of the mark is played by hand on the
    // next line.
    w->OnOk();
    a->SetParam(kKeyUnsavedChanges, false);
    contrast->SetValueAndNotify(6);
    contrast->SetValueAndNotify(7);
    w->Undo();
    // Each notified value is an undo step of its own, so one undo goes from 7 to 6. The saved look
    // had 5, which is why 6 still counts as unsaved although it was reached by stepping back.
    EXPECT_EQ(a->GetParams().intValue(fourCharCode("CFbc")), 6);
    EXPECT_TRUE(unsaved(a)) << "the undone image differs from what was saved";

    // A saved once more, its look copied and pasted onto B, saved before.
    a->SetParam(kKeyUnsavedChanges, false);
    b->SetParam(kKeyUnsavedChanges, false);
    w->mainScene()->copySetting();
    w->mainScene()->nextImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlySelected(w, b); }, 3000));
    // Cleared again after B became current, so that only the paste can account for the mark found
    // below.
    b->SetParam(kKeyUnsavedChanges, false);
    w->mainScene()->pasteSetting();
    EXPECT_EQ(b->GetParams().intValue(fourCharCode("CFbc")), 6);
    EXPECT_TRUE(unsaved(b)) << "the pasted look is B's unsaved change";
    EXPECT_FALSE(unsaved(a));
    w->OnCancel();
    EXPECT_EQ(w->questions, 1);
}

// The unsaved-changes question (Ctrl+Q, closing, the plug-in's Escape)
// keeps the work unless "Discard Changes" itself is chosen: Return, meant
// for the window, presses "Continue Working".
TEST_F(WindowTest, TheUnsavedChangesQuestionKeepsTheWorkOnReturn)
{
    TestWindow* w = open(1);
    struct Case
    {
        const char* name;
        Qt::Key key;
        const char* click;
        bool discards;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, "", false},
        {"Escape", Qt::Key_Escape, "", false},
        {"Discard Changes clicked", Qt::Key_unknown, "Discard Changes", true},
    };
    for (const Case& c : cases) {
        // The answerer must stand ready before the call, because a modal box does not return until
        // it is answered. A new one per case starts with empty records.
        MessageBoxAnswerer answerer(c.key, QLatin1String(c.click));
        // The qualified name bypasses any override in TestWindow, so the real message box opens.
        EXPECT_EQ(w->LumetraWindow::askDiscardUnsavedChanges(), c.discards) << c.name;
        ASSERT_EQ(answerer.texts.size(), 1) << c.name;
        EXPECT_TRUE(answerer.texts[0].startsWith("There are unsaved changes. Are you sure you want to exit?"));
        EXPECT_EQ(answerer.defaults[0], QStringLiteral("Continue Working")) << c.name;
    }
}

TEST_F(WindowTest, ContinueWorkingKeepsTheWindowAndLetsRendersRunAgain)
{
    TestWindow* w = open(3, {"/photos/a.jpg"});
    images()->first()->SetParam(kKeyUnsavedChanges, true);
    w->discard = false;
    w->OnCancel();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->questions, 1);
    EXPECT_EQ(w->resumeCalls, 1);
    EXPECT_FALSE(peer(w).navigator()->stopped);
    // Were this flag left set after the question was declined, the next cancel could be taken for
    // one already under way; the second OnCancel shows that it asks anew.
    EXPECT_FALSE(peer(w).rejecting()) << "a second cancel asks again";
    w->OnCancel();
    EXPECT_EQ(w->questions, 2);
}

TEST_F(WindowTest, ACloseWaitsUntilTheMediaCacheIsIdle)
{
    TestWindow* w = open(3);
    QSignalSpy closedSpy(w, &FilterWindow::mainWindowClosed);
    w->busyPolls = 4;
    w->OnOk();
    EXPECT_TRUE(w->isVisible()) << "refused while renders run";
    EXPECT_EQ(w->cancelCalls, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedSpy.count() == 1; }, 2000));
    EXPECT_FALSE(w->isVisible());
    // With busyPolls at 4, the attempt inside OnOk is refused and makes the count 1; three retries
    // from the event loop bring it to 4, and the next finds the cache idle and closes without
    // cancelling again.
    EXPECT_EQ(w->cancelCalls, 4) << "every refused attempt cancels the cache's work";
    EXPECT_EQ(w->cancelResult(), 0) << "the retried close is still the OK";
}

TEST_F(WindowTest, ACloseWhileHelpOpensIsRefusedAndARetryingOkIsNotLost)
{
    TestWindow* w = open(3);
    QSignalSpy closedSpy(w, &FilterWindow::mainWindowClosed);
    peer(w).openingHelp() = true;
    w->close();
    EXPECT_TRUE(w->isVisible()) << "refused, not silently accepted";
    EXPECT_EQ(closedSpy.count(), 0);
    peer(w).openingHelp() = false;

    // An OK whose close waits for renders, then help opens meanwhile.
    w->busyPolls = 1;
    // One busy poll refuses the attempt made inside OnOk. Help is then flagged before the event
    // loop runs, so the retry finds renders finished but help in the way, and must keep trying.
    w->OnOk();
    peer(w).openingHelp() = true;
    QTest::qWait(30);
    EXPECT_EQ(closedSpy.count(), 0);
    peer(w).openingHelp() = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedSpy.count() == 1; }, 2000)) << "the OK went on retrying";
    EXPECT_EQ(w->cancelResult(), 0);
}

TEST_F(WindowTest, EnterFollowsTheOkButton)
{
    // Standalone with nothing selected: Save is disabled and Enter does nothing.
    TestWindow* w = open(1);
    QApplication::setActiveWindow(w);
    EXPECT_FALSE(qobject_cast<LineEditWithButton*>(QApplication::focusWidget()))
        << "the search field waits for a click";
    EXPECT_EQ(peer(w).okButton()->text(), QStringLiteral("Save"));
    EXPECT_FALSE(peer(w).okButton()->isEnabled());
    w->OnEnterKey();
    EXPECT_EQ(w->exports, 0);
    EXPECT_EQ(w->cancelResult(), 1);
    // Help re-enables the buttons; Enter then saves.
    peer(w).okButton()->setEnabled(true);
    w->OnEnterKey();
    EXPECT_EQ(w->exports, 1);
    // In the search field Enter only ends the search.
    w = open(3);
    QApplication::setActiveWindow(w);
    peer(w).settingsWidget()->searchField->setFocus();
    // The result is dropped on purpose; the assertion that follows decides whether the field
    // really got the focus.
    QTest::qWaitFor([&] { return QApplication::focusWidget() == peer(w).settingsWidget()->searchField; }, 500);
    ASSERT_EQ(QApplication::focusWidget(), peer(w).settingsWidget()->searchField);
    w->OnEnterKey();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->cancelResult(), 1);
}

TEST_F(WindowTest, ButtonsMenusAndTitleFollowTheHostKind)
{
    struct Case
    {
        int kind;
        const char* ok;
        bool exitShown;
        QStringList menus;
        int editEntries;
        bool slider;
    };
    // Kinds 1 to 3 are standalone, external editor and plug-in. The plug-in's Edit menu has four
    // entries fewer, separators not counted, and its window has no grid action.
    const Case cases[] = {
        {1, "Save", false, {"&File", "&Edit", "&Help"}, 9, true},
        {2, "Apply", true, {"&Edit", "&Help"}, 9, true},
        {3, "Apply", true, {"&Edit", "&Help"}, 5, false},
    };
    for (const Case& c : cases) {
        FilterWindow* w = open(c.kind);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Quarrow Lumetra 6"));
        EXPECT_EQ(peer(w).okButton()->text(), QLatin1String(c.ok));
        EXPECT_EQ(peer(w).exitButton()->isVisible(), c.exitShown) << c.kind;
        EXPECT_EQ(peer(w).revertButton()->objectName(), peer(w).exitButton()->objectName());
        QStringList menus;
        for (QAction* a : peer(w).menuBar()->actions())
            menus.append(a->text());
        EXPECT_EQ(menus, c.menus) << c.kind;
        int entries = 0;
        for (QAction* a : peer(w).editMenu()->actions())
            entries += a->isSeparator() ? 0 : 1;
        EXPECT_EQ(entries, c.editEntries) << c.kind;
        EXPECT_EQ(peer(w).thumbnailSizeSliderAction()->isVisible(), c.slider) << c.kind;
        EXPECT_EQ(peer(w).gridAction() != nullptr, c.kind != 3);
        EXPECT_EQ(peer(w).zoomFitAction()->isChecked(), c.kind == 3) << "Fit starts checked only for the plug-in";
    }
}
