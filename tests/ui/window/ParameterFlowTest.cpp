#include "WindowFixture.h"

#include <QPushButton>

#include "library/presets/SettingsManager.h"
#include "params/FourCharCode.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/presets/SettingsWidget.h"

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
