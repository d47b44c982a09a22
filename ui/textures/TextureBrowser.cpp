/*
 * Holds the live state of the three overlay layers and reports a change to one as its whole text
 * through ValueChanged. Texts from outside and from the chooser slots pass through showConfig,
 * which brings the layer, its group box and its widgets into step; buttons and sliders change a
 * single field and then call applyLayer. Each layer also has a saved text to return to after
 * trying out textures. The suppressUndo and randomApplying flags are set around nested calls so
 * that one user choice does not produce several undo steps.
 */
#include "ui/textures/TextureBrowser.h"

#include "app/shell/UsageCounters.h"
#include "params/ParameterKeys.h"
#include "render/overlay/TextureSource.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/textures/TextureSwitchControl.h"
#include "ui/textures/TextureSwitchPopup.h"

#include <QGroupBox>
#include <QPushButton>

// The keys come first because buildUi looks up the default layer texts by key and hands the keys
// to the chooser slots. The saved texts end up empty, which onRestoreConfig takes as nothing to
// restore.
TextureBrowser::TextureBrowser(ITextureBrowserWindow* window)
    : window(window)
{
    layers[BorderIndex].key = kKeyBorderLayer;
    layers[LeakIndex].key = kKeyLightLeakLayer;
    layers[TextureIndex].key = kKeyTexturesLayer;
    rng.reseedFromTime();
    buildUi();
    for (LayerUi& ui : layers)
        ui.saved.clear();
}

TextureBrowser::~TextureBrowser() = default;

QVector<int> TextureBrowser::GetKeys() const
{
    return {kKeyBorderLayer,    kKeyTexturesLayer,        kKeyLightLeakLayer,
            kKeyTextureOpacity, kKeyTextureProtectCenter, kKeyTextureCenter};
}

TextureBrowser::LayerUi* TextureBrowser::layerFor(int key)
{
    for (LayerUi& ui : layers) {
        if (ui.key == key)
            return &ui;
    }
    return nullptr;
}

// The text is built from the live layer at the moment of the call. While randomPick is still
// inside the slot's applyTexture, it therefore carries the old flips, as the new ones are drawn
// afterwards.
void TextureBrowser::pendingLayerConfig(int& key, QString& text) const
{
    key = 0;
    text.clear();
    if (!randomApplying)
        return;
    for (const LayerUi& ui : layers) {
        if (ui.key == randomKey) {
            key = ui.key;
            text = ui.layer.toString();
        }
    }
}

// The value goes out before the undo step, so a directly connected listener already has the new
// layer when asked to record it. An unknown key emits nothing.
void TextureBrowser::applyLayer(int key, bool addUndo)
{
    LayerUi* ui = layerFor(key);
    if (!ui)
        return;
    emit ValueChanged(key, ui->layer.toString());
    if (addUndo)
        emit AddUndoStep();
}

bool TextureBrowser::textureListed(const LayerUi& ui, const QString& name) const
{
    // Documents name textures by bare file names only; anything else would
    // not render, so it is shown switched off.
    return isBareTextureName(name) && ui.slot->popup()->findTextureByFileName(name) != nullptr;
}

// Works on layers that lack some widgets: the border has no opacity slider and the light effect no
// invert button, and those null pointers are skipped. The group box is left out of the list, so a
// layer that is off can still be ticked on again.
void TextureBrowser::setLayerWidgetsEnabled(LayerUi& ui, bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui.slot, ui.randomButton, ui.hFlipButton, ui.vFlipButton,
                                                      ui.invertButton, ui.zoomSlider, ui.opacitySlider}) {
        if (w)
            w->setEnabled(enabled);
    }
}

// One of the two layers being on is enough; the border does not count. It reads the layers'
// enabled flags, so callers must update those first.
void TextureBrowser::updateProtectEnabled()
{
    const bool on = layers[TextureIndex].layer.enabled || layers[LeakIndex].layer.enabled;
    if (protectControl)
        protectControl->setEnabled(on);
    if (placeControl)
        placeControl->setEnabled(on);
}

// Makes the layer and its widgets follow a layer text. With report false the caller must call
// applyLayer itself, after any further changes to the layer.
void TextureBrowser::showConfig(LayerUi& ui, const QString& text, bool report)
{
    // While undo is suppressed the choice is provisional, so the saved text is kept for
    // onRestoreConfig to go back to.
    if (!suppressUndo)
        ui.saved = text;
    ui.layer.fromString(text);
    // A name with a path fails the first test and never reaches the slot. A text that says enabled
    // but names a texture the slot cannot select leaves the layer off.
    const bool found = isBareTextureName(ui.layer.name) && ui.slot->selectTextureByPath(ui.layer.name);
    ui.layer.enabled = found && ui.layer.enabled;
    // QGroupBox emits clicked for user action but not for setChecked, so this does not run the
    // enable handlers and report the layer a second time.
    ui.group->setChecked(ui.layer.enabled);
    ui.layer.enabled = ui.group->isChecked();
    setLayerWidgetsEnabled(ui, ui.layer.enabled);
    updateProtectEnabled();
    if (report)
        applyLayer(ui.key, !suppressUndo);
}

// An empty value is ignored rather than treated as a reset. A layer text is shown and reported
// first, then its zoom and opacity are handed to the sliders.
void TextureBrowser::SetValueWithKey(int key, QVariant value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return;
    if (LayerUi* ui = layerFor(key)) {
        showConfig(*ui, text, true);
        // The layer stores opacity as a fraction and the slider works in percent: 0.5 is passed as
        // 50.
        ui->zoomSlider->SetValueAndNotify(double(ui->layer.zoom));
        if (ui->opacitySlider)
            ui->opacitySlider->SetValueAndNotify(double(ui->layer.opacity) * 100.0);
        return;
    }
    if (key == kKeyTextureProtectCenter && protectControl)
        protectControl->SetValueAndNotify(value.toInt());
}

void TextureBrowser::applyTextureConfig(int key, const QString& text)
{
    LayerUi* ui = layerFor(key);
    if (!ui || text.isEmpty())
        return;
    showConfig(*ui, text, false);
    // A newly chosen texture keeps the zoom and opacity the user set. The
    // layer is reported once, as it ends up, so that one choice is one undo
    // step and the window never holds a zoom the panel does not show.
    ui->layer.zoom = float(ui->zoom);
    // With the slider's last opacity at 80, a chosen text holding 0.3 ends up as 0.8. The border
    // has no such slider and keeps the opacity of its text.
    if (ui->opacitySlider)
        ui->layer.opacity = float(ui->opacity / 100.0);
    // During a random pick the undo step is left to randomPick, which emits one after the flips
    // are set.
    applyLayer(key, !suppressUndo && !randomApplying);
}

// The flag covers just the nested call: without an undo step the saved text is not replaced
// either, so a choice being tried out can be taken back.
void TextureBrowser::onTextureSelected(int key, const QString& configStr, bool addUndo)
{
    suppressUndo = !addUndo;
    applyTextureConfig(key, configStr);
    suppressUndo = false;
    // A texture without a layer text for this key changes nothing; the
    // layer is reported as it is.
    if (configStr.isEmpty())
        applyLayer(key, false);
}

void TextureBrowser::onSaveCurrentState(int key)
{
    if (LayerUi* ui = layerFor(key))
        ui->saved = ui->layer.toString();
}

// The saved text goes through applyTextureConfig, so the zoom and opacity last set on the sliders
// win over those in the text.
void TextureBrowser::onRestoreConfig(int key)
{
    LayerUi* ui = layerFor(key);
    if (ui && !ui->saved.isEmpty())
        applyTextureConfig(key, ui->saved);
}

// The text is passed on without touching the stored layer, so a later applyLayer still reports the
// layer as it was before the preview.
void TextureBrowser::onTexturePreview(int key, QString params)
{
    emit ValueChanged(key, params);
}

void TextureBrowser::onLibraryChanged(int key)
{
    LayerUi* ui = layerFor(key);
    if (!ui)
        return;
    // A layer whose texture was deleted is switched off, like one that
    // arrives naming an unknown texture; other layers stay exactly as they
    // are, and no undo step is recorded for a rescan.
    if (!ui->saved.isEmpty()) {
        SingleLayer saved;
        saved.fromString(ui->saved);
        if (saved.enabled && !textureListed(*ui, saved.name)) {
            saved.enabled = false;
            ui->saved = saved.toString();
        }
    }
    if (ui->layer.enabled && !textureListed(*ui, ui->layer.name)) {
        ui->layer.enabled = false;
        ui->group->setChecked(false);
        setLayerWidgetsEnabled(*ui, false);
        updateProtectEnabled();
        applyLayer(key, false);
    } else if (isBareTextureName(ui->layer.name)) {
        // Selects the layer's texture in the slot again after the change of the library, for
        // layers that are off too. Nothing is reported, as the layer itself is unchanged.
        ui->slot->selectTextureByPath(ui->layer.name);
    }
}

// The flag is a pointer to a bool member of SingleLayer, which lets one function serve both flips
// and the invert of any layer.
void TextureBrowser::toggleFlag(LayerUi& ui, bool SingleLayer::*flag, const char* event)
{
    ui.layer.*flag = !(ui.layer.*flag);
    applyLayer(ui.key, true);
    countUiUsage(QString::fromLatin1(event));
}

void TextureBrowser::borderVOrientationClicked()
{
    toggleFlag(layers[BorderIndex], &SingleLayer::flipVertical, "TextureBorderVFlip");
}

void TextureBrowser::borderHOrientationClicked()
{
    toggleFlag(layers[BorderIndex], &SingleLayer::flipHorizontal, "TextureBorderHFlip");
}

void TextureBrowser::dsVOrientationClicked()
{
    toggleFlag(layers[TextureIndex], &SingleLayer::flipVertical, "TextureDSVFlip");
}

void TextureBrowser::dsHOrientationClicked()
{
    toggleFlag(layers[TextureIndex], &SingleLayer::flipHorizontal, "TextureDSHFlip");
}

void TextureBrowser::leakVOrientationClicked()
{
    toggleFlag(layers[LeakIndex], &SingleLayer::flipVertical, "TextureLeakVFlip");
}

void TextureBrowser::leakHOrientationClicked()
{
    toggleFlag(layers[LeakIndex], &SingleLayer::flipHorizontal, "TextureLeakHFlip");
}

void TextureBrowser::borderInvertClicked()
{
    toggleFlag(layers[BorderIndex], &SingleLayer::invert, "TextureBorderInvert");
}

void TextureBrowser::dsInvertClicked()
{
    toggleFlag(layers[TextureIndex], &SingleLayer::invert, "TextureDSInvert");
}

void TextureBrowser::setEnabledChecked(LayerUi& ui, bool checked, const char* enabledEvent, const char* disabledEvent)
{
    // Set before updateProtectEnabled, which reads this flag.
    ui.layer.enabled = checked;
    setLayerWidgetsEnabled(ui, checked);
    updateProtectEnabled();
    applyLayer(ui.key, !suppressUndo);
    countUiUsage(QString::fromLatin1(checked ? enabledEvent : disabledEvent));
}

void TextureBrowser::onBorderEnableChecked(bool checked)
{
    setEnabledChecked(layers[BorderIndex], checked, "TextureBorderEnabled", "TextureBorderDisabled");
}

void TextureBrowser::onDSEnableChecked(bool checked)
{
    setEnabledChecked(layers[TextureIndex], checked, "TextureDSEnabled", "TextureDSDisabled");
}

void TextureBrowser::onLLEnableChecked(bool checked)
{
    setEnabledChecked(layers[LeakIndex], checked, "TextureLeakEnabled", "TextureLeakDisabled");
}

// No undo step is made here: the slider's own AddUndoStep signal arrives through onUndoStep, so a
// stream of values need not fill the undo history. The value is also kept in ui.zoom, from where
// applyTextureConfig carries it over to the next texture. Values that are not doubles are dropped.
void TextureBrowser::zoomChanged(LayerUi& ui, const QVariant& val)
{
    if (val.type() != QVariant::Double)
        return;
    ui.layer.zoom = float(val.toDouble());
    applyLayer(ui.key, false);
    ui.zoom = val.toDouble();
}

// Takes whole percent and drops other types: 35 is stored as 0.35 in the layer and as 35 in
// ui.opacity.
void TextureBrowser::opacityChanged(LayerUi& ui, const QVariant& val)
{
    if (val.type() != QVariant::Int)
        return;
    ui.layer.opacity = float(val.toInt() / 100.0);
    applyLayer(ui.key, false);
    ui.opacity = val.toInt();
}

void TextureBrowser::borderZoomChanged(int, QVariant val)
{
    zoomChanged(layers[BorderIndex], val);
}

void TextureBrowser::zoomLLChanged(int, QVariant val)
{
    zoomChanged(layers[LeakIndex], val);
}

void TextureBrowser::zoomDSChanged(int, QVariant val)
{
    zoomChanged(layers[TextureIndex], val);
}

void TextureBrowser::opacLLChanged(int, QVariant val)
{
    opacityChanged(layers[LeakIndex], val);
}

void TextureBrowser::opacDSChanged(int, QVariant val)
{
    opacityChanged(layers[TextureIndex], val);
}

// The incoming key is ignored because the slider was created with key 0; the real key is put in
// here.
void TextureBrowser::protectValueChanged(int, QVariant val)
{
    emit ValueChanged(kKeyTextureProtectCenter, val);
}

void TextureBrowser::placeCenterSet(int, QVariant val)
{
    emit ValueChanged(kKeyTextureCenter, val);
}

void TextureBrowser::onUndoStep()
{
    emit AddUndoStep();
}

// Raising randomApplying keeps applyTextureConfig from adding an undo step of its own if the slot
// signals a selection meanwhile.
void TextureBrowser::randomPick(LayerUi& ui, const char* event)
{
    randomApplying = true;
    randomKey = ui.key;
    if (const TextureDefPtr def = ui.slot->randomSimilarTexture()) {
        ui.slot->applyTexture(def);
        // Three outcomes: unflipped, flipped vertically or horizontally.
        const int v = rng.nextInRange(0, 3);
        // Bit 0 means vertical and bit 1 horizontal: 0 gives no flip, 1 vertical only and 2
        // horizontal only. The flips replace those of the layer instead of adding to them.
        ui.layer.flipVertical = (v & 1) != 0;
        ui.layer.flipHorizontal = (v & 2) != 0;
    }
    // Cleared before the final report, so a listener that calls pendingLayerConfig from it gets
    // key 0 and must use the reported text.
    randomApplying = false;
    randomKey = 0;
    applyLayer(ui.key, true);
    countUiUsage(QString::fromLatin1(event));
}

void TextureBrowser::borderRandomClicked()
{
    randomPick(layers[BorderIndex], "TextureBorderRandom");
}

void TextureBrowser::llRandomClicked()
{
    randomPick(layers[LeakIndex], "TextureLeakRandom");
}

void TextureBrowser::dsRandomClicked()
{
    randomPick(layers[TextureIndex], "TextureDSRandom");
}
