#include "WindowFixture.h"
#include "MessageBoxAnswerer.h"

#include <QPushButton>

#include "library/media/ImageMediaItem.h"
#include "library/presets/ISettingsWindow.h"
#include "library/presets/SettingsManager.h"
#include "params/FourCharCode.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "ui/browser/BrowserItem.h"
#include "ui/presets/SettingsScene.h"
#include "ui/presets/SettingsView.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/controls/ToolButtonControl.h"
#include "ui/presets/SettingsWidget.h"
#include "ui/toning/SplitToning.h"

#include <QAction>
#include <QDirIterator>
#include <QMenu>
#include <QFile>
#include <QSettings>

namespace {

const int kContrast = fourCharCode("CFbc");
const int kVibrance = fourCharCode("CFvb");

SliderControl* slider(FilterWindow* w, int key)
{
    return qobject_cast<SliderControl*>(peer(w).controlListsByKey().value(key).value(0));
}

// Runs a script of edits: "c<v>" commits contrast v, "d<v>" drags contrast
// to v and back to where it was before releasing, "u" undo, "r" redo, "p"
// an end of edit without a change, "n" the Revert button.
void run(FilterWindow* w, const QString& script)
{
    for (const QString& op : script.split(' ', Qt::SkipEmptyParts)) {
        SliderControl* contrast = slider(w, kContrast);
        switch (op.at(0).toLatin1()) {
        case 'c': contrast->SetValueAndNotify(op.mid(1).toDouble()); break;
        case 'd': {
            const QVariant before = peer(w).currentParams()->value(kContrast);
            emit contrast->ValueChanged(kContrast, op.mid(1).toInt());
            emit contrast->ValueChanged(kContrast, before);
            contrast->EmitUndoStep();
            break;
        }
        case 'u': w->Undo(); break;
        case 'r': w->Redo(); break;
        case 'p': w->AddStepToUndoStack(); break;
        case 'n': peer(w).revertButton()->click(); break;
        }
    }
}

MediaItemPtr imageAt(const QString& path)
{
    const MediaListPtr all = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    for (const MediaItemPtr& m : *all)
        if (m->GetPath() == path)
            return m;
    return nullptr;
}

// Selects the image of `path` alone, as a click on its thumbnail does.
bool selectImage(FilterWindow* w, const QString& path)
{
    BrowserItem* strip = w->mainScene()->browserItem();
    const MediaItemPtr media = imageAt(path);
    // The film strip makes its thumbnails once it has laid out.
    QTest::qWaitFor([&] { return media && strip->thumbnailFor(media); }, 2000);
    if (!media || !strip->thumbnailFor(media))
        return false;
    strip->makeSelected(strip->thumbnailFor(media));
    return true;
}

void trigger(FilterWindow* w, const QString& text)
{
    for (QAction* action : w->findChildren<QAction*>())
        if (action->text() == text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no action " << qPrintable(text);
}

int valueOf(const MediaParams& params, int key)
{
    return params.contains(key) ? params.value(key).toInt() : ParameterRegistry::instance().defaultValue(key).toInt();
}

// The window with the real preset library behind Ctrl+S; its dialog is
// answered at once with the name "Dusk" in "Mine", and records the name it
// proposed.
class PresetSavingWindow : public TestWindow
{
public:
    bool saveCurrentPreset() override
    {
        ++presetDialogs;
        return FilterWindow::saveCurrentPreset();
    }
    bool runEditDialog(SettingEditRequest& request) override
    {
        proposed = request.name;
        request.name = nextName;
        request.category = QStringLiteral("Mine");
        return true;
    }
    // The looks of the images that Save hands to the export, as they are then.
    void exportSelection(MediaListPtr items) override
    {
        TestWindow::exportSelection(items);
        exportedModes.clear();
        if (items)
            for (const MediaItemPtr& item : *items)
                exportedModes.append(item->GetParams().intValue(kKeyFilterMode));
    }
    QString proposed;
    QString nextName = QStringLiteral("Dusk");
    QList<int> exportedModes;
};

// A black-and-white look of the user's, "Night Pan" in "Tests", with a
// contrast of 15: a hover changes the film mode, the shadows stay.
QString writeNightPan()
{
    const QString root = SettingsManager::instance()->UserSettingsRoot();
    QDir().mkpath(root);
    QFile look(root + QStringLiteral("/Tests__Night Pan.f1s"));
    look.open(QIODevice::WriteOnly);
    look.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<setting set=\"Lumetra 6\" filter=\"Lumetra\" vxxml_version=\"1\">\n"
                              "    <languages>\n"
                              "        <lang locale=\"en_us\" name=\"Night Pan\" category=\"Tests\" desc=\"\"/>\n"
                              "    </languages>\n"
                              "    <parameters>\n"
                              "        <param keyid=\"%1\">%2</param>\n"
                              "        <param keyid=\"%3\">15</param>\n"
                              "    </parameters>\n"
                              "</setting>\n")
                   .arg(kKeyFilterMode)
                   .arg(kModeBlackAndWhite)
                   .arg(kContrast)
                   .toUtf8());
    look.close();
    SettingsManager::instance()->scanForImportedSettings();
    return SettingsManager::instance()->FindSettingKey(QStringLiteral("Tests"), QStringLiteral("Night Pan"), true);
}

// The user's saved document of that name, read back; empty when none.
MediaParams savedLook(const QString& fileName)
{
    MediaParams params;
    QDirIterator it(SettingsManager::instance()->UserSettingsRoot(), {fileName}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        MediaParams::parse(file.readAll(), MediaParams::FormatXml, params, false);
    }
    return params;
}

// The pointer entering and leaving the preset browser's view.
void pointerIntoBrowser(FilterWindow* w, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(peer(w).settingsWidget()->view, &event);
}

// Whether a photograph holds an edit that closing asks about.
bool unsaved(const MediaItemPtr& image)
{
    const MediaParams params = image->GetParams();
    return !params.isEmpty() && params.boolValue(kKeyUnsavedChanges);
}

} // namespace

TEST_F(WindowTest, UndoAndRedoFollowThePushAndTruncationRules)
{
    struct Case
    {
        int kind;
        const char* script;
        int entries;
        int index;
        int contrast; // shown and current
        int undos;    // "UnDo" events: beeps count none
    };
    const Case cases[] = {
        // A standalone window starts with the neutral set as its one entry.
        {1, "", 1, 0, 0, 0},
        {1, "u r", 1, 0, 0, 0},
        {1, "c10 c20 u u", 3, 2, 0, 2},
        {1, "c10 c20 u u u", 3, 2, 0, 2},
        // A change after two undos drops the two newer entries.
        {1, "c10 c20 u u c5", 2, 0, 5, 2},
        // An end of edit without a change keeps the redo entries.
        {1, "c10 u p r", 2, 0, 10, 1},
        // Dragged away and back before the release: no entry. (The first
        // change of all marks the neutral set modified, which is a change.)
        {1, "c10 d40", 2, 0, 10, 0},
        // Revert twice: the second finds the same values.
        {1, "c10 n n", 3, 0, 0, 0},
        // Revert after two undos drops the newer entries.
        {1, "c10 c20 c30 u u n", 3, 0, 0, 2},
        // The plug-in's window has no entry until its preview exists.
        {3, "u", 0, -1, 0, 0},
        {3, "p u", 1, 0, 0, 0},
        {3, "p c7 u r", 2, 0, 7, 1},
    };
    for (const Case& c : cases) {
        FilterWindow* w = open(c.kind);
        run(w, QString::fromLatin1(c.script));
        const QString what = QStringLiteral("kind %1 '%2'").arg(c.kind).arg(QLatin1String(c.script));
        EXPECT_EQ(peer(w).undoList().size(), c.entries) << qPrintable(what);
        EXPECT_EQ(peer(w).undoIndex(), c.index) << qPrintable(what);
        EXPECT_EQ(peer(w).currentParams()->intValue(kContrast), c.contrast) << qPrintable(what);
        EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), c.contrast) << qPrintable(what);
        EXPECT_EQ(count("UnDo"), c.undos) << qPrintable(what);
    }
}

TEST_F(WindowTest, EntriesAreWholeIndependentCopies)
{
    FilterWindow* w = open(1);
    run(w, "c10");
    slider(w, kVibrance)->SetValueAndNotify(30);
    run(w, "u u");
    EXPECT_EQ(peer(w).currentParams()->intValue(kContrast), 0);
    EXPECT_EQ(peer(w).currentParams()->intValue(kVibrance), 0);
    run(w, "r");
    EXPECT_EQ(peer(w).currentParams()->intValue(kContrast), 10);
    EXPECT_EQ(peer(w).currentParams()->intValue(kVibrance), 0) << "redo restores the set as pushed, not the newest";
    EXPECT_EQ(peer(w).undoList().at(0).intValue(kContrast), 0) << "applying a set does not write into the history";
}

TEST_F(WindowTest, TheModifiedMarkAndItsUsageEventsFollowTheFirstChanges)
{
    FilterWindow* w = open(1, {"/photos/a.jpg"});
    EXPECT_FALSE(peer(w).currentParams()->boolValue(kKeyModified));
    SliderControl* contrast = slider(w, kContrast);
    emit contrast->ValueChanged(kContrast, 5);
    emit contrast->ValueChanged(kContrast, 6);
    EXPECT_EQ(count("ParamModified"), 1);
    EXPECT_EQ(count("ParamModified:Contrast"), 1);
    EXPECT_TRUE(peer(w).modified());
    EXPECT_TRUE(peer(w).currentParams()->boolValue(kKeyModified));
    contrast->EmitUndoStep();
    emit contrast->ValueChanged(kContrast, 7);
    EXPECT_EQ(count("ParamModified:Contrast"), 2) << "the first change after a push records its key again";
    EXPECT_EQ(count("ParamModified"), 1) << "the set is still marked modified";
    contrast->EmitUndoStep();
    // Back to the neutral set, which is not marked modified.
    run(w, "u u");
    EXPECT_FALSE(peer(w).modified());
    emit contrast->ValueChanged(kContrast, 8);
    EXPECT_EQ(count("ParamModified"), 2);
    // setModifiedFlag(false) then an edit counts again.
    w->setModifiedFlag(false);
    emit contrast->ValueChanged(kContrast, 9);
    EXPECT_EQ(count("ParamModified"), 3);
}

TEST_F(WindowTest, ANewSetReplacesTheCurrentOneAndLeavesControlsOfMissingKeysAlone)
{
    FilterWindow* w = open(1);
    slider(w, kVibrance)->SetValueAndNotify(25);
    auto set = std::make_shared<MediaParams>();
    set->setValue(kContrast, 33);
    w->onNewParameters(set);
    EXPECT_EQ(peer(w).currentParams()->intValue(kContrast), 33);
    EXPECT_FALSE(peer(w).currentParams()->contains(kVibrance)) << "keys absent from the new set are gone";
    EXPECT_EQ(slider(w, kVibrance)->EditBox()->text().toInt(), 25) << "its control keeps what it showed";
    EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 33);
    EXPECT_EQ(peer(w).undoList().size(), 2) << "a new set pushes no step of its own";
}

TEST_F(WindowTest, ControlsSharingAKeyAreKeptTogetherOnlyWhenRegisteredSideBySide)
{
    const int key = fourCharCode("CGeg");
    for (bool replace : {false, true}) {
        FilterWindow* w = open(1);
        auto* a = new CheckboxControl(key, QStringLiteral("A"), QString());
        auto* b = new CheckboxControl(key, QStringLiteral("B"), QString());
        a->setParent(w);
        b->setParent(w);
        w->registerControl(a, replace);
        w->registerControl(b, replace);
        b->SetValueWithKey(key, true);
        a->SetValueWithKey(key, true);
        // The product window leaves shared keys alone after an edit (its
        // own step replaces the generic one) ...
        emit a->ValueChanged(key, false);
        EXPECT_TRUE(b->isChecked()) << "replace " << replace;
        // ... the generic window's step writes every control of a key that
        // several share.
        w->FilterWindow::setControlValue(key, false);
        EXPECT_EQ(b->isChecked(), replace) << "replace " << replace;
    }
}

TEST_F(WindowTest, StartParametersDependOnTheHostKind)
{
    struct Case
    {
        int kind;
        bool scripted;
        const char* stored; // "last used"
        int contrast;
        int entries;
    };
    const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting set=\"Lumetra 6\" "
                                            "filter=\"Lumetra\" vxxml_version=\"1\">"
                                            "<parameters><param keyid=\"%1\">42</param></parameters></setting>\n")
                                 .arg(kContrast);
    const QByteArray doc = document.toUtf8();
    const Case cases[] = {
        {1, false, doc.constData(), 0, 1}, // standalone: neutral, with its undo step
        {2, false, doc.constData(), 0, 1},
        {3, false, doc.constData(), 42, 0}, // the plug-in without script: last used, no step
        {3, false, "not a setting", 0, 0},  // unreadable: defaults all the same
        {3, true, doc.constData(), 0, 0},   // with script parameters: the host's
    };
    for (const Case& c : cases) {
        closeWindow();
        QSettings().clear();
        QSettings().setValue(QStringLiteral("FilterDialog/Lumetra/last used"), QString::fromUtf8(c.stored));
        WindowTestApplication::instance()->host.kind = c.kind;
        WindowTestApplication::instance()->host.scripted = c.scripted;
        auto made = std::make_shared<TestWindow>();
        WindowTestApplication::instance()->window = made;
        window = made.get();
        // prepareToShow clears the preferences through open(): restore by hand.
        made->buildUi();
        made->restoreState();
        EXPECT_EQ(peer(made).currentParams()->intValue(kContrast), c.contrast) << c.kind << " " << c.stored;
        EXPECT_EQ(slider(made.get(), kContrast)->EditBox()->text().toInt(), c.contrast);
        EXPECT_EQ(peer(made).undoList().size(), c.entries);
        EXPECT_TRUE(peer(made).currentParams()->contains(kVibrance)) << "every registered key is present";
    }
    WindowTestApplication::instance()->host.scripted = false;
}

TEST_F(WindowTest, ACancelledPresetSaveKeepsTheModifiedMark)
{
    for (bool saved : {false, true}) {
        TestWindow* w = open(1);
        slider(w, kContrast)->SetValueAndNotify(12);
        ASSERT_TRUE(peer(w).currentParams()->boolValue(kKeyModified));
        w->presetSaved = saved;
        w->Save();
        EXPECT_EQ(w->presetDialogs, 1);
        EXPECT_EQ(peer(w).currentParams()->boolValue(kKeyModified), !saved) << "saved " << saved;
    }
}

TEST_F(WindowTest, RevertShowsDefaultsAndEmptiesTheSelectedImages)
{
    FilterWindow* w = open(1, {"/photos/a.jpg"});
    slider(w, kContrast)->SetValueAndNotify(50);
    const MediaItemPtr image = images()->first();
    image->SetParam(kContrast, 50);
    // The image browser marks its first image selected once it has laid out.
    for (int i = 0; i < 50 && w->mainScene()->selectedItems()->isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(w->mainScene()->selectedItems()->isEmpty());
    peer(w).revertButton()->click();
    EXPECT_EQ(count("RevertPressed"), 1);
    EXPECT_EQ(peer(w).currentParams()->intValue(kContrast), 0);
    EXPECT_TRUE(peer(w).currentParams()->contains(kVibrance));
    EXPECT_FALSE(image->GetParams().contains(kContrast)) << "a selected image holds no values after a revert";
}

TEST_F(WindowTest, APastedLookHoldsThroughTheNextEditAndIsOneUndoStep)
{
    const QString a = QStringLiteral("/photos/a.jpg");
    const QString b = QStringLiteral("/photos/b.jpg");
    FilterWindow* w = open(1, {a, b});
    ASSERT_TRUE(selectImage(w, a));
    slider(w, kContrast)->SetValueAndNotify(30);
    slider(w, kVibrance)->SetValueAndNotify(20);
    auto* toning = qobject_cast<SplitToning*>(peer(w).controlListsByKey().value(kKeyInk1Position).value(0));
    ASSERT_TRUE(toning);
    emit toning->ValueChanged(kKeyInk1Position, 70); // the first ink's handle dragged
    emit toning->AddUndoStep();
    trigger(w, QStringLiteral("Copy Preset"));
    ASSERT_TRUE(selectImage(w, b));
    ASSERT_EQ(peer(w).currentParams()->intValue(kContrast), 0);

    trigger(w, QStringLiteral("Paste Preset"));
    EXPECT_EQ(peer(w).currentParams()->intValue(kContrast), 30) << "the window's set is the pasted one";
    EXPECT_EQ(peer(w).currentParams()->intValue(kVibrance), 20);
    EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 30) << "the panel shows the pasted look";
    EXPECT_EQ(slider(w, kVibrance)->EditBox()->text().toInt(), 20);
    EXPECT_EQ(toning->inkPosition(1), 70) << "the split-toning bar shows the pasted look";

    // One undo gives B its own look back, one redo the pasted one.
    w->Undo();
    EXPECT_EQ(valueOf(imageAt(b)->GetParams(), kContrast), 0);
    EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 0);
    w->Redo();
    EXPECT_EQ(valueOf(imageAt(b)->GetParams(), kContrast), 30);
    EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 30);

    // The next edit builds on the paste.
    slider(w, kVibrance)->SetValueAndNotify(25);
    ASSERT_TRUE(selectImage(w, a));
    ASSERT_TRUE(selectImage(w, b));
    const MediaParams onB = imageAt(b)->GetParams();
    EXPECT_EQ(valueOf(onB, kContrast), 30) << "the paste survived the edit";
    EXPECT_EQ(valueOf(onB, kVibrance), 25);
    EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 30);
    EXPECT_EQ(valueOf(imageAt(a)->GetParams(), kVibrance), 20) << "the copied image keeps its own look";
}

// A look previewed by the pointer in the preset browser is only shown: a
// save, a copy or a control edit ends the preview and acts on the look
// applied to the photograph.
TEST_F(WindowTest, CommandsOnTheCurrentLookActOnTheAppliedOneWhileALookIsHovered)
{
    enum Command { SaveIt, EditIt, CopyIt, SaveButton };
    for (Command command : {SaveIt, EditIt, CopyIt, SaveButton}) {
        const QString a = QStringLiteral("/photos/a.jpg");
        const QString b = QStringLiteral("/photos/b.jpg");
        PresetSavingWindow* w = open<PresetSavingWindow>(1, {a, b});
        const QString nightPan = writeNightPan();
        ASSERT_FALSE(nightPan.isEmpty());
        ASSERT_TRUE(selectImage(w, a));
        SettingsScene* presets = peer(w).settingsWidget()->scene();
        ASSERT_TRUE(presets->currentImage) << "the browser renders on the photograph";

        slider(w, kKeyShadows)->SetValueAndNotify(40);
        const int colourMode = valueOf(*peer(w).currentParams(), kKeyFilterMode);
        ASSERT_NE(colourMode, kModeBlackAndWhite);
        // The pointer enters the browser, passes over the look and rests on
        // a category header: the hovered look stays on screen.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(peer(w).settingsWidget()->view, &enter);
        presets->hoverPreview(nightPan);
        ASSERT_EQ(valueOf(*peer(w).currentParams(), kKeyFilterMode), kModeBlackAndWhite) << "the hover shows the look";

        const QString what = QStringLiteral("command %1").arg(int(command));
        switch (command) {
        case SaveIt: {
            trigger(w, QStringLiteral("Save Current Preset..."));
            EXPECT_NE(w->proposed, QStringLiteral("Night Pan")) << "the dialog proposes the applied look";
            const MediaParams saved = savedLook(QStringLiteral("Mine__Dusk.f1s"));
            ASSERT_FALSE(saved.values().isEmpty()) << "no saved document";
            EXPECT_EQ(valueOf(saved, kKeyShadows), 40);
            EXPECT_EQ(valueOf(saved, kKeyFilterMode), colourMode);
            QFile::remove(SettingsManager::instance()->SettingAbsolutePath(
                SettingsManager::instance()->FindSettingKey(QStringLiteral("Mine"), QStringLiteral("Dusk"), true)));
            break;
        }
        case EditIt:
            slider(w, kContrast)->SetValueAndNotify(5);
            EXPECT_EQ(valueOf(*peer(w).currentParams(), kContrast), 5) << qPrintable(what);
            EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 5) << qPrintable(what);
            EXPECT_EQ(valueOf(imageAt(a)->GetParams(), kContrast), 5) << qPrintable(what);
            break;
        case CopyIt: trigger(w, QStringLiteral("Copy Preset")); break;
        case SaveButton:
            // The window's Save button (Apply for a host) renders the
            // applied look.
            ASSERT_TRUE(peer(w).okButton()->isEnabled());
            peer(w).okButton()->click();
            EXPECT_EQ(w->exportedModes, QList<int>{colourMode}) << "the export took the hovered look";
            break;
        }
        // The photograph and the window hold the applied look with the edit,
        // and leaving the browser now gives nothing back.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(peer(w).settingsWidget()->view, &leave);
        for (const MediaParams& params : {*peer(w).currentParams(), imageAt(a)->GetParams()}) {
            EXPECT_EQ(valueOf(params, kKeyShadows), 40) << qPrintable(what);
            EXPECT_EQ(valueOf(params, kKeyFilterMode), colourMode) << qPrintable(what);
        }
        EXPECT_EQ(slider(w, kKeyShadows)->EditBox()->text().toInt(), 40) << qPrintable(what);
        if (command == EditIt) {
            EXPECT_EQ(valueOf(*peer(w).currentParams(), kContrast), 5) << "the edit outlasts the visit";
            EXPECT_EQ(valueOf(imageAt(a)->GetParams(), kContrast), 5);
            EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 5);
        }
        if (command == CopyIt) {
            ASSERT_TRUE(selectImage(w, b));
            trigger(w, QStringLiteral("Paste Preset"));
            EXPECT_EQ(valueOf(imageAt(b)->GetParams(), kKeyShadows), 40) << "the copy took the applied look";
            EXPECT_EQ(valueOf(imageAt(b)->GetParams(), kKeyFilterMode), colourMode);
        }
        QFile::remove(SettingsManager::instance()->SettingAbsolutePath(nightPan));
    }
}

// An undo or a redo while a look is hovered steps the applied look, as an
// edit then does, and leaving the browser keeps the step: the visit does not
// put back the look from before it.
TEST_F(WindowTest, AnUndoOrRedoWhileALookIsHoveredOutlastsTheVisit)
{
    for (const bool redo : {false, true}) {
        const QString a = QStringLiteral("/photos/a.jpg");
        TestWindow* w = open(1, {a});
        const QString nightPan = writeNightPan();
        ASSERT_FALSE(nightPan.isEmpty());
        ASSERT_TRUE(selectImage(w, a));
        SettingsScene* presets = peer(w).settingsWidget()->scene();
        ASSERT_TRUE(presets->currentImage) << "the browser renders on the photograph";
        const int colourMode = valueOf(*peer(w).currentParams(), kKeyFilterMode);
        ASSERT_NE(colourMode, kModeBlackAndWhite);
        for (const int shadows : {40, 70}) {
            slider(w, kKeyShadows)->SetValueAndNotify(shadows);
            slider(w, kKeyShadows)->EmitUndoStep();
        }
        if (redo)
            w->Undo();
        ASSERT_EQ(valueOf(*peer(w).currentParams(), kKeyShadows), redo ? 40 : 70);

        pointerIntoBrowser(w, QEvent::Enter);
        presets->hoverPreview(nightPan);
        ASSERT_EQ(valueOf(*peer(w).currentParams(), kKeyFilterMode), kModeBlackAndWhite) << "the hover shows the look";
        if (redo)
            w->Redo();
        else
            w->Undo();
        const int stepped = redo ? 70 : 40;
        const QString what = QStringLiteral("redo %1").arg(redo);
        for (const bool left : {false, true}) {
            if (left)
                pointerIntoBrowser(w, QEvent::Leave);
            for (const MediaParams& params : {*peer(w).currentParams(), imageAt(a)->GetParams()}) {
                EXPECT_EQ(valueOf(params, kKeyShadows), stepped) << qPrintable(what) << " left " << left;
                EXPECT_EQ(valueOf(params, kKeyFilterMode), colourMode) << qPrintable(what) << " left " << left;
            }
            EXPECT_EQ(slider(w, kKeyShadows)->EditBox()->text().toInt(), stepped) << qPrintable(what);
        }
        QFile::remove(SettingsManager::instance()->SettingAbsolutePath(nightPan));
    }
}

// A visit of the pointer in the preset browser that only looks changes
// nothing the user has to answer for: the photograph keeps its saved state,
// the undo history gains no step and closing asks nothing. A look clicked
// during the visit is an edit: it stays, is asked about and one undo gives
// the photograph's own look back.
TEST_F(WindowTest, AHoverVisitLeavesNoUnsavedChangeOrUndoStepWhileAClickedLookLeavesBoth)
{
    for (const bool click : {false, true}) {
        const QString a = QStringLiteral("/photos/a.jpg");
        TestWindow* w = open(1, {a});
        const QString nightPan = writeNightPan();
        ASSERT_FALSE(nightPan.isEmpty());
        ASSERT_TRUE(selectImage(w, a));
        SettingsScene* presets = peer(w).settingsWidget()->scene();
        ASSERT_TRUE(presets->currentImage) << "the browser renders on the photograph";
        const int colourMode = valueOf(*peer(w).currentParams(), kKeyFilterMode);
        ASSERT_NE(colourMode, kModeBlackAndWhite);
        ASSERT_FALSE(w->hasUnsavedChanges()) << "a photograph just opened holds no edit";
        const QList<MediaParams> history = peer(w).undoList();
        const int index = peer(w).undoIndex();

        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(peer(w).settingsWidget()->view, &enter);
        presets->hoverPreview(nightPan);
        ASSERT_EQ(valueOf(imageAt(a)->GetParams(), kKeyFilterMode), kModeBlackAndWhite) << "the hover shows the look";
        EXPECT_FALSE(w->hasUnsavedChanges()) << "click " << click << ": a look only shown is no edit";
        if (click)
            presets->selectSetting(nightPan);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(peer(w).settingsWidget()->view, &leave);

        const MediaParams after = imageAt(a)->GetParams();
        if (!click) {
            EXPECT_EQ(valueOf(after, kKeyFilterMode), colourMode) << "leaving gives the photograph's look back";
            EXPECT_FALSE(w->hasUnsavedChanges()) << "the photograph after a visit that only looked";
            EXPECT_FALSE(after.boolValue(kKeyModified)) << "the restored look is no modified one";
            EXPECT_FALSE(peer(w).modified());
            // The end of an edit that changed nothing (a slider pressed and
            // let go) is no step either, after the visit as before it.
            slider(w, kContrast)->EmitUndoStep();
            EXPECT_EQ(peer(w).undoList().size(), history.size()) << "a preview is no undo step";
            EXPECT_EQ(peer(w).undoIndex(), index);
        } else {
            EXPECT_EQ(valueOf(after, kKeyFilterMode), kModeBlackAndWhite) << "the clicked look stays";
            EXPECT_TRUE(w->hasUnsavedChanges()) << "a clicked look is an edit";
            EXPECT_EQ(peer(w).undoList().size(), history.size() + 1) << "the clicked look is one undo step";
            w->Undo();
            EXPECT_EQ(valueOf(imageAt(a)->GetParams(), kKeyFilterMode), colourMode) << "undo gives the own look back";
            EXPECT_EQ(valueOf(*peer(w).currentParams(), kKeyFilterMode), colourMode);
        }
        w->close();
        EXPECT_EQ(w->questions, click ? 1 : 0) << "click " << click << ": closing asks about unsaved changes";
        EXPECT_FALSE(w->isVisible());
        QFile::remove(SettingsManager::instance()->SettingAbsolutePath(nightPan));
    }
}

// Two photographs selected, a look hovered and the pointer gone: each gets
// its own look back with its own unsaved mark, and the window the current
// one's. While shown, the look lands on each photograph's own parameters,
// as a click lands it: the keys it does not set keep each one's values.
TEST_F(WindowTest, AHoverOverTwoSelectedPhotographsGivesEachItsOwnLookBack)
{
    for (const bool click : {false, true}) {
        const QString a = QStringLiteral("/photos/a.jpg");
        const QString b = QStringLiteral("/photos/b.jpg");
        TestWindow* w = open(1, {a, b});
        const QString nightPan = writeNightPan();
        ASSERT_FALSE(nightPan.isEmpty());
        ASSERT_TRUE(selectImage(w, a));
        slider(w, kContrast)->SetValueAndNotify(45);
        slider(w, kKeyShadows)->SetValueAndNotify(40);
        // B clicked, then A added with Ctrl: B stays the current photograph.
        ASSERT_TRUE(selectImage(w, b));
        BrowserItem* strip = w->mainScene()->browserItem();
        strip->addToSelection(strip->thumbnailFor(imageAt(a)));
        ASSERT_EQ(w->mainScene()->selectedItems()->size(), 2);
        SettingsScene* presets = peer(w).settingsWidget()->scene();
        ASSERT_EQ(MediaItemPtr(presets->currentImage), imageAt(b));
        const int colourMode = valueOf(*peer(w).currentParams(), kKeyFilterMode);
        ASSERT_NE(colourMode, kModeBlackAndWhite);
        ASSERT_TRUE(unsaved(imageAt(a)));
        ASSERT_FALSE(unsaved(imageAt(b)));
        const int steps = peer(w).undoList().size();

        pointerIntoBrowser(w, QEvent::Enter);
        presets->hoverPreview(nightPan);
        const QString what = QStringLiteral("click %1").arg(click);
        for (const QString& path : {a, b}) {
            EXPECT_EQ(valueOf(imageAt(path)->GetParams(), kKeyFilterMode), kModeBlackAndWhite) << qPrintable(path);
            EXPECT_EQ(valueOf(imageAt(path)->GetParams(), kContrast), 15) << qPrintable(path);
        }
        EXPECT_EQ(valueOf(imageAt(a)->GetParams(), kKeyShadows), 40) << "the look shown on A's own look";
        EXPECT_EQ(valueOf(imageAt(b)->GetParams(), kKeyShadows), 0);
        EXPECT_TRUE(unsaved(imageAt(a))) << "a look only shown changes no unsaved mark";
        EXPECT_FALSE(unsaved(imageAt(b)));
        if (click)
            presets->selectSetting(nightPan);
        pointerIntoBrowser(w, QEvent::Leave);

        const MediaParams onA = imageAt(a)->GetParams();
        const MediaParams onB = imageAt(b)->GetParams();
        EXPECT_EQ(valueOf(onA, kKeyShadows), 40) << qPrintable(what);
        EXPECT_EQ(valueOf(onB, kKeyShadows), 0) << qPrintable(what);
        if (!click) {
            EXPECT_EQ(valueOf(onA, kContrast), 45) << "A's edit is gone";
            EXPECT_EQ(valueOf(onA, kKeyFilterMode), colourMode);
            EXPECT_TRUE(unsaved(imageAt(a))) << "A's unsaved mark is cleared";
            EXPECT_EQ(valueOf(onB, kContrast), 0);
            EXPECT_EQ(valueOf(onB, kKeyFilterMode), colourMode);
            EXPECT_FALSE(unsaved(imageAt(b)));
            EXPECT_EQ(valueOf(*peer(w).currentParams(), kContrast), 0) << "the window shows the current photograph";
            EXPECT_EQ(slider(w, kContrast)->EditBox()->text().toInt(), 0);
            EXPECT_EQ(peer(w).undoList().size(), steps) << "a look only shown is no undo step";
        } else {
            for (const MediaParams& params : {onA, onB}) {
                EXPECT_EQ(valueOf(params, kKeyFilterMode), kModeBlackAndWhite) << "the clicked look stays";
                EXPECT_EQ(valueOf(params, kContrast), 15);
            }
            EXPECT_TRUE(unsaved(imageAt(b))) << "a clicked look is an edit";
            EXPECT_EQ(peer(w).undoList().size(), steps + 1);
        }
        w->close();
        EXPECT_EQ(w->questions, 1) << qPrintable(what) << ": closing asks about the unsaved edits";
        QFile::remove(SettingsManager::instance()->SettingAbsolutePath(nightPan));
    }
}

// Ctrl+S applies and selects the saved look while the pointer is elsewhere.
// The first hover on another photograph afterwards starts from that
// photograph's own look, and leaving gives it back: the saved photograph's
// look never reaches it. The same once the saved preset has been deleted
// with the browser's delete button.
TEST_F(WindowTest, AHoverAfterCtrlSStartsFromTheHoveredPhotographsOwnLook)
{
    SettingsManager* library = SettingsManager::instance();
    const auto removeSaved = [library] {
        for (const char* name : {"Keep A", "Keep B"}) {
            const QString key = library->FindSettingKey(QStringLiteral("Mine"), QLatin1String(name), true);
            if (!key.isEmpty())
                QFile::remove(library->SettingAbsolutePath(key));
        }
        library->scanForImportedSettings();
    };
    for (const bool deleteSaved : {false, true}) {
        removeSaved();
        const QString a = QStringLiteral("/photos/a.jpg");
        const QString b = QStringLiteral("/photos/b.jpg");
        PresetSavingWindow* w = open<PresetSavingWindow>(1, {a, b});
        ASSERT_TRUE(selectImage(w, a));
        const int colourMode = valueOf(*peer(w).currentParams(), kKeyFilterMode);
        ASSERT_NE(colourMode, kModeBlackAndWhite);
        auto* filmMode = qobject_cast<ToolButtonControl*>(w->registeredControl(kKeyFilterMode));
        ASSERT_NE(filmMode, nullptr);
        filmMode->button(kModeBlackAndWhite)->click();
        w->nextName = QStringLiteral("Keep A");
        trigger(w, QStringLiteral("Save Current Preset..."));
        slider(w, kKeyExposure)->SetValueAndNotify(2);
        w->nextName = QStringLiteral("Keep B");
        trigger(w, QStringLiteral("Save Current Preset..."));
        const QString keepA = library->FindSettingKey(QStringLiteral("Mine"), QStringLiteral("Keep A"), true);
        const QString keepB = library->FindSettingKey(QStringLiteral("Mine"), QStringLiteral("Keep B"), true);
        ASSERT_FALSE(keepA.isEmpty());
        ASSERT_FALSE(keepB.isEmpty());
        SettingsScene* presets = peer(w).settingsWidget()->scene();
        ASSERT_EQ(presets->currentKey(), keepB) << "the saved look is selected";
        if (deleteSaved) {
            MessageBoxAnswerer yes(Qt::Key_Return, QStringLiteral("Yes"));
            peer(w).settingsWidget()->deleteButton->click();
            ASSERT_TRUE(library->FindSettingKey(QStringLiteral("Mine"), QStringLiteral("Keep B"), true).isEmpty());
        }
        ASSERT_TRUE(selectImage(w, b));
        ASSERT_EQ(MediaItemPtr(presets->currentImage), imageAt(b));
        const int steps = peer(w).undoList().size();

        pointerIntoBrowser(w, QEvent::Enter);
        presets->hoverPreview(keepA);
        EXPECT_EQ(valueOf(imageAt(b)->GetParams(), kKeyFilterMode), kModeBlackAndWhite) << "the hover shows Keep A";
        pointerIntoBrowser(w, QEvent::Leave);

        const QString what = QStringLiteral("deleted %1").arg(deleteSaved);
        for (const MediaParams& params : {imageAt(b)->GetParams(), *peer(w).currentParams()}) {
            EXPECT_EQ(valueOf(params, kKeyFilterMode), colourMode) << qPrintable(what) << ": B keeps its own look";
            EXPECT_EQ(valueOf(params, kKeyExposure), 0) << qPrintable(what) << ": A's exposure reached B";
        }
        EXPECT_FALSE(unsaved(imageAt(b))) << qPrintable(what);
        EXPECT_EQ(peer(w).undoList().size(), steps) << qPrintable(what);
        EXPECT_EQ(valueOf(imageAt(a)->GetParams(), kKeyFilterMode), kModeBlackAndWhite) << "A keeps its look";
        EXPECT_EQ(valueOf(imageAt(a)->GetParams(), kKeyExposure), 2);
        closeWindow();
    }
    removeSaved();
}

// Started as an external editor, Apply finishes the batch once two or more
// images are selected in the image browser; its tooltip says so.
TEST_F(WindowTest, TheExternalEditorsApplyTooltipCountsTheImagesSelectedInTheBrowser)
{
    const QString batch = QStringLiteral("Finish the batch session. The current setting will be applied to any "
                                         "unmodified images in the batch list. (Enter)");
    const QString single = QStringLiteral("Apply the filter with the current setting (Enter)");
    const QString a = QStringLiteral("/photos/a.jpg");
    const QString b = QStringLiteral("/photos/b.jpg");
    const QString c = QStringLiteral("/photos/c.jpg");
    FilterWindow* w = open(2, {a, b, c});
    BrowserItem* strip = w->mainScene()->browserItem();
    ASSERT_TRUE(selectImage(w, a));
    EXPECT_EQ(peer(w).okButton()->toolTip(), single);
    for (const QString& more : {b, c}) {
        strip->addToSelection(strip->thumbnailFor(imageAt(more)));
        // The tooltip follows at the next change of the current image.
        w->currentImageChanged(imageAt(a));
        EXPECT_EQ(peer(w).okButton()->toolTip(), batch) << qPrintable(more);
    }
    ASSERT_TRUE(selectImage(w, b));
    EXPECT_EQ(peer(w).okButton()->toolTip(), single);

    // Select All and Deselect Images keep the current image; the tooltip
    // follows all the same, and so it does for a second image added.
    auto action = [w](const char* text) {
        for (QAction* a : peer(w).editMenu()->actions())
            if (a->text() == QLatin1String(text))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(action("Select All"), nullptr);
    ASSERT_NE(action("Deselect Images"), nullptr);
    action("Select All")->trigger();
    EXPECT_EQ(w->mainScene()->selectedItems()->size(), 3);
    EXPECT_EQ(peer(w).okButton()->toolTip(), batch) << "after Select All";
    action("Deselect Images")->trigger();
    EXPECT_EQ(w->mainScene()->selectedItems()->size(), 1);
    EXPECT_EQ(peer(w).okButton()->toolTip(), single) << "after Deselect Images";
    strip->addToSelection(strip->thumbnailFor(imageAt(c)));
    EXPECT_EQ(peer(w).okButton()->toolTip(), batch) << "after a second image joined";
}

// The window's question before a preset is deleted keeps the file on Return:
// No is its default; Yes deletes.
TEST_F(WindowTest, ThePresetDeleteQuestionKeepsTheFileOnReturn)
{
    open(1, {QStringLiteral("/photos/a.jpg")});
    const QString nightPan = writeNightPan();
    ASSERT_FALSE(nightPan.isEmpty());
    SettingsManager* library = SettingsManager::instance();
    const QString path = library->SettingAbsolutePath(nightPan);
    ASSERT_TRUE(QFile::exists(path));
    {
        MessageBoxAnswerer answerer(Qt::Key_Return);
        library->DeleteSetting(nightPan, false);
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts.value(0),
                  QStringLiteral("Are you sure you want to delete 'Night Pan'? This operation cannot be undone."));
        EXPECT_EQ(answerer.defaults.value(0), QStringLiteral("&No"));
        EXPECT_TRUE(QFile::exists(path)) << "Return deleted the preset";
    }
    MessageBoxAnswerer yes(Qt::Key_Return, QStringLiteral("Yes"));
    library->DeleteSetting(nightPan, false);
    EXPECT_FALSE(QFile::exists(path));
}
