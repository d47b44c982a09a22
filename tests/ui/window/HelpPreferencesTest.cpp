/*
 * Drives a live window through Help, About, the preferences, section scrolling, feedback, styles,
 * usage consent and the import of older looks, and checks what a user would meet. Nearly all tests
 * build their window with openWindow, which resets the library, the usage counts and, unless told
 * otherwise, the settings. A modal dialog blocks the call that shows it, so a test arms
 * answerModal first, makes the call, then reads what the answer captured. Private window state is
 * reached through peer(). The search path, URL handlers, style sheet and look files outlive a
 * window, so whoever changes them puts them back.
 */
#include "WindowFixture.h"

#include "app/shell/AboutBox.h"
#include "app/shell/Analytics.h"
#include "library/presets/SettingsManager.h"
#include "params/FourCharCode.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/presets/SettingsWidget.h"
#include "ui/product/PreferencesDialog.h"
#include "ui/window/BetaFeedbackDialog.h"
#include "ui/window/ControlLayoutWidget.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <functional>

namespace {

// Answers the next modal dialog as soon as it runs its own event loop;
// deleting the returned poll withdraws the answer.
QPointer<QTimer> answerModal(const std::function<void(QWidget*)>& answer)
{
    // The timer keeps firing inside a dialog's nested event loop, which is how the answer runs
    // while the test itself is still blocked in the call that opened the dialog.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before the answer runs, because the answer may spin the event loop itself and
        // would otherwise be called again for the same dialog. The timer is inside its own signal
        // here, so it can only be deleted later; the caller's QPointer then turns null, and
        // deleting that does nothing.
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
    return poll;
}

// Stands in for the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(FilterWindow* w)
        : window(w)
    {
    }
    QList<QUrl> opened;
    // Both flags are sampled inside open(), so they keep the window's state during Help, which has
    // already been undone when Help returns.
    bool busyWhileOpening = false;
    bool buttonsDisabledWhileOpening = false;

public slots:
    // The desktop services find this slot by its name, so the string given to setUrlHandler must
    // match it.
    void open(const QUrl& url)
    {
        opened.append(url);
        busyWhileOpening = peer(window).openingHelp();
        // True only if both buttons are disabled at that moment; one still enabled makes it false.
        buttonsDisabledWhileOpening = !peer(window).okButton()->isEnabled() && !peer(window).exitButton()->isEnabled();
    }

private:
    // Not owned; the window has to outlive the catcher's last call.
    FilterWindow* window;
};

// The search path for the test's duration: the desktop's opener found in
// folder, or none at all when folder holds none.
class ScopedSearchPath
{
public:
    explicit ScopedSearchPath(const QString& folder)
        : m_saved(qgetenv("PATH"))
    {
        // The folder comes first, so its xdg-open wins over an installed one, while the system
        // folders stay available to the script.
        qputenv("PATH", (folder + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
        // The folder is examined once, here: a fake opener has to be written before this object is
        // made. Without one the path shrinks to the folder alone, which hides an xdg-open
        // installed in /usr/bin.
        if (!QFileInfo::exists(folder + QStringLiteral("/xdg-open")))
            qputenv("PATH", folder.toLocal8Bit());
    }
    ~ScopedSearchPath() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

// A stand-in for the desktop's opener (xdg-open) that writes the address it
// was given beside itself and ends with the given status.
QString fakeOpener(const QTemporaryDir& dir, int status)
{
    // The name has to be exactly this, since the opener is looked up by name along the search
    // path.
    const QString path = dir.filePath(QStringLiteral("xdg-open"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // The status fills both %1 markers. With 3 the script writes the address file, prints a
    // complaint to the error stream and exits with 3; with 0 the bracket test succeeds, the echo
    // is skipped and it exits with 0. $0 is the script's own path, so the address lands in
    // xdg-open.address next to it.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '%s' \"$1\" > \"$0.address\"\n"
                                "[ %1 -eq 0 ] || echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                "exit %1\n")
                     .arg(status)
                     .toUtf8());
    // Closed before anyone runs it: the text must be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    // Without the execute permission the search along the path would pass the file over.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The two answers get different names, so the look left by the cancelled round cannot pass for the
// one imported in the accepted round.
QString lookName(bool accepted)
{
    return accepted ? QStringLiteral("Kept") : QStringLiteral("Dropped");
}

// A preferences dialog that, while it runs, imports one look of the
// previous version into the user folder (as the Import button does), then
// closes with the given answer.
class ImportingPreferences : public PreferencesDialog
{
public:
    ImportingPreferences(QWidget* parent, bool acceptIt)
        : PreferencesDialog(parent)
    {
        // Deferred to the event loop: the creator can connect to the signals first, and accept()
        // or reject() then ends a dialog that is already running.
        QTimer::singleShot(0, this, [this, acceptIt] {
            const QString root = SettingsManager::instance()->UserSettingsRoot();
            QDir().mkpath(root);
            QFile look(root + QStringLiteral("/Old Looks - Upgraded__%1.f1s").arg(lookName(acceptIt)));
            look.open(QIODevice::WriteOnly);
            // The first arg() fills %1 with the mode, the second fills %2, by then the lowest
            // marker left, with the look's name. The category has to stay the same as the one
            // importedLookListed searches for.
            look.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<setting set=\"Lumetra 6\" filter=\"Lumetra\" vxxml_version=\"1\">\n"
                                      "    <languages>\n"
                                      "        <lang locale=\"en_us\" name=\"%2\" category=\"Old Looks - "
                                      "Upgraded\" desc=\"\"/>\n"
                                      "    </languages>\n"
                                      "    <parameters>\n"
                                      "        <param keyid=\"1181306191\">%1</param>\n"
                                      "    </parameters>\n"
                                      "</setting>\n")
                           .arg(kModeColorFilm)
                           .arg(lookName(acceptIt))
                           .toUtf8());
            // Closed before the signal, so that a scan started by it finds the complete file.
            look.close();
            emit newUserSettingsAdded();
            // Stored while the dialog runs; the window reads it either way.
            QSettings().setValue(QStringLiteral("FilterDialog/TooltipsEnabled"), false);
            QSettings().setValue(QStringLiteral("FilterDialog/hoverWholePreviewEnabled"), false);
            // The folder change is announced only on the accepted path, which is why the test
            // expects one change there and none after a cancel.
            if (acceptIt) {
                emit UserFolderPathChanged();
                accept();
            } else {
                reject();
            }
        });
    }
};

// Replaces the steps that follow the dialog with counters, so a test can tell which of them
// ShowPreferences took and how often.
class PreferencesWindow : public TestWindow
{
public:
    PreferencesDialog* createPreferencesDialog() override
    {
        // Both switches are read when the dialog is made, so a test has to set them before it
        // calls ShowPreferences.
        return fakeDialog ? new ImportingPreferences(this, acceptDialog) : TestWindow::createPreferencesDialog();
    }
    void applyPreferences() override { ++applied; }
    void scanForImportedPartialPresets() override
    {
        ++partialScans;
        // Looks into the library at the moment of the call. True therefore shows that the library
        // scan came before this one, which a check after ShowPreferences could not tell.
        lookListedAtPartialScan = importedLookListed(acceptDialog);
    }
    void UserFolderPathChanged() override { ++folderChanges; }
    static bool importedLookListed(bool accepted)
    {
        // An empty key means the look is not in the library.
        return !SettingsManager::instance()
                    ->FindSettingKey(QStringLiteral("Old Looks - Upgraded"), lookName(accepted), true)
                    .isEmpty();
    }

    bool fakeDialog = true;
    bool acceptDialog = false;
    int applied = 0;
    int partialScans = 0;
    bool lookListedAtPartialScan = false;
    int folderChanges = 0;
};

class HelpPreferencesTest : public WindowTest
{
protected:
    // A window of this test's own kind, with the usage-report consent as
    // given (absent: never asked) before the window is built.
    template <class W>
    W* openWindow(int kind, const QVariant& consent = false, bool keepSettings = false)
    {
        // The old window goes first, so nothing it may store while closing survives the clearing
        // below.
        closeWindow();
        if (!keepSettings)
            QSettings().clear();
        // The default of false is a valid value and is stored, which keeps the consent question
        // away. Only an explicit QVariant() leaves the key absent, as for a user who was never
        // asked.
        if (consent.isValid())
            QSettings().setValue(QStringLiteral("FilterDialog/AnalyticsEnabled"), consent);
        clearLibrary();
        // Counting starts afresh, so a test can expect exactly 1 for an action it performs once.
        uiUsageCounts().clear();
        // The host kind and the photograph are in place before the window is constructed, so it
        // starts up with both already there.
        WindowTestApplication::instance()->host.kind = kind;
        WindowTestApplication::instance()->importer().ImportFileList({"/photos/a.jpg"}, nullptr);
        auto made = std::make_shared<W>();
        // The application shares ownership, so the plain pointer returned below stays usable after
        // this function ends, until the window is closed.
        WindowTestApplication::instance()->window = made;
        made->prepareToShow();
        made->show();
        QCoreApplication::processEvents();
        window = made.get();
        return made.get();
    }
    void TearDown() override
    {
        // Removes the looks of both answers, since the files lie in the user folder and would be
        // listed in later tests. Removing a file that does not exist merely returns false.
        for (const bool accepted : {false, true})
            QFile::remove(SettingsManager::instance()->UserSettingsRoot() +
                          QStringLiteral("/Old Looks - Upgraded__%1.f1s").arg(lookName(accepted)));
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(HelpPreferencesTest, HelpOpensTheAddressWhileOkAndExitWait)
{
    TestWindow* w = openWindow<TestWindow>(2);
    // A desktop without xdg-open: the desktop services open the address.
    QTemporaryDir noOpener;
    // The folder is empty, so the search path consists of it alone and no opener can be found.
    ScopedSearchPath path(noOpener.path());
    UrlCatcher browser(w);
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    w->Help();
    // The catcher is a local object, so the handler is withdrawn before it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), QUrl(BaseGraphicsApplication::helpUrl()));
    // These two were recorded while the address was being opened; the three checks after them read
    // the window once Help has returned.
    EXPECT_TRUE(browser.busyWhileOpening);
    EXPECT_TRUE(browser.buttonsDisabledWhileOpening);
    EXPECT_FALSE(peer(w).openingHelp());
    EXPECT_TRUE(peer(w).okButton()->isEnabled());
    EXPECT_TRUE(peer(w).exitButton()->isEnabled());
    EXPECT_EQ(count("HelpInvoked"), 1);
}

TEST_F(HelpPreferencesTest, ABrowserThatCannotStartIsReportedAndTheWindowGoesOn)
{
    TestWindow* w = openWindow<TestWindow>(2);
    QTemporaryDir noOpener;
    ScopedSearchPath path(noOpener.path());
    // A handler without the method it names: the address cannot be opened.
    UrlCatcher browser(w);
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "missing");
    QString caption, text;
    // Armed before Help, which does not return while its message box is open. The strings are
    // captured by reference and are filled by the time Help comes back.
    answerModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            box->accept();
        }
    });
    w->Help();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(caption, QStringLiteral("Lumetra"));
    EXPECT_EQ(text, QStringLiteral("Unable to open '%1'.").arg(BaseGraphicsApplication::helpUrl()));
    EXPECT_FALSE(peer(w).openingHelp());
    EXPECT_TRUE(peer(w).okButton()->isEnabled());
    EXPECT_TRUE(peer(w).exitButton()->isEnabled());
}

// On a desktop without a web browser xdg-open starts, then fails on its
// own: the user is told, with the address to open, once it has ended. The
// window does not wait for it meanwhile.
TEST_F(HelpPreferencesTest, AnOpenerThatFindsNoBrowserIsReportedWithTheAddress)
{
    TestWindow* w = openWindow<TestWindow>(1);
    QTemporaryDir bin;
    // Written before the search path is set, because ScopedSearchPath looks for the file when it
    // is constructed.
    const QString opener = fakeOpener(bin, 3);
    ScopedSearchPath path(bin.path());
    QString caption, text, informative;
    Qt::TextInteractionFlags interaction;
    QPointer<QTimer> answer = answerModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            informative = box->informativeText();
            interaction = box->textInteractionFlags();
            box->accept();
        }
    });
    w->Help();
    // The box must not have come up inside Help. It is expected only later, from the event loop
    // that the test runs below.
    EXPECT_TRUE(text.isEmpty()) << "the window waited for the opener";
    EXPECT_FALSE(peer(w).openingHelp());
    EXPECT_TRUE(peer(w).okButton()->isEnabled());
    QElapsedTimer timer;
    timer.start();
    // The caption is filled by the answer, so the loop ends as soon as a dialog has been seen. The
    // 20 seconds are only a ceiling for a slow machine.
    while (caption.isEmpty() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Withdraws the answer if no dialog ever came, as it refers to local variables. If it did
    // fire, the pointer may already be null and this does nothing.
    delete answer;
    const QString address = BaseGraphicsApplication::helpUrl();
    QFile handed(opener + QStringLiteral(".address"));
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly)) << "the opener never ran";
    EXPECT_EQ(QString::fromUtf8(handed.readAll()), address);
    EXPECT_EQ(caption, QStringLiteral("Lumetra"));
    EXPECT_EQ(text, QStringLiteral("Unable to open '%1'.").arg(address));
    // The text in brackets is the reason the window gives for exit status 3, the one the fake
    // opener was told to end with.
    EXPECT_EQ(informative, QStringLiteral("The web browser did not open (no web browser was found). Please open the "
                                          "address above in a web browser."));
    EXPECT_TRUE(interaction & Qt::TextSelectableByMouse) << "the address can be copied";
    EXPECT_TRUE(peer(w).exitButton()->isEnabled());
}

TEST_F(HelpPreferencesTest, AnOpenerThatOpensTheBrowserLeavesNothingToSay)
{
    TestWindow* w = openWindow<TestWindow>(1);
    QTemporaryDir bin;
    // Status 0 stands for success: the script still writes the address file but prints no
    // complaint.
    const QString opener = fakeOpener(bin, 0);
    ScopedSearchPath path(bin.path());
    bool boxShown = false;
    QPointer<QTimer> answer = answerModal([&](QWidget* modal) {
        boxShown = true;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->accept();
    });
    w->Help();
    QElapsedTimer timer;
    timer.start();
    // The address file shows that the opener has run; waiting for it keeps the check for a missing
    // box from passing merely because nothing had started.
    while (!QFileInfo::exists(opener + QStringLiteral(".address")) && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The opener's end arrives after its file: give it time to be heard.
    timer.restart();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // No dialog is expected, so the poll is normally still running. Left alive, it would answer a
    // dialog of a later test and write to a variable that is gone.
    delete answer;
    EXPECT_TRUE(QFileInfo::exists(opener + QStringLiteral(".address")));
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(count("HelpInvoked"), 1);
}

// Help gives the buttons back as they were: a standalone window without
// photographs has nothing to save, before Help and after it.
TEST_F(HelpPreferencesTest, HelpLeavesSaveDisabledWithoutPhotographs)
{
    QTemporaryDir bin;
    fakeOpener(bin, 0);
    ScopedSearchPath path(bin.path());
    TestWindow* w = open(1);
    // The starting state is asserted, so that the check after Help compares against a button known
    // to be disabled.
    ASSERT_FALSE(peer(w).okButton()->isEnabled());
    w->Help();
    EXPECT_FALSE(peer(w).okButton()->isEnabled()) << "Save is enabled in a window without photographs";
    EXPECT_FALSE(peer(w).openingHelp());

    w = open(1, {QStringLiteral("/photos/a.jpg")});
    // The button may be enabled only some time after the window opens, so the test waits for it
    // before calling Help.
    ASSERT_TRUE(QTest::qWaitFor([w] { return peer(w).okButton()->isEnabled(); }, 2000));
    w->Help();
    EXPECT_TRUE(peer(w).okButton()->isEnabled());
}

TEST_F(HelpPreferencesTest, AboutRunsTheAboutBoxOverTheWindow)
{
    TestWindow* w = openWindow<TestWindow>(1);
    QWidget* shown = nullptr;
    // The dialog's class is checked while it is alive; afterwards only the pointer's being
    // non-null is used, as proof that a dialog appeared.
    answerModal([&shown](QWidget* modal) {
        shown = modal;
        EXPECT_NE(qobject_cast<AboutBox*>(modal), nullptr) << modal->metaObject()->className();
        static_cast<QDialog*>(modal)->accept();
    });
    w->OnHelpMenuAbout();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(count("AboutBoxShown"), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(HelpPreferencesTest, PresetsImportedInsideThePreferencesStayListedWhetherOrNotTheyAreConfirmed)
{
    // The cancelled round runs first, then the accepted one, each with a fresh window and cleared
    // settings.
    for (const bool accepted : {false, true}) {
        PreferencesWindow* w = openWindow<PreferencesWindow>(1);
        w->acceptDialog = accepted;
        // Without these three preconditions the later checks could pass on a look or on flags that
        // were there before the dialog ran.
        ASSERT_FALSE(PreferencesWindow::importedLookListed(accepted));
        ASSERT_TRUE(peer(w).tooltipsEnabled());
        ASSERT_TRUE(peer(w).settingsWidget()->hoverPreviewEnabled);
        w->ShowPreferences();
        const char* what = accepted ? "accepted" : "cancelled";
        EXPECT_TRUE(PreferencesWindow::importedLookListed(accepted)) << what;
        // The library was rescanned before the panel presets were.
        EXPECT_EQ(w->partialScans, 1) << what;
        EXPECT_TRUE(w->lookListedAtPartialScan) << what;
        // Only OK applies the preferences, yet the look stays listed and the two stored switches
        // reach the window after a cancel as well.
        EXPECT_EQ(w->applied, accepted ? 1 : 0) << what;
        EXPECT_EQ(w->folderChanges, accepted ? 1 : 0) << what;
        EXPECT_FALSE(peer(w).tooltipsEnabled()) << what;
        EXPECT_FALSE(peer(w).settingsWidget()->hoverPreviewEnabled) << what;
        EXPECT_EQ(count("PreferencesInvoked"), 1) << what;
    }
}

TEST_F(HelpPreferencesTest, TheRealPreferencesDialogIsAWindowDialogAndItsOkAppliesThem)
{
    PreferencesWindow* w = openWindow<PreferencesWindow>(1);
    w->fakeDialog = false;
    QString seen;
    answerModal([&seen, w](QWidget* modal) {
        seen = QLatin1String(modal->metaObject()->className());
        EXPECT_EQ(modal->parentWidget(), w);
        // OnOk is called by its name through the meta-object. If the name did not match, nothing
        // would close the dialog, because the poll has already stopped.
        QMetaObject::invokeMethod(modal, "OnOk");
    });
    w->ShowPreferences();
    EXPECT_EQ(seen, QStringLiteral("PreferencesDialog"));
    EXPECT_EQ(w->applied, 1);
    // This dialog stored no change, so tooltips remain on, unlike with the importing dialog.
    EXPECT_TRUE(peer(w).tooltipsEnabled());
}

TEST_F(HelpPreferencesTest, AnOpenedSectionIsScrolledIntoView)
{
    TestWindow* w = openWindow<TestWindow>(1);
    w->resize(1200, 700);
    // Sections of 150-pixel content, all collapsed, below the Basic one.
    QList<VxRollUpControl*> sections;
    for (int i = 0; i < 6; ++i) {
        VxRollUpControl* section =
            w->addRollUp(QStringLiteral("Section %1").arg(i), QStringLiteral("S%1").arg(i), RollUpOptions());
        auto* content = new QWidget;
        content->setFixedHeight(150);
        section->AddWidget(content);
        sections.append(section);
    }
    // A tall open section last, so the column can scroll past the others.
    RollUpOptions open;
    open.expandedByDefault = true;
    VxRollUpControl* tail = w->addRollUp(QStringLiteral("Tail"), QStringLiteral("Tail"), open);
    auto* tall = new QWidget;
    tall->setFixedHeight(600);
    tail->AddWidget(tall);
    // Lets the new sections be laid out; the positions read below depend on it.
    QTest::qWait(50);
    QScrollArea* area = peer(w).controlLayout()->m_scrollArea;
    QScrollBar* bar = area->verticalScrollBar();
    const int viewHeight = area->viewport()->height();
    // The view has to hold a 150-pixel content with 50 pixels above and below, 250 in all, or the
    // exact position expected later could not be reached.
    ASSERT_GT(viewHeight, 150 + 2 * 50);
    // Gives the content's place within the scrolled widget, not on the screen, so it does not
    // change with scrolling and can be compared with the scroll bar's value.
    auto contentRect = [area](VxRollUpControl* section) {
        QFrame* frame = section->ContentFrame();
        return QRect(frame->mapTo(area->widget(), QPoint(0, 0)), frame->size());
    };
    auto top = [area](VxRollUpControl* section) { return section->mapTo(area->widget(), QPoint(0, 0)).y(); };

    // Expanding a section below the view: its content comes into view
    // with 50 pixels to spare below it.
    ASSERT_EQ(bar->value(), 0);
    // Section 4 has to start far enough down that its content cannot fit into the unscrolled view;
    // otherwise opening it would prove nothing.
    ASSERT_GT(top(sections[4]) + 150, viewHeight);
    sections[4]->ShowHideChildren();
    const QRect opened = contentRect(sections[4]);
    EXPECT_GT(bar->value(), 0);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. Content on rows 600
    // to 749 asks for a view that ends at 749 + 1 + 50 = 800; with a view 500 high the bar stands
    // at 300.
    EXPECT_EQ(bar->value() + viewHeight, opened.bottom() + 1 + 50)
        << "content " << opened.y() << "-" << opened.bottom();

    // Collapsing never scrolls, even a section whose content reaches
    // below the view.
    bar->setValue(0);
    ASSERT_GT(contentRect(sections[4]).bottom(), viewHeight);
    // Reports a collapse while the section is still open, so its content really does reach below
    // the view. The real collapse follows and must not scroll either.
    w->RollUpToggled(false, sections[4]);
    EXPECT_EQ(bar->value(), 0);
    sections[4]->ShowHideChildren();
    EXPECT_EQ(bar->value(), 0);

    // A section whose header lies above the view: the view goes up until
    // the header shows, with the opened content below it.
    bar->setValue(bar->maximum());
    // Scrolled to the very end, section 1 has its header above the first visible row, so the view
    // has to move up.
    ASSERT_LT(top(sections[1]), bar->value());
    sections[1]->ShowHideChildren();
    EXPECT_LE(bar->value(), top(sections[1]));
    EXPECT_GT(bar->value() + viewHeight, contentRect(sections[1]).top());

    // A pane of another kind never scrolls, even with a scroll area.
    peer(w).controlLayout()->m_mode = 3;
    bar->setValue(bar->maximum());
    const int kept = bar->value();
    // Section 0 lies above the view, the very situation that scrolled for section 1; the changed
    // mode is what must keep the bar still.
    sections[0]->ShowHideChildren();
    EXPECT_EQ(bar->value(), kept);
    // Gives the pane its former mode back before the window is torn down.
    peer(w).controlLayout()->m_mode = 2;
}

TEST_F(HelpPreferencesTest, FeedbackIsRecordedOnlyWhenConfirmedAndStaysValidJson)
{
    struct Case
    {
        QString name;
        QString text;
        bool accept;
        QString recorded; // empty: nothing recorded
    };
    // A record is the name, two colons and the text, so two empty fields still yield "::" and
    // count as feedback. The second case holds quotes, backslashes and a line break, which have to
    // be escaped in the report and come back unchanged after parsing.
    const Case cases[] = {
        {"", "", true, "::"},
        {"Ann \"Q\" Lee", "C:\\photos\\a.jpg looks \"flat\"\nsecond line", true,
         "Ann \"Q\" Lee::C:\\photos\\a.jpg looks \"flat\"\nsecond line"},
        {"Bo", "never sent", false, ""},
    };
    for (const Case& c : cases) {
        TestWindow* w = openWindow<TestWindow>(1);
        Analytics& reports = Analytics::instance();
        reports.writeReport(); // forget what earlier tests recorded
        answerModal([&c, w](QWidget* modal) {
            auto* dialog = qobject_cast<BetaFeedbackDialog*>(modal);
            // A failed ASSERT here leaves only the answer function, not the whole test.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->parentWidget(), w);
            dialog->nameEdit()->setText(c.name);
            dialog->feedbackEdit()->setPlainText(c.text);
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        w->mailFeedback();
        QJsonParseError error;
        // Parsing the report is the check that it is valid JSON; the text is printed if it is not.
        const QJsonDocument report = QJsonDocument::fromJson(reports.reportText(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << reports.reportText().constData();
        // A missing key on this path gives an undefined value instead of an error, which is what
        // the cancelled case relies on.
        const QJsonValue feedback =
            report.object().value("Session").toObject().value("entries").toObject().value("Feedback");
        if (c.recorded.isEmpty())
            EXPECT_TRUE(feedback.isUndefined()) << reports.reportText().constData();
        else
            EXPECT_EQ(feedback.toObject().value("Feedback").toArray(), QJsonArray{c.recorded});
        // Empties the report again, so the feedback of this case does not reach the next one or a
        // later test.
        reports.writeReport();
    }
}

TEST_F(HelpPreferencesTest, TheFeedbackMailLinkNamesTheProgram)
{
    TestWindow* w = openWindow<TestWindow>(1);
    const QUrl url = w->getBetaEmailUrl();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.path().startsWith(QStringLiteral("feedback@"))) << qPrintable(url.toString());
    const QUrlQuery query(url);
    // Fully decoded, so the comparison sees plain spaces however the link encodes them.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Lumetra 6 Beta Feedback"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("OS is Linux"));
}

TEST_F(HelpPreferencesTest, StyleCommandsClearReloadAndToggleHighDpi)
{
    TestWindow* w = openWindow<TestWindow>(1);
    auto* app = WindowTestApplication::instance();
    // Cleared first, so the style sheet found after the reload cannot be one that was there
    // before.
    peer(w).clearStyleAction()->trigger();
    EXPECT_TRUE(app->styleSheet().isEmpty());
    peer(w).reloadStyleAction()->trigger();
    EXPECT_TRUE(app->styleSheet().contains(QStringLiteral("QMainWindow"))) << "the built-in style sheet";
    EXPECT_FALSE(app->styleSheet().contains(QStringLiteral("%COLOR"))) << "every placeholder filled";

    ASSERT_FALSE(app->isHighDpiEnabled());
    EXPECT_EQ(peer(w).hiDpiAction()->text(), QStringLiteral("@1X"));
    // One trigger changes three things together: the application's flag, the action's text, which
    // names the current state, and the stored setting. The second trigger has to undo them all.
    peer(w).hiDpiAction()->trigger();
    EXPECT_TRUE(app->isHighDpiEnabled());
    EXPECT_EQ(peer(w).hiDpiAction()->text(), QStringLiteral("@2X"));
    EXPECT_TRUE(QSettings().value(QStringLiteral("FilterDialog/Enable High DPI")).toBool());
    peer(w).hiDpiAction()->trigger();
    EXPECT_FALSE(app->isHighDpiEnabled());
    EXPECT_EQ(peer(w).hiDpiAction()->text(), QStringLiteral("@1X"));
    EXPECT_FALSE(QSettings().value(QStringLiteral("FilterDialog/Enable High DPI")).toBool());
    for (QAction* action : {peer(w).reloadStyleAction(), peer(w).clearStyleAction(), peer(w).hiDpiAction()})
        EXPECT_TRUE(action->shortcut().isEmpty());
    // The style sheet belongs to the application, not the window, and would carry over into the
    // next test.
    peer(w).clearStyleAction()->trigger();
}

TEST_F(HelpPreferencesTest, WithTheDarkStyleTheWholeControlPaneIsDarkAndItsTitlesReadable)
{
    TestWindow* w = openWindow<TestWindow>(1);
    auto* app = WindowTestApplication::instance();
    app->initApplicationStyle();
    w->resize(1400, 900);
    QImage pane;
    QScrollArea* area = peer(w).controlLayout()->m_scrollArea;
    // Reads from the most recent picture in pane, not from the live widget, so a picture has to be
    // taken before it is called. The point is given in the widget's own coordinates and mapped to
    // the pane's.
    auto grey = [&pane, w](QWidget* widget, QPoint at) {
        return qGray(pane.pixel(widget->mapTo(peer(w).rightPaneWidget(), at)));
    };
    // Below the last section, and behind the Basic section's header. On a
    // loaded machine the sections are laid out for the new size some time
    // after the resize: until then a section covers the point.
    (void)QTest::qWaitFor(
        [&] {
            // A new picture for each try, since an old one would never show the finished layout.
            pane = peer(w).rightPaneWidget()->grab().toImage();
            return grey(area->viewport(), QPoint(20, area->viewport()->height() - 20)) < 0x40;
        },
        3000);
    // The result of the wait is ignored, so this repeated check is what fails when the time runs
    // out.
    EXPECT_LT(grey(area->viewport(), QPoint(20, area->viewport()->height() - 20)), 0x40);
    VxRollUpControl* basic = nullptr;
    QToolButton* title = nullptr;
    // The section is found by the text on its header button, and both are kept: the section for
    // its background, the button for its letters.
    for (VxRollUpControl* section : w->findChildren<VxRollUpControl*>())
        for (QToolButton* button : section->findChildren<QToolButton*>())
            if (button->text() == QStringLiteral("Basic")) {
                basic = section;
                title = button;
            }
    ASSERT_NE(title, nullptr);
    EXPECT_LT(grey(basic, QPoint(basic->width() / 3, title->geometry().center().y())), 0x40);
    // The title's letters stand out from that background.
    int brightest = 0;
    // Most pixels of the button are background and the letters' edges are blended, so the
    // brightest pixel is taken as the letters' colour. It must exceed 0xb0 against a background
    // below 0x40.
    for (int y = 0; y < title->height(); ++y)
        for (int x = 0; x < title->width(); ++x)
            brightest = std::max(brightest, grey(title, QPoint(x, y)));
    EXPECT_GT(brightest, 0xb0);
    app->setStyleSheet(QString());
}

TEST_F(HelpPreferencesTest, TheWindowAsksForUsageConsentOnceAndMakesTheMachineRecordOnlyWithIt)
{
    struct Case
    {
        QVariant consent; // invalid: never asked
        bool asked;
        bool machineRecord;
    };
    // Never asked: the question appears and, once declined, no machine record is made. Already
    // declined: neither happens. Already agreed: no question, but the record is made.
    const Case cases[] = {{QVariant(), true, false}, {false, false, false}, {true, false, true}};
    for (const Case& c : cases) {
        bool asked = false;
        // An answer is armed only where a question is expected; in the other cases it would be
        // left waiting and could catch a later dialog.
        if (c.asked)
            answerModal([&asked](QWidget* modal) {
                asked = modal->objectName() == QStringLiteral("ConsentDialog");
                // Escape does not answer; Decline does.
                QTest::keyClick(modal, Qt::Key_Escape);
                EXPECT_TRUE(modal->isVisible());
                modal->findChild<QPushButton*>(QStringLiteral("ConsentDecline"))->click();
            });
        openWindow<TestWindow>(1, c.consent);
        // The window asks 200 ms after it opens: what must not happen has
        // had time, and what must happen may come later on a loaded machine.
        QTest::qWait(700);
        // Ends once both outcomes are as expected; the checks below then report which one was not.
        waitUntil([&] {
            return asked == c.asked &&
                   QSettings().contains(QStringLiteral("FilterDialog/LastTimeMachineSpecsSent")) == c.machineRecord;
        });
        const std::string what = c.consent.isValid() ? c.consent.toString().toStdString() : "absent";
        EXPECT_EQ(asked, c.asked) << what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << what;
        QSettings settings;
        // Declining is stored as an explicit false, which the second case shows is enough not to
        // be asked again.
        if (c.asked)
            EXPECT_EQ(settings.value(QStringLiteral("FilterDialog/AnalyticsEnabled")), QVariant(false)) << what;
        EXPECT_EQ(settings.contains(QStringLiteral("FilterDialog/LastTimeMachineSpecsSent")), c.machineRecord) << what;
    }
}

TEST_F(HelpPreferencesTest, TheFirstWindowImportsThePreviousVersionsLooksAndLaterOnesDoNot)
{
    LUMETRA_REQUIRE_TOOLS("python3");
    // Cleared here because openWindow is told to keep the settings below; a mark left by an
    // earlier import would prevent this one.
    QSettings().clear();
    const QString user = BaseGraphicsApplication::userFolder();
    const QString old = user + "/Quarrow/Lumetra 5";
    // Removes the remains of an earlier run, so the script builds its tree from nothing.
    QDir(old).removeRecursively();
    QProcess script;
    script.start("python3",
                 {LUMETRA_SOURCE_DIR "/tests/app/tools/make_previous_version_tree.py", user, "Film__Warm.f1s"});
    ASSERT_TRUE(script.waitForFinished(30000) && script.exitCode() == 0) << script.readAllStandardError().constData();
    auto listed = [] {
        return !SettingsManager::instance()->FindSettingKey("Portrait - Upgraded", "Warm Portrait", true).isEmpty();
    };
    // The look must not be listed yet, or finding it later would not show that it was imported.
    ASSERT_FALSE(listed());

    QString report;
    answerModal([&report](QWidget* modal) {
        if (auto* text = modal->findChild<QTextEdit*>())
            report = text->toPlainText();
        static_cast<QDialog*>(modal)->accept();
    });
    // Consent is stored as false, so the usage question cannot be the dialog that the answer above
    // catches.
    openWindow<TestWindow>(1, false, /*keepSettings=*/true);
    // Polls for up to five seconds, as the import may finish some time after the window has
    // opened.
    EXPECT_TRUE(QTest::qWaitFor(listed, 5000)) << "the imported look is listed without a restart";
    EXPECT_TRUE(report.contains("automatically upgraded")) << qPrintable(report);
    EXPECT_TRUE(QSettings().value("FilterDialog/User Settings Imported").toBool());

    // The next window imports nothing and asks nothing.
    bool asked = false;
    QPointer<QTimer> unused = answerModal([&asked](QWidget* modal) {
        asked = true;
        static_cast<QDialog*>(modal)->reject();
    });
    // The settings are kept this time for the sake of the import mark checked above, which is what
    // the second window has to respect.
    openWindow<TestWindow>(1, false, /*keepSettings=*/true);
    QTest::qWait(600);
    EXPECT_FALSE(asked);
    // Normally still waiting at this point; it refers to the local flag, so it has to go before
    // the test ends.
    delete unused.data();
    const QString imported = user + "/Quarrow/Lumetra 6/Lumetra";
    // The imported copies lie in the current version's folder, apart from the old tree, so both
    // places are cleaned up.
    for (const QString& file : QDir(imported).entryList({"*Upgraded*"}, QDir::Files))
        QFile::remove(imported + "/" + file);
    QDir(old).removeRecursively();
}

#include "HelpPreferencesTest.moc"
