/*
 * Drives a TextureBrowser panel as its window and its user would, with a FakeWindow on the other
 * side, and checks which layer texts, events and undo steps come out. Values go in through
 * SetValueWithKey(), the sliders, the popup and the dialogs; results are read from window.params,
 * window.events and window.undo. A layer is one string of 13 fields joined by "*^*", and many
 * expectations pick a field by its index. In window.events a "V" entry carries a key's new value
 * and "U" is an undo request, so tests start from a cleared list before the action they measure.
 */
#include "TextureTestSupport.h"

#include "app/shell/UsageCounters.h"
#include "params/ParameterKeys.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/textures/TextureBrowser.h"
#include "ui/textures/TextureEditDlg.h"
#include "ui/textures/TextureSwitchControl.h"
#include "ui/textures/TextureSwitchPopup.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a layer text. Field 0 is the image, 1 the blend mode, 3 the opacity (fixed at 1 here), 4
// the on/off switch, 10 and 11 the flips and 12 the zoom, so layerText("p1_rgb.jpg", true, "1.2")
// has "1" in field 4 and "1.2" in field 12. The tests read these positions with layerField(), so a
// field added or moved here shifts the indexes they expect.
QString layerText(const QString& image, bool enabled, const QString& zoom = QStringLiteral("1"),
                  const QString& blend = QStringLiteral("0"))
{
    // All four texts go into one arg() call, which fills the markers in a single pass, so a "%2"
    // inside an image name would not be replaced in turn.
    return QStringLiteral("%1*^*%2*^*0*^*1*^*%3*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*%4")
        .arg(image, blend, enabled ? QStringLiteral("1") : QStringLiteral("0"), zoom);
}

// Matches the tooltip and not the item's text, because the text under a thumbnail can be wrapped
// or cut. The first match wins. A name that is not in the list gives null, which the callers here
// pass straight on to the popup.
QListWidgetItem* itemNamed(QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->toolTip() == name)
            return list->item(i);
    }
    return nullptr;
}

// Six textures on disk, a window, and a panel with the border layer on and the other two off. The
// border category "Grunge" has two textures and "Plain" one, which the random test relies on;
// "Mine" is the one user texture.
class OverlayPanel : public ::testing::Test
{
protected:
    // The order matters: the choosers read the folders when the panel is built, so the files are
    // written first, and the window is bound before show() so that window.params receives the
    // reported layers.
    void SetUp() override
    {
        const QString f = folders.factory;
        writeTexture(f, QStringLiteral("g1"), kKeyBorderLayer, QStringLiteral("Grunge 1"), QStringLiteral("Grunge"));
        writeTexture(f, QStringLiteral("g2"), kKeyBorderLayer, QStringLiteral("Grunge 2"), QStringLiteral("Grunge"));
        writeTexture(f, QStringLiteral("p1"), kKeyBorderLayer, QStringLiteral("Plain 1"), QStringLiteral("Plain"));
        writeTexture(folders.user, QStringLiteral("mine_u"), kKeyBorderLayer, QStringLiteral("Mine"),
                     QStringLiteral("Mine"), QStringLiteral(".png"));
        writeTexture(f, QStringLiteral("l1"), kKeyLightLeakLayer, QStringLiteral("Leak 1"), QStringLiteral("Side"));
        writeTexture(f, QStringLiteral("d1"), kKeyTexturesLayer, QStringLiteral("Dust 1"), QStringLiteral("Dust"));
        panel = std::make_unique<TextureBrowser>(&window);
        window.bind(panel.get());
        // The border starts at zoom 1.2, which differs from layerText()'s default of 1, so a test
        // can tell a kept zoom from a reset one.
        show(kKeyBorderLayer, layerText(QStringLiteral("p1_rgb.jpg"), true, QStringLiteral("1.2")));
        show(kKeyLightLeakLayer, layerText(QStringLiteral("l1_rgb.jpg"), false));
        show(kKeyTexturesLayer, layerText(QStringLiteral("d1_rgb.jpg"), false));
    }

    // The window copying a set into its controls: undo requests are ignored
    // and the set becomes the undo position.
    void show(int key, const QString& text)
    {
        panel->SetValueWithKey(key, text);
        // Leaves a single undo position, from which tests count their steps. Events are cleared
        // last, because SetValueWithKey() itself adds value reports and a "U".
        window.undo = {window.params};
        window.events.clear();
    }

    const TextureBrowser::LayerUi& border() const { return panel->layerUi(TextureBrowser::BorderIndex); }
    TextureSwitchPopup* borderPopup() const { return border().slot->popup(); }
    QString borderText() const { return window.params.value(kKeyBorderLayer); }
    // The border's reports in order of arrival, with the full layer text after the key. filter()
    // matches anywhere in an entry; the trailing space keeps a longer key with the same beginning
    // from matching.
    QStringList borderReports() const { return window.events.filter(QStringLiteral("V TBLy ")); }

    // Declaration order sets the lifetimes: the panel was given a pointer to the window, so it is
    // declared last and destroyed first, and the folders outlive both.
    TextureFolders folders;
    FakeWindow window;
    std::unique_ptr<TextureBrowser> panel;
};

} // namespace

TEST_F(OverlayPanel, ShowsALayerValueAndReportsItBack)
{
    panel->SetValueWithKey(kKeyBorderLayer, layerText(QStringLiteral("g2_rgb.jpg"), true, QStringLiteral("1.3")));
    EXPECT_TRUE(border().group->isChecked());
    EXPECT_EQ(border().slot->shownTexture()->name(), QStringLiteral("Grunge 2"));
    // The slider works in whole positions, so 1.3 is compared through PositionForValue() with a
    // tolerance of one position. The layer text checked below must hold the exact 1.3.
    EXPECT_NEAR(border().zoomSlider->Slider()->value(), border().zoomSlider->PositionForValue(1.3), 1);
    EXPECT_GE(borderReports().size(), 2) << "its own report, then the zoom slider's";
    EXPECT_TRUE(window.events.contains(QStringLiteral("U")));
    EXPECT_EQ(layerField(borderText(), 12), QStringLiteral("1.3"));

    // Unknown textures, and names that are not bare file names, arrive switched off.
    for (const QString& name : {QStringLiteral("gone_rgb.jpg"), folders.factory + QStringLiteral("g1_rgb.jpg"),
                                QStringLiteral("../Textures/g1_rgb.jpg")}) {
        // The second name is the full path of g1, which does exist on disk, so it is the path in
        // the name, and not a missing file, that switches the layer off.
        panel->SetValueWithKey(kKeyBorderLayer, layerText(name, true));
        EXPECT_FALSE(border().group->isChecked()) << name.toStdString();
        EXPECT_EQ(layerField(borderText(), 4), QStringLiteral("0")) << name.toStdString();
        EXPECT_EQ(layerField(borderText(), 0), name) << "the name is kept";
    }

    // The centre, the opacity and an empty border layer are accepted without a report. The protect
    // value is the one that comes back, as one report and one undo request; the list is compared
    // whole, so an extra entry would fail.
    window.events.clear();
    panel->SetValueWithKey(kKeyTextureCenter, QStringLiteral("0.2 0.3"));
    panel->SetValueWithKey(kKeyTextureOpacity, 40);
    panel->SetValueWithKey(kKeyBorderLayer, QString());
    EXPECT_TRUE(window.events.isEmpty());
    panel->SetValueWithKey(kKeyTextureProtectCenter, 70);
    EXPECT_EQ(window.events, (QStringList{QStringLiteral("V TLpr 70"), QStringLiteral("U")}));
}

TEST_F(OverlayPanel, AChosenTextureKeepsTheZoomTheUserSet)
{
    // The zoom is set and put on the undo stack before the steps are counted, so the one step
    // expected at the end can only come from the choice.
    border().zoomSlider->SetValueAndNotify(1.3);
    window.AddStepToUndoStack();
    const int steps = window.undo.size();
    window.events.clear();
    // The chooser refuses to open during the first 300 ms after it is made, so without this wait
    // the ASSERT below would fail.
    QTest::qWait(320);
    border().slot->OnChangeTextureClicked();
    ASSERT_TRUE(borderPopup()->isShownFlag());
    borderPopup()->OnItemClicked(itemNamed(borderPopup()->iconList(), QStringLiteral("Grunge 2")));
    // One report, as the layer ends up: the texture's own scale never
    // reaches the window, and the choice is one undo step.
    const QStringList reports = borderReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(layerField(borderText(), 12), QStringLiteral("1.3"));
    EXPECT_EQ(layerField(borderText(), 0), QStringLiteral("g2_rgb.jpg"));
    EXPECT_EQ(window.undo.size(), steps + 1);
}

TEST_F(OverlayPanel, HoverPreviewsAreUndoneByACloseWithoutChoice)
{
    const QString before = borderText();
    const int steps = window.undo.size();
    QTest::qWait(320);
    border().slot->OnChangeTextureClicked();
    // A hover writes its preview into window.params just as a real change does, but sends no "U".
    // The undo list therefore stays as it was, while close() has a layer to put back.
    borderPopup()->OnListItemEntered(itemNamed(borderPopup()->iconList(), QStringLiteral("Grunge 1")));
    EXPECT_EQ(layerField(borderText(), 0), QStringLiteral("g1_rgb.jpg"));
    EXPECT_EQ(layerField(borderText(), 12), QStringLiteral("1.2")) << "previews keep the zoom";
    EXPECT_FALSE(window.events.contains(QStringLiteral("U")));
    borderPopup()->close();
    EXPECT_EQ(borderText(), before);
    EXPECT_EQ(window.undo.size(), steps);
}

// Follows an import through both modal dialogs. It has to end as one undo step with the user's
// zoom of 1.4 intact, although the layer is previewed and the folders are scanned again on the
// way.
TEST_F(OverlayPanel, ImportingAndChoosingABorderRecordsOneStep)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("Torn Edge.png"));
    writePicture(png, 300, 200, true);
    border().zoomSlider->SetValueAndNotify(1.4);
    window.AddStepToUndoStack();
    const int steps = window.undo.size();
    // The counter is compared with an earlier reading, since other tests in the same process may
    // have raised it already.
    const int imported = uiUsageCounts().value(QStringLiteral("TextureImported-Border"));
    window.events.clear();

    QTest::qWait(320);
    border().slot->OnChangeTextureClicked();
    // Registered before onAddTexture(), which does not return until the dialogs are answered. The
    // handler for the edit dialog is registered from inside the first one, after the file chooser
    // is accepted, so the two are answered in order.
    whenModal<QFileDialog>([png](QFileDialog* chooser) {
        chooser->selectFile(png);
        // QFileDialog declares accept() protected while QDialog has it public; the cast reaches
        // the same virtual function.
        static_cast<QDialog*>(chooser)->accept();
        whenModal<TextureEditDlg>([](TextureEditDlg* dialog) { dialog->okButton()->click(); });
    });
    borderPopup()->onAddTexture();

    const QString text = borderText();
    ASSERT_EQ(text.split(QStringLiteral("*^*")).size(), 13) << text.toStdString();
    // The stored file gets a suffix after the original name, while the chooser lists the texture
    // further down as plain "Torn Edge".
    EXPECT_TRUE(layerField(text, 0).startsWith(QStringLiteral("Torn Edge_"))) << text.toStdString();
    EXPECT_TRUE(layerField(text, 0).endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(QFileInfo::exists(folders.user + layerField(text, 0)));
    EXPECT_EQ(layerField(text, 4), QStringLiteral("1"));
    EXPECT_EQ(layerField(text, 12), QStringLiteral("1.4"));
    EXPECT_EQ(window.undo.size(), steps + 1);
    EXPECT_EQ(uiUsageCounts().value(QStringLiteral("TextureImported-Border")), imported + 1);
    EXPECT_FALSE(window.events.filter(QStringLiteral("V TBLy lumetra-preview-")).isEmpty()) << "the dialog previewed";
    EXPECT_TRUE(window.events.filter(QStringLiteral("V TBLy g1_rgb.jpg")).isEmpty())
        << "the rescan must not switch the layer to the first texture";

    // The chooser lists it under its category, and a later close keeps it.
    TextureSwitchPopup* popup = borderPopup();
    EXPECT_TRUE(popup->categories().contains(QStringLiteral("My Borders")));
    // Filtering hides items and leaves them in the list, so the visible names are gathered by
    // skipping hidden items.
    popup->FilterByCategory(QStringLiteral("My Borders"));
    QStringList visible;
    for (int i = 0; i < popup->iconList()->count(); ++i) {
        if (!popup->iconList()->item(i)->isHidden())
            visible << popup->iconList()->item(i)->toolTip();
    }
    EXPECT_EQ(visible, QStringList{QStringLiteral("Torn Edge")});
    popup->close();
    EXPECT_EQ(borderText(), text);
}

TEST_F(OverlayPanel, CancellingAnImportRestoresTheLayer)
{
    const QString before = borderText();
    const int imported = uiUsageCounts().value(QStringLiteral("TextureImported-Border"));
    // The visit ends at the file chooser, so no handler for the edit dialog is registered.
    whenModal<QFileDialog>([](QFileDialog* chooser) { chooser->reject(); });
    borderPopup()->onAddTexture();
    EXPECT_EQ(borderText(), before);
    EXPECT_EQ(uiUsageCounts().value(QStringLiteral("TextureImported-Border")), imported);
    // One texture is three files: picture, thumbnail and descriptor. A count of 3 therefore leaves
    // room for mine_u alone.
    EXPECT_EQ(QDir(folders.user).entryList(QDir::Files).size(), 3) << "only the texture that was there";
}

// Edits "Mine" twice: first while the layer shows another texture, then while it shows "Mine"
// itself. Both times the dialog's previews pass through the layer and have to be taken back, while
// the edit stays in the texture's own record.
TEST_F(OverlayPanel, EditLeavesTheCurrentLayerAsItWas)
{
    for (const QString& current : {QStringLiteral("p1_rgb.jpg"), QStringLiteral("mine_u.png")}) {
        show(kKeyBorderLayer, layerText(current, true, QStringLiteral("1.2")));
        const QString before = borderText();
        const int steps = window.undo.size();
        borderPopup()->DoSetup();
        borderPopup()->setContextTexture(borderPopup()->findTextureByFileName(QStringLiteral("mine_u.png")));
        // Stays -1 if the dialog handler does not run, and ASSERT_GE below then stops the test.
        int blend = -1;
        whenModal<TextureEditDlg>([&blend](TextureEditDlg* dialog) {
            QComboBox* modes = dialog->blendList();
            // Steps to the next mode and wraps at the end, so with two or more modes the new one
            // always differs from the current one; with 5 modes, index 4 goes to 0.
            modes->setCurrentIndex((modes->currentIndex() + 1) % modes->count()); // previews the new mode
            blend = modes->currentData().toInt();
            // Each pass adds one "!", so the name goes from "Mine" to "Mine!" and then "Mine!!";
            // the startsWith() check below holds for both.
            dialog->nameEdit()->setText(dialog->nameEdit()->text() + QStringLiteral("!"));
            dialog->okButton()->click();
        });
        borderPopup()->onEditTexture();
        ASSERT_GE(blend, 0);
        EXPECT_FALSE(window.events.filter(QStringLiteral("V TBLy mine_u.png*^*%1*^*").arg(blend)).isEmpty())
            << "the dialog previewed the edit";
        EXPECT_EQ(borderText(), before) << current.toStdString();
        EXPECT_EQ(window.undo.size(), steps);
        // Looked up after the edit and not held from before it. This record carries the new blend
        // mode, while the layer text keeps the mode it had.
        const TextureDefPtr edited = borderPopup()->findTextureByFileName(QStringLiteral("mine_u.png"));
        ASSERT_TRUE(edited);
        EXPECT_TRUE(edited->name().startsWith(QStringLiteral("Mine!")));
        EXPECT_EQ(layerField(edited->layerConfig(kKeyBorderLayer), 1), QString::number(blend));
    }
    EXPECT_EQ(border().slot->shownTexture()->name(), QStringLiteral("Mine!!")) << "the slot shows the new name";
}

TEST_F(OverlayPanel, DeletingTheTextureALayerUsesSwitchesItOff)
{
    // Another texture: the layer stays exactly as it is.
    const QString before = borderText();
    const int steps = window.undo.size();
    borderPopup()->DoSetup();
    // Answers the question that precedes a deletion with yes. The hook stays in place for the
    // second deletion below.
    borderPopup()->confirmDelete = [](const QString&) { return true; };
    writeTexture(folders.user, QStringLiteral("other_u"), kKeyBorderLayer, QStringLiteral("Other"),
                 QStringLiteral("Mine"), QStringLiteral(".png"));
    // The file was written after the panel was built, so the folders have to be scanned again
    // before the lookup can find it.
    borderPopup()->ScanTextures();
    borderPopup()->setContextTexture(borderPopup()->findTextureByFileName(QStringLiteral("other_u.png")));
    borderPopup()->onDeleteTexture();
    EXPECT_EQ(borderText(), before);
    EXPECT_TRUE(borderReports().isEmpty());
    EXPECT_EQ(window.undo.size(), steps);

    // The layer's own texture: switched off, the name kept, no undo step.
    show(kKeyBorderLayer, layerText(QStringLiteral("mine_u.png"), true, QStringLiteral("1.2")));
    const TextureDefPtr held = border().slot->shownTexture();
    borderPopup()->setContextTexture(borderPopup()->findTextureByFileName(QStringLiteral("mine_u.png")));
    borderPopup()->onDeleteTexture();
    EXPECT_EQ(layerField(borderText(), 4), QStringLiteral("0"));
    EXPECT_EQ(layerField(borderText(), 0), QStringLiteral("mine_u.png"));
    EXPECT_FALSE(border().group->isChecked());
    EXPECT_FALSE(window.events.contains(QStringLiteral("U")));
    EXPECT_EQ(held->name(), QStringLiteral("Mine")) << "the record the slot showed is still valid";
    // Closing the chooser now does not bring the deleted texture back on.
    panel->onRestoreConfig(kKeyBorderLayer);
    EXPECT_EQ(layerField(borderText(), 4), QStringLiteral("0"));
}

// Makes sixty picks from a category of two. The layer is not shown afresh in between, so each
// round starts from the texture the round before it left.
TEST_F(OverlayPanel, RandomPicksStayInTheCategoryAndNeverFlipBothWays)
{
    show(kKeyBorderLayer, layerText(QStringLiteral("g1_rgb.jpg"), true));
    QSet<QString> flips;
    for (int i = 0; i < 60; ++i) {
        window.pendingSeen.clear();
        panel->borderRandomClicked();
        const QString text = borderText();
        const QString image = layerField(text, 0);
        EXPECT_TRUE(image == QStringLiteral("g1_rgb.jpg") || image == QStringLiteral("g2_rgb.jpg"));
        // The two flip fields joined give "00", "01" or "10", and all three have to turn up. If
        // they are equally likely, sixty rounds miss one with a chance of about 3 × (2/3)^60, less
        // than one in ten billion.
        flips.insert(layerField(text, 10) + layerField(text, 11));
        // The list was cleared just before the click, so its first entry is what the panel gave as
        // pending during this pick. It has to name the new texture already, not the one being
        // replaced.
        ASSERT_FALSE(window.pendingSeen.isEmpty());
        EXPECT_EQ(window.pendingSeen.first().first, kKeyBorderLayer);
        EXPECT_EQ(layerField(window.pendingSeen.first().second, 0), image) << "the pending layer names the pick";
        EXPECT_FALSE(panel->randomPickInProgress());
    }
    EXPECT_FALSE(flips.contains(QStringLiteral("11"))) << "never both flips";
    EXPECT_EQ(flips.size(), 3);
    // Both variables start with values the call has to overwrite, so 0 and an empty text prove
    // that nothing is left pending after the picks.
    int key = -1;
    QString pending = QStringLiteral("x");
    panel->pendingLayerConfig(key, pending);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(pending.isEmpty());

    // Alone in its category: the texture and flips stay, the layer is reported.
    show(kKeyBorderLayer, layerText(QStringLiteral("p1_rgb.jpg"), true));
    const QString before = borderText();
    const int counted = uiUsageCounts().value(QStringLiteral("TextureBorderRandom"));
    panel->borderRandomClicked();
    EXPECT_EQ(borderText(), before);
    EXPECT_EQ(window.events.last(), QStringLiteral("U"));
    EXPECT_EQ(uiUsageCounts().value(QStringLiteral("TextureBorderRandom")), counted + 1);
}

// The protect controls are on when the light leak or the texture layer is on; the border has no
// say, as the first row shows with the border alone.
TEST_F(OverlayPanel, ProtectControlsFollowTextureAndLightEffect)
{
    const auto& leak = panel->layerUi(TextureBrowser::LeakIndex);
    const auto& texture = panel->layerUi(TextureBrowser::TextureIndex);
    const struct
    {
        bool border;
        bool leak;
        bool texture;
        bool protect;
    } cases[] = {
        {true, false, false, false},
        {false, true, false, true},
        {false, false, true, true},
        {true, true, true, true},
    };
    for (const auto& c : cases) {
        border().group->setChecked(c.border);
        // The handlers are called by hand after setChecked(), so the result does not hang on which
        // group box signal the panel listens to. Each row sets all three layers, because their
        // state carries over from the row before.
        panel->onBorderEnableChecked(c.border);
        leak.group->setChecked(c.leak);
        panel->onLLEnableChecked(c.leak);
        texture.group->setChecked(c.texture);
        panel->onDSEnableChecked(c.texture);
        EXPECT_EQ(panel->protectSlider()->isEnabled(), c.protect);
        EXPECT_EQ(panel->protectLocationControl()->isEnabled(), c.protect);
        // The zoom slider follows its own layer: in the second row the light leak enables the
        // protect controls while this slider stays off.
        EXPECT_EQ(texture.zoomSlider->isEnabled(), c.texture);
    }
}

TEST_F(OverlayPanel, SliderReportsOfTheWrongTypeChangeNothing)
{
    const QString before = borderText();
    panel->borderZoomChanged(0, 2);
    EXPECT_EQ(borderText(), before);
    panel->borderZoomChanged(0, 1.25);
    EXPECT_EQ(layerField(borderText(), 12), QStringLiteral("1.25"));
    const QString leakBefore = window.params.value(kKeyLightLeakLayer);
    panel->opacLLChanged(0, 0.5);
    EXPECT_EQ(window.params.value(kKeyLightLeakLayer), leakBefore);
    panel->opacLLChanged(0, 50);
    EXPECT_EQ(layerField(window.params.value(kKeyLightLeakLayer), 3), QStringLiteral("0.5"));
}

// Has a suite name of its own because googletest does not allow TEST and TEST_F in one suite. No
// textures are written and no values are sent, so the first checks see the panel as its
// constructor left it.
TEST(OverlayPanelLayout, OpacityStartsFullAndResetsToTheRegisteredDefault)
{
    TextureFolders folders;
    FakeWindow window;
    TextureBrowser panel(&window);
    window.bind(&panel);
    const auto& texture = panel.layerUi(TextureBrowser::TextureIndex);
    const auto& leak = panel.layerUi(TextureBrowser::LeakIndex);
    // The slider counts in percent and the layer in fractions, so 100 here matches 1.0 in
    // layer.opacity.
    EXPECT_EQ(texture.opacitySlider->Slider()->value(), texture.opacitySlider->PositionForValue(100));
    EXPECT_FLOAT_EQ(texture.layer.opacity, 1.0f);
    EXPECT_FLOAT_EQ(leak.layer.opacity, 1.0f);
    EXPECT_FALSE(panel.layerUi(TextureBrowser::BorderIndex).opacitySlider);
    // The dust layer's registered default has opacity 0.6.
    texture.opacitySlider->ResetToDefaults();
    // The reset goes to 0.6 and not back to the starting 1.0, and the window is told of the new
    // layer.
    EXPECT_EQ(layerField(window.params.value(kKeyTexturesLayer), 3), QStringLiteral("0.6"));
    // Compared as a list, so the order of the keys counts as well as which ones are there.
    EXPECT_EQ(panel.GetKeys(), (QVector<int>{kKeyBorderLayer, kKeyTexturesLayer, kKeyLightLeakLayer, kKeyTextureOpacity,
                                             kKeyTextureProtectCenter, kKeyTextureCenter}));
}
