/*
 * Drives the installer's wizard as a user would, by clicking through real windows over a sandboxed
 * system, and then runs the setup program itself as a separate process. A window is built on
 * options taken from the sandbox, so hosts, remembered folders and the payload are put in place
 * before it. The steps then read the window's state controller, its model and its widgets to see
 * that the three agree. Dialogs, link opening and window raising are replaced by callbacks, so
 * that a run needs no answer from a person. The captions test reuses one sandbox for four windows
 * in turn, and what one block leaves on disk is there for the next.
 */
#include "WizardTestSupport.h"

#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/wizard/InstallerWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shows the window and goes on from the licence, accepted, to the host
// choice; that page's list.
QListWidget* showHostChoice(InstallerWindow& window)
{
    // The caller must have seeded at least one host before building the window: with none found,
    // Next on the licence page leads past the host list. The licence is accepted through the model
    // rather than the box, and the cast is unchecked, so the page under StateChooseHost has to be
    // a ChooseHostView.
    window.show();
    window.model().SetLicenseAccepted(true);
    click(window.nextButton());
    return static_cast<ChooseHostView*>(window.page(StateChooseHost))->list();
}

// Tallies model events by their code, so that a test can tell an event sent once from one
// repeated. The map's index operator starts an unseen code at 0 before adding 1; readers use
// value(), which gives 0 for a code that never came and adds no entry.
class EventCounter : public IInstallModelChangedNotify
{
public:
    void OnModelEvent(int code) override { counts[code] += 1; }
    QMap<int, int> counts;
};

// One row of expected captions. Each caption is given twice: the number looks up the Japanese
// string, while the literal is what the English window must show, so a changed English string is
// noticed rather than compared with itself.
struct Expected
{
    int state;
    int title;
    const char* englishTitle;
    int next;
    const char* englishNext;
    int back;
    const char* englishBack;
};

// The frame's captions, page by page, in the product's words.
const Expected kCaptions[] = {
    {StateLicense, 238, "License Agreement", 202, "Next", 207, "Quit"},
    {StateChooseHost, 210, "Host Selection", 202, "Next", 199, "Back"},
    {StateCustomInstall, 240, "Custom Installation", 202, "Next", 199, "Back"},
    {StateShortcuts, 265, "Choose Shortcuts", 202, "Next", 199, "Back"},
    {StateHostRunning, 231, "Installation", 202, "Next", 199, "Back"},
    {StateInstall, 243, "Installer is Copying Files...", 202, "Next", 199, "Back"},
    {StateComplete, 273, "Install Complete", 274, "Finish", 199, "Back"},
    {StateError, 241, "Error", 207, "Quit", 199, "Back"},
    {StateNotAdmin, 262, "Not an Administrator", 207, "Quit", 207, "Quit"},
};

// Compares the frame with the row for the state the window is in now, so callers need not name the
// page. The ASSERT inside leaves this helper and not the calling test, which goes on with the
// failure recorded.
void expectCaptions(InstallerWindow& window, bool japanese)
{
    const int state = window.stateController().GetState();
    const Expected* e = std::find_if(std::begin(kCaptions), std::end(kCaptions),
                                     [state](const Expected& x) { return x.state == state; });
    // A state without a row gives the end pointer, which must not be dereferenced in the lines
    // below.
    ASSERT_NE(e, std::end(kCaptions)) << state;
    SCOPED_TRACE(e->englishTitle);
    auto text = [japanese](int id, const char* english) {
        return japanese ? SetupStrings::Japanese(id) : QString::fromLatin1(english);
    };
    EXPECT_EQ(window.titleText()->text(), text(e->title, e->englishTitle));
    EXPECT_EQ(window.nextButton()->text(), text(e->next, e->englishNext));
    EXPECT_EQ(window.backButton()->text(), text(e->back, e->englishBack));
    // Back can be pressed on seven of the nine pages. It is disabled while files are copied and on
    // the page for a user who is not an administrator, where both buttons read Quit.
    EXPECT_EQ(window.backButton()->isEnabled(), state != StateInstall && state != StateNotAdmin);
    // Comparing with the Japanese string alone would also pass if that lookup gave English text,
    // so the title must differ from the English one too.
    if (japanese) {
        EXPECT_NE(window.titleText()->text(), QString::fromLatin1(e->englishTitle));
    }
}

// Waits, look by look of the page's poll, until done() holds; the bound
// only catches a page that stopped looking.
bool pollUntil(QTimer* poll, const std::function<bool()>& done)
{
    // The condition is tested before the first wait, so a state already reached returns at once.
    // The 120000 ms bound applies to one look and not to the whole wait: a slow change is
    // tolerated as long as the timer keeps firing.
    QSignalSpy looks(poll, &QTimer::timeout);
    while (!done()) {
        if (!looks.wait(120000))
            return false;
    }
    return true;
}

// Waits for `count` more looks of the page's poll.
bool waitForLooks(QTimer* poll, int count)
{
    // The spy starts empty, so looks made before the call do not count. One wait may see more than
    // one look, hence the comparison with the count instead of a fixed number of waits.
    QSignalSpy looks(poll, &QTimer::timeout);
    while (looks.count() < count) {
        if (!looks.wait(120000))
            return false;
    }
    return true;
}

// The parameter is true for Japanese and false for English.
class CaptionsTest : public ::testing::TestWithParam<bool>
{ };

// Four windows are needed to reach the nine pages: a full run that succeeds, a run stopped by an
// unwritable folder, a run with an incomplete payload, and a start without administrator rights.
// The set of seen states carries over from block to block and is counted at the end.
TEST_P(CaptionsTest, EveryPageShowsItsTitleAndButtonsInTheInterfaceLanguage)
{
    setupTestsApp();
    LanguageGuard guard;
    const bool japanese = GetParam();
    // Chosen before the first window is built, since the pages take their texts from the selected
    // language.
    SetupStrings::SelectLanguage(japanese ? QStringLiteral("ja-jp") : QStringLiteral("en-us"));
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    RunningProgram program(s);
    QSet<int> seen;
    {
        // Declared before the window and therefore destroyed after it, so the waiter outlives the
        // controller and model it listens to.
        WizardWaiter waiter;
        InstallerWindow window(optionsFor(s));
        waiter.listenTo(window.stateController(), window.model());
        QStringList opened;
        window.openUrl = [&](const QString& url) { opened.append(url); };
        window.show();
        // The window's own title stays apart from the page title: it is the product name followed
        // by string 231, which is also the page title of StateHostRunning.
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarrow Lumetra 6 ") +
                                            (japanese ? SetupStrings::Japanese(231) : QStringLiteral("Installation")));
        EXPECT_FALSE(window.windowIcon().isNull());
        auto check = [&] {
            expectCaptions(window, japanese);
            seen.insert(window.stateController().GetState());
        };
        check(); // licence
        click(static_cast<LicenseView*>(window.page(StateLicense))->agreeBox());
        click(window.nextButton());
        check(); // hosts
        window.enableCustomInstall();
        EXPECT_EQ(window.customButton()->text(),
                  japanese ? SetupStrings::Japanese(220) : QStringLiteral("Custom Install..."));
        click(window.customButton());
        check(); // custom
        auto* custom = static_cast<CustomInstallView*>(window.page(StateCustomInstall));
        click(custom->box64());
        custom->folder64()->setText(s.dir.path() + QStringLiteral("/custom"));
        // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by hand
        // to make the page take the new folder as if it had been typed.
        emit custom->folder64()->textEdited(custom->folder64()->text());
        click(window.nextButton());
        check(); // shortcuts
        // Started before Next is clicked on the shortcuts page: the running program is what makes
        // the wizard stop at StateHostRunning instead of going on to copy files.
        program.start();
        click(window.nextButton());
        ASSERT_EQ(window.stateController().GetState(), StateHostRunning);
        check();
        EXPECT_FALSE(window.nextButton()->isEnabled());
        program.stop();
        auto* running = static_cast<HostIsRunningView*>(window.page(StateHostRunning));
        // The page finds out through its own timer that the program has gone, so the change has to
        // be waited for. Next is enabled again with that change.
        ASSERT_TRUE(waiter.waitFor([&] { return !running->showingRunningText(); }));
        EXPECT_TRUE(window.nextButton()->isEnabled());
        int raised = 0;
        // The copying page passes without a click, so its captions are checked from inside the
        // run, at the first raise. If that raise came in another state, StateInstall would be
        // missing from the set and the count at the end would be 8 instead of 9.
        window.progressView()->raiseWindow = [&] {
            ++raised;
            if (raised == 1)
                check(); // the progress page, during the run
        };
        // No question is expected in this run. Should one come, it is recorded as a failure with
        // its text, and answering true lets the run go on to its end.
        window.progressView()->askContinue = [](const QString& failure) {
            ADD_FAILURE() << qPrintable(failure);
            return true;
        };
        click(window.nextButton());
        EXPECT_TRUE(waiter.waitFor([&] { return window.stateController().GetState() == StateComplete; }));
        EXPECT_GE(raised, 1) << "a status change brings the window forward";
        check(); // complete
        // Finish with the help box on opens the help page in the language's own words.
        EXPECT_EQ(window.page(StateComplete)->findChild<QCheckBox*>(QStringLiteral("onlineHelp"))->text(),
                  japanese ? SetupStrings::Japanese(276) : QStringLiteral("Show Online Help"));
        // Reaching the last page must not open the help by itself; the address appears in the list
        // after Finish is clicked.
        EXPECT_TRUE(opened.isEmpty());
        click(window.nextButton());
        EXPECT_TRUE(window.ended());
        EXPECT_EQ(opened, QStringList(japanese ? QStringLiteral("https://help.quarrow.example/ja/lumetra6/")
                                               : QStringLiteral("https://help.quarrow.example/lumetra6/")));
    }
    {
        // A factory folder that cannot be written: the run asks whether to
        // go on; No stops it, still installs the uninstaller and names it in
        // the uninstall entry, and ends on the error page.
        const QString grain = s.factoryFolder() + QStringLiteral("/Grain");
        // A plain file in the folder's place makes creating files beneath it fail even for root,
        // whom permission bits would not stop.
        QDir(grain).removeRecursively();
        WriteText(grain, "a file where the folder should be");
        program.recordAsInstalled();
        WizardWaiter waiter;
        InstallerWindow window(optionsFor(s));
        waiter.listenTo(window.stateController(), window.model());
        window.show();
        QStringList failures;
        // Returning false is the answer No. Exactly one entry is expected further down, because
        // the first No has to end the questions.
        window.progressView()->askContinue = [&](const QString& text) {
            failures.append(text);
            return false;
        };
        window.progressView()->tellFailure = [](const QString& text) { ADD_FAILURE() << qPrintable(text); };
        window.progressView()->raiseWindow = [] {};
        // The three clicks leave the licence, the host list and the shortcuts page. The program is
        // stopped by now, so the last one starts the run directly.
        window.model().SetLicenseAccepted(true);
        click(window.nextButton());
        click(window.nextButton());
        click(window.nextButton());
        // The result is not looked at here because the ASSERT on the state below reports a timeout
        // as well.
        waiter.waitFor([&] { return window.stateController().GetState() == StateError; });
        ASSERT_EQ(window.stateController().GetState(), StateError);
        expectCaptions(window, japanese);
        seen.insert(StateError);
        ASSERT_EQ(failures.size(), 1) << qPrintable(failures.join(QStringLiteral("\n---\n")));
        const QString failure = failures.first();
        // 234 with the item, the reason, then 259.
        QString head = japanese ? SetupStrings::Japanese(234) : QStringLiteral("File  operation error with file: %s");
        // Fills the placeholder as the installer does: in English the first line becomes "File
        // operation error with file: Grain/Coarse.f1s", with the two spaces after "File" kept. The
        // line break added in the comparison shows that nothing follows the name on that line.
        head.replace(QStringLiteral("%s"), QStringLiteral("Grain/Coarse.f1s"));
        EXPECT_TRUE(failure.startsWith(head + QLatin1Char('\n'))) << qPrintable(failure);
        EXPECT_TRUE(failure.contains(grain)) << qPrintable(failure);
        EXPECT_TRUE(
            failure.endsWith(QLatin1Char('\n') + (japanese ? SetupStrings::Japanese(259)
                                                           : QStringLiteral("Do you want to continue installation?"))))
            << qPrintable(failure);
        const QString uninstaller = s.programFolder() + QStringLiteral("/lumetra-uninstall");
        EXPECT_TRUE(QFileInfo(uninstaller).isExecutable());
        const QByteArray entry = ReadAll(s.root() + QStringLiteral("/etc/Quarrow/uninstall/Quarrow Lumetra 6.ini"));
        EXPECT_TRUE(entry.contains("UninstallString=\"" + uninstaller.toUtf8() + "\"")) << entry.constData();
        EXPECT_TRUE(entry.contains("DisplayIcon=\"" + s.programFolder().toUtf8() + "/Quarrow Lumetra 6\""))
            << entry.constData();
        // The sandbox is shared with the blocks below, which should not meet this obstacle again.
        QFile::remove(grain);
    }
    {
        // A payload without the plug-ins' archive: told once, with nothing
        // to go on with, before anything is written; the error page.
        const QString broken = s.dir.path() + QStringLiteral("/payload-without-plug-ins");
        QDir().mkpath(broken);
        // Copies the top-level files one by one and leaves out the one archive, so that its
        // absence is the sole difference from the complete payload at that level.
        for (const QString& name : QDir(FixturePayload()).entryList(QDir::Files)) {
            if (name != QLatin1String("plugins.zip"))
                QFile::copy(FixturePayload() + QLatin1Char('/') + name, broken + QLatin1Char('/') + name);
        }
        program.recordAsInstalled();
        // Taken after the sandbox is prepared and before the window exists. The comparison at the
        // end of the block then covers whatever the window and the run might have written under
        // the root.
        const auto before = Snapshot(s.root());
        WizardWaiter waiter;
        InstallerWindow window(optionsFor(s, broken));
        waiter.listenTo(window.stateController(), window.model());
        window.show();
        QStringList told;
        // This failure must arrive through tellFailure, which has no answer to give. A question
        // here would mean that the installer offered to go on without the archive.
        window.progressView()->askContinue = [](const QString& text) {
            ADD_FAILURE() << qPrintable(text);
            return true;
        };
        window.progressView()->tellFailure = [&](const QString& text) { told.append(text); };
        window.progressView()->raiseWindow = [] {};
        window.model().SetLicenseAccepted(true);
        click(window.nextButton());
        click(window.nextButton());
        click(window.nextButton());
        waiter.waitFor([&] { return window.stateController().GetState() == StateError; });
        ASSERT_EQ(window.stateController().GetState(), StateError);
        ASSERT_EQ(told.size(), 1);
        QString head = japanese ? SetupStrings::Japanese(234) : QStringLiteral("File  operation error with file: %s");
        head.replace(QStringLiteral("%s"), QStringLiteral("plugins.zip"));
        EXPECT_TRUE(told.first().startsWith(head + QLatin1Char('\n'))) << qPrintable(told.first());
        // The archive's reason in the interface language too.
        EXPECT_TRUE(told.first().contains(
            (japanese ? SetupStrings::Japanese(540) : SetupStrings::English(540))
                .arg(broken + QStringLiteral("/plugins.zip"), QStringLiteral("No such file or directory"))))
            << qPrintable(told.first());
        // The message also names the payload folder itself, through string 513, beside the path of
        // the archive given in string 540. The system's own reason stays in English in both
        // languages.
        EXPECT_TRUE(
            told.first().contains((japanese ? SetupStrings::Japanese(513) : SetupStrings::English(513)).arg(broken)))
            << qPrintable(told.first());
        EXPECT_FALSE(told.first().contains(japanese ? SetupStrings::Japanese(259)
                                                    : QStringLiteral("Do you want to continue installation?")));
        EXPECT_EQ(Snapshot(s.root()), before);
    }
    {
        // With false as the second argument the window opens on the not-administrator page, with
        // no click needed.
        InstallerWindow window(optionsFor(s), false);
        window.show();
        ASSERT_EQ(window.stateController().GetState(), StateNotAdmin);
        expectCaptions(window, japanese);
        seen.insert(StateNotAdmin);
    }
    // A set counts a state once however often it was checked, so 9 here means that each row of the
    // table was met. A new row needs a step above that reaches its page.
    EXPECT_EQ(seen.size(), int(std::size(kCaptions)));
}

// The generator makes the test names end in English or Japanese instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Languages, CaptionsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Japanese") : std::string("English");
                         });

// Guards against a click being handled twice, once by the list and once by the page, which would
// leave the box as it was. Each spot is clicked twice, and the selected hosts must go from 2 to 1
// and back to 2 along with the box.
TEST(WizardPagesTest, AClickOnAHostsNameTogglesItsBoxOnceAsTheBoxDoes)
{
    setupTestsApp();
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    QDir().mkpath(s.root() + QStringLiteral("/opt/editor2/Plug-ins"));
    s.seedHost(QStringLiteral("70.0"), s.root() + QStringLiteral("/opt/editor2/Plug-ins"));
    InstallerWindow window(optionsFor(s));
    QListWidget* list = showHostChoice(window);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(window.model().GetSelectedHosts().size(), 2);
    QListWidgetItem* first = list->item(0);
    // The rectangle is in the viewport's coordinates, which is why the clicks go to the viewport
    // and not to the list. An offset of 10 pixels from the left falls on the box and one of 60 on
    // the name.
    const QRect row = list->visualItemRect(first);
    struct Case
    {
        const char* where;
        QPoint at;
    };
    const Case cases[] = {{"name", QPoint(row.left() + 60, row.center().y())},
                          {"box", QPoint(row.left() + 10, row.center().y())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(first->checkState(), Qt::Unchecked);
        EXPECT_EQ(window.model().GetSelectedHosts().size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(first->checkState(), Qt::Checked);
        EXPECT_EQ(window.model().GetSelectedHosts().size(), 2);
    }
    // The space key acts on the current item, so the second row is made current first. Both hosts
    // are selected at this point, and one is left afterwards.
    list->setCurrentItem(list->item(1));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window.model().GetSelectedHosts().size(), 1);
}

// A 32-bit host stays visible with the reason as its tooltip, but neither a click nor a reset of
// the checks may select it.
TEST(WizardPagesTest, A32BitHostIsListedDisabledWithoutA32BitBuild)
{
    setupTestsApp();
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    const QString folder32 = s.root() + QStringLiteral("/opt/editor32/Plug-ins");
    QDir().mkpath(folder32);
    // The third argument makes this a 32-bit host. Its version equals that of the 64-bit one, so
    // the two differ in bitness and folder.
    s.seedHost(QStringLiteral("60.0"), folder32, 1);
    InstallerWindow window(optionsFor(s));
    QListWidget* list = showHostChoice(window);
    ASSERT_EQ(list->count(), 2);
    QListWidgetItem* item32 = list->item(1); // the 64-bit ones come first
    EXPECT_FALSE(item32->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(item32->checkState(), Qt::Unchecked);
    EXPECT_EQ(item32->toolTip(), SetupStrings::English(IdsNo32BitBuildReason));
    ASSERT_EQ(window.model().GetSelectedHosts().size(), 1);
    EXPECT_TRUE(window.model().GetSelectedHosts().first()->Is64Bit());
    const QRect row = list->visualItemRect(item32);
    // The same offset toggles an enabled row by its name; on this disabled row it must change
    // nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
    EXPECT_EQ(item32->checkState(), Qt::Unchecked);
    window.enableCustomInstall(); // the reset leaves it out too
    window.model().customInstallEnabled = false;
    window.model().BroadcastModelEvent(ResetHostChecks);
    EXPECT_EQ(item32->checkState(), Qt::Unchecked);
    EXPECT_EQ(window.model().GetSelectedHosts().size(), 1);
}

// Covers both halves of the custom page: the 32-bit half stays empty and disabled with its reason
// shown, while the 64-bit half works with a remembered, a browsed and an unticked folder.
TEST(WizardPagesTest, CustomPageOffersNo32BitFolderWithoutA32BitBuild)
{
    setupTestsApp();
    SetupSandbox s;
    RegistryStore registry(s.env());
    // Remembered from an earlier run; the 32-bit one must not come back.
    registry.write(RegistryRoot::User, SetupContext::installerKey(), QStringLiteral("Plugins64"),
                   s.dir.path() + QStringLiteral("/last64"));
    registry.write(RegistryRoot::User, SetupContext::installerKey(), QStringLiteral("Plugins32"),
                   s.dir.path() + QStringLiteral("/last32"));
    InstallerWindow window(optionsFor(s));
    window.show();
    window.model().SetLicenseAccepted(true);
    // No host found: Alt+C on the licence page leads to the custom page.
    window.enableCustomInstall();
    click(window.nextButton());
    ASSERT_EQ(window.stateController().GetState(), StateCustomInstall);
    auto* custom = static_cast<CustomInstallView*>(window.page(StateCustomInstall));
    EXPECT_EQ(custom->box32()->text(), QStringLiteral("Install 32-bit Plug-In to:"));
    EXPECT_EQ(custom->box64()->text(), QStringLiteral("Install 64-bit Plug-In to:"));
    EXPECT_FALSE(custom->box32()->isEnabled());
    EXPECT_FALSE(custom->box32()->isChecked());
    EXPECT_FALSE(custom->folder32()->isEnabled());
    EXPECT_TRUE(custom->folder32()->text().isEmpty());
    ASSERT_NE(custom->reason32(), nullptr);
    EXPECT_TRUE(custom->reason32()->isVisible());
    EXPECT_EQ(custom->reason32()->text(), SetupStrings::English(IdsNo32BitBuildReason));
    // The 64-bit folder of the last run is back, ticked and selected.
    EXPECT_TRUE(custom->box64()->isChecked());
    EXPECT_EQ(custom->folder64()->text(), s.dir.path() + QStringLiteral("/last64"));
    // No host was detected, so the one selected host comes from the remembered 64-bit folder.
    ASSERT_EQ(window.model().GetSelectedHosts().size(), 1);
    EXPECT_TRUE(window.model().GetSelectedHosts().first()->Is64Bit());
    EXPECT_TRUE(window.nextButton()->isEnabled());
    // Browse puts the chosen folder in; unticking deselects and disables.
    const QString chosen = s.dir.path() + QStringLiteral("/chosen");
    QString title;
    // Stands in for the folder dialog: it keeps the title it was given, ignores the second
    // argument and returns the prepared path.
    custom->chooseFolder = [&](const QString& t, const QString&) {
        title = t;
        return chosen;
    };
    click(custom->findChild<QPushButton*>(QStringLiteral("browse64")));
    EXPECT_EQ(title, QStringLiteral("Choose Plug-in Path"));
    // Unlike setText in a test, a browsed folder needs no textEdited signal sent by hand; the page
    // itself passes it to the model.
    EXPECT_EQ(window.model().GetSelectedHosts().first()->GetPath(PluginFolder), chosen);
    // Unticking takes away the last selected host, and with nothing to install to, Next is
    // disabled too.
    click(custom->box64());
    EXPECT_TRUE(window.model().GetSelectedHosts().isEmpty());
    EXPECT_FALSE(custom->folder64()->isEnabled());
    EXPECT_FALSE(window.nextButton()->isEnabled());
}

// Follows the page through running, stopped and running again. The text has to follow both
// changes, while the event for stopping is sent at the change and not at later looks that find the
// same answer.
TEST(WizardPagesTest, HostRunningPageSaysStoppedOnceOnTheChangeAndRunningAgain)
{
    setupTestsApp();
    SetupSandbox s;
    RunningProgram program(s);
    program.start();
    InstallerWindow window(optionsFor(s));
    EventCounter events;
    // Added before the page is shown, so that an event sent on showing it would be counted too.
    window.model().AddObserver(&events);
    window.show();
    window.model().SetLicenseAccepted(true);
    click(window.nextButton()); // no host found: the shortcuts page
    ASSERT_EQ(window.stateController().GetState(), StateShortcuts);
    click(window.nextButton());
    ASSERT_EQ(window.stateController().GetState(), StateHostRunning);
    auto* page = static_cast<HostIsRunningView*>(window.page(StateHostRunning));
    EXPECT_EQ(HostIsRunningView::PollMilliseconds, 750);
    EXPECT_TRUE(page->text()->text().contains(QStringLiteral("Lumetra 6 is running.")));
    EXPECT_TRUE(page->text()->text().contains(QStringLiteral("Shut down Lumetra 6")));
    EXPECT_FALSE(window.nextButton()->isEnabled());
    // It looks again every 750 ms while shown.
    auto* poll = page->findChild<QTimer*>();
    // The timer is found as a child object of the page, so it must have the page or one of its
    // children as parent; otherwise the search gives null.
    ASSERT_NE(poll, nullptr);
    EXPECT_TRUE(poll->isActive());
    EXPECT_EQ(poll->interval(), 750);
    ASSERT_TRUE(waitForLooks(poll, 2)); // two looks while it runs: nothing told
    EXPECT_EQ(events.counts.value(HostsStoppedRunning), 0);

    program.stop();
    ASSERT_TRUE(pollUntil(poll, [&] { return !page->showingRunningText(); }));
    EXPECT_TRUE(page->text()->text().contains(QStringLiteral("Lumetra 6 Installer is ready to proceed.")));
    EXPECT_TRUE(page->text()->text().contains(QStringLiteral("Press Next to Continue")));
    EXPECT_TRUE(window.nextButton()->isEnabled());
    // Two further looks find the program still stopped. If the page sent the event on each look,
    // the count would now be above 1.
    ASSERT_TRUE(waitForLooks(poll, 2));
    EXPECT_EQ(events.counts.value(HostsStoppedRunning), 1) << "told once, on the change";

    // Started while the page is still open: the poll must go on after the program has stopped, or
    // this change would not be noticed.
    program.start();
    ASSERT_TRUE(pollUntil(poll, [&] { return page->showingRunningText(); }));
    EXPECT_TRUE(page->text()->text().contains(QStringLiteral("Lumetra 6 is running.")));
    program.stop();
}

// The pages exist as soon as the window is built, so their links are tested without showing it or
// reaching StateError and StateNotAdmin.
TEST(WizardPagesTest, SupportLinkOpensAsTheDesktopUserAndTheJapaneseTextHasNone)
{
    setupTestsApp();
    LanguageGuard guard;
    SetupSandbox s;
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese);
        SetupStrings::SelectLanguage(japanese ? QStringLiteral("ja") : QStringLiteral("en"));
        InstallerWindow window(optionsFor(s));
        auto* error = static_cast<ErrorView*>(window.page(StateError));
        auto* notAdmin = static_cast<NotAdminView*>(window.page(StateNotAdmin));
        EXPECT_EQ(error->link()->text(), LoadResString(IdsErrorSupportText));
        EXPECT_EQ(notAdmin->link()->text(), LoadResString(IdsNotAdminSupportText));
        EXPECT_EQ(error->link()->text().contains(QStringLiteral("<a ")), !japanese);
        // With this property off, QLabel sends linkActivated instead of opening the address
        // itself, which leaves the opening to the page's openUrl callback.
        EXPECT_FALSE(error->link()->openExternalLinks()) << "never opened with the installer's rights";
        QStringList opened;
        error->openUrl = [&](const QString& url) { opened.append(url); };
        notAdmin->openUrl = [&](const QString& url) { opened.append(url); };
        // Sent by hand in both languages, although the Japanese text has no link to click; this
        // tests the way from the signal to the callback. Both pages append to one list, so two
        // entries are expected.
        emit error->link()->linkActivated(QStringLiteral("https://quarrow.example/support/"));
        emit notAdmin->link()->linkActivated(QStringLiteral("https://quarrow.example/support/"));
        EXPECT_EQ(opened, QStringList({QStringLiteral("https://quarrow.example/support/"),
                                       QStringLiteral("https://quarrow.example/support/")}));
    }
}

// Places controls in an area of 462 by 378. Anchors on opposite sides stretch the control between
// its margins; a single anchor keeps its size.
TEST(WizardPagesTest, AnchoredLayoutsStretchKeepTheirSideAndCentre)
{
    struct Case
    {
        const char* what;
        AnchoredLayout layout;
        QSize control;
        QRect expected;
    };
    // Anchored right without left, so the control keeps its width of 80 and the left edge becomes
    // 462 - 20 - 80 = 362.
    AnchoredLayout right;
    right.rightMargin = 20;
    right.topMargin = 47;
    right.anchorRight = right.anchorTop = true;
    // Centring gives a left edge of (462 - 200) / 2 = 131; the top margin is left unset and comes
    // out as 0.
    AnchoredLayout centred;
    centred.anchorTop = true;
    centred.centreHorizontal = true;
    // Stretched both ways, the control's own 10 by 10 is ignored: the width is 462 - 7 - 7 = 448
    // and the height 378 - 7 - 55 = 316.
    AnchoredLayout all;
    all.leftMargin = all.rightMargin = all.topMargin = 7;
    all.bottomMargin = 55;
    all.anchorLeft = all.anchorRight = all.anchorTop = all.anchorBottom = true;
    const Case cases[] = {
        {"left and right", AnchoredLayout::TopLeftRight(17, 7, 7), QSize(80, 24), QRect(7, 17, 448, 24)},
        {"right only", right, QSize(80, 24), QRect(362, 47, 80, 24)},
        {"centred", centred, QSize(200, 200), QRect(131, 0, 200, 200)},
        {"all sides", all, QSize(10, 10), QRect(7, 7, 448, 316)},
        // Narrower than its margins: no width, the left edge clamped.
        {"too narrow", AnchoredLayout::TopLeftRight(0, 300, 300), QSize(10, 10), QRect(300, 0, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the narrow case 462 - 300 - 300 is -138, which must come out as a width of 0 and not
        // as a negative one.
        EXPECT_EQ(ApplyAnchoredLayout(c.layout, c.control, 462, 378), c.expected);
    }
}

} // namespace

namespace {

// Runs the real program, since the language is chosen from the environment of a new process. The
// message about the skipped 32-bit folder serves as the sample text.
TEST(SetupProgramTest, TheProgramSpeaksTheLanguageOfItsEnvironment)
{
    struct Case
    {
        const char* lang;
        const char* language;
        bool japanese;
    };
    // The first two cases leave LANGUAGE empty, so LANG decides. In the last two the variables
    // disagree and LANGUAGE wins, once in each direction.
    const Case cases[] = {{"C.UTF-8", "", false},
                          {"ja_JP.UTF-8", "", true},
                          {"en_US.UTF-8", "ja", true},
                          {"ja_JP.UTF-8", "en_GB", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " LANGUAGE=" + c.language);
        SetupSandbox s;
        const QString folder32 = s.dir.path() + QStringLiteral("/plug-ins 32");
        QDir().mkpath(folder32);
        QProcess setup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), s.home());
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
        // Both variables outrank LANG in the usual locale lookup, so a value inherited from the
        // machine running the tests could override the case.
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        setup.setProcessEnvironment(environment);
        setup.start(QStringLiteral(LUMETRA_SETUP_PROGRAM),
                    {QStringLiteral("--root"), s.root(), QStringLiteral("--payload"), FixturePayload(),
                     QStringLiteral("--plugin-folder32"), folder32, QStringLiteral("--no-detected-hosts"),
                     QStringLiteral("install")});
        // Also false when the program could not be started, so the output and exit code below
        // belong to a run that ended.
        ASSERT_TRUE(setup.waitForFinished(60000));
        const QString errors = QString::fromUtf8(setup.readAllStandardError());
        const QString expected = (c.japanese ? SetupStrings::Japanese(IdsNo32BitBuildSkipped)
                                             : SetupStrings::English(IdsNo32BitBuildSkipped))
                                     .arg(folder32);
        EXPECT_TRUE(errors.contains(expected)) << qPrintable(errors);
        // Detection is switched off and the one folder given is 32-bit, so nothing is left to
        // install to and the program reports failure.
        EXPECT_EQ(setup.exitCode(), 1);
        EXPECT_TRUE(QDir(folder32).isEmpty());
    }
}

} // namespace

namespace {

// Here a 64-bit host stands beside the 32-bit one, so leaving the latter out is a notice and not a
// failure: the exit code is 0 and the plug-in arrives in the 64-bit folder.
TEST(SetupProgramTest, TheCommandLineLeavesADetected32BitHostOutWithTheReason)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    const QString folder32 = s.root() + QStringLiteral("/opt/editor32/Plug-ins");
    QDir().mkpath(folder32);
    s.seedHost(QStringLiteral("60.0"), folder32, 1);
    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), s.home());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    setup.setProcessEnvironment(environment);
    setup.start(QStringLiteral(LUMETRA_SETUP_PROGRAM), {QStringLiteral("--root"), s.root(), QStringLiteral("--payload"),
                                                        FixturePayload(), QStringLiteral("install")});
    ASSERT_TRUE(setup.waitForFinished(60000));
    const QString errors = QString::fromUtf8(setup.readAllStandardError());
    EXPECT_EQ(setup.exitCode(), 0) << qPrintable(errors);
    // Compares the whole error output, so one further line, such as a warning from a library,
    // makes this fail. The line consists of the program's name, the folder and the reason.
    EXPECT_EQ(errors, QStringLiteral("lumetra-setup: ") + folder32 + QStringLiteral(": ") +
                          SetupStrings::English(IdsNo32BitBuildReason) + QLatin1Char('\n'));
    EXPECT_TRUE(QDir(folder32).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(s.hostPlugins() + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")));
}

} // namespace
