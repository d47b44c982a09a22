/*
 * Keeps the controls of the effect pane in step with the parameter values, the saved preferences
 * and the current image. setControlValue is the hub: each case takes a changed value and enables,
 * shows or hides the controls that depend on it. The grain switch lives in the preferences and is
 * read again at each use, so handlers store it before they apply it. Control pointers may be null
 * while a section is not built, so they are checked before use. The save helpers filter the
 * current set by its film mode, and the vignette and Bokeh code reads through the same filter.
 */
#include "ui/window/LumetraWindow.h"

#include "app/shell/UsageCounters.h"
#include "app/shell/Preferences.h"
#include "imageio/ImageIO2.h"
#include "imageio/ImageIO2Factory.h"
#include "params/GeneralFilter.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "ui/browser/MainScene.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/curves/ToneCurveControl.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/regions/InPreviewRegionsControl.h"
#include "ui/textures/TextureBrowser.h"
#include "ui/toning/SplitToning.h"

#include <QApplication>
#include <QGroupBox>
#include <QScreen>
#include <QSettings>

namespace {

// The key is built from the current filter name, so the switch is stored separately for each
// filter.
QString disableGrainKey()
{
    return Preferences::filterKey(FilterWindow::currentFilterName(), Preferences::kDisableGrain);
}

void writeDisableGrain(bool disable)
{
    QSettings().setValue(disableGrainKey(), disable);
}

void setVisibleIfAny(QWidget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

} // namespace

// The stored flag has the opposite sense, so a missing entry reads as false and means that grain
// is on.
bool globalGrainEnabled()
{
    return !QSettings().value(disableGrainKey(), false).toBool();
}

// Without a screen screenDpi() gives -1, which falls into the first branch and yields 260 + 28 =
// 288.
int paneWidthForDpi(int dpi)
{
    // 260 and 280 pixels of controls at normal and large fonts, and a width
    // that grows with the resolution beyond; 28 pixels of frame on top.
    if (dpi <= 96)
        return 288;
    if (dpi <= 120)
        return 308;
    return 5 * dpi - 352;
}

LumetraWindow::LumetraWindow(QWidget* parent)
    : FilterWindow(parent)
{
    uiStateValues()[QStringLiteral("GlobalGrain")] =
        globalGrainEnabled() ? QStringLiteral("On") : QStringLiteral("Off");
}

LumetraWindow::~LumetraWindow() = default;

// ---------------------------------------------------------------- grain switch

void LumetraWindow::applyGrainEnabled(bool enabled)
{
    // The global switch wins over the argument: applyGrainEnabled(true) still dims the section
    // while grain is switched off in the preferences.
    const bool effective = enabled && globalGrainEnabled();
    if (m_grainRollUp)
        m_grainRollUp->SetDimmed(!effective);
    // The casts give the list one common element type, since the members are pointers to different
    // widget classes.
    for (QWidget* part : {static_cast<QWidget*>(m_grainPresets), static_cast<QWidget*>(m_grainAmountBox),
                          static_cast<QWidget*>(m_grainTypeBox), static_cast<QWidget*>(m_grainSizeBox)})
        if (part)
            part->setEnabled(effective);
}

void LumetraWindow::applyPreferences()
{
    // Visibility is settled before the scene is laid out again, so that the new layout already
    // reflects a hidden or restored Grain section.
    const bool grain = globalGrainEnabled();
    if (m_grainRollUp)
        m_grainRollUp->setVisible(grain);
    applyGrainEnabled(grain);
    if (MainScene* scene = mainScene())
        scene->refreshLayout();
}

void LumetraWindow::ClickedDisableGrain(int disable)
{
    // The argument is a check state of the "disable" box: 0 (unticked) enables grain, any other
    // value disables it.
    ClickedDisableGrainBool(disable == 0);
}

void LumetraWindow::ClickedDisableGrainBool(bool enable)
{
    // The preference must be written first, because applyGrainEnabled() reads it back; with the
    // old value still stored, switching grain on would leave the section dimmed.
    writeDisableGrain(!enable);
    applyGrainEnabled(enable);
    countUiUsage(QStringLiteral("EnableGrainToggled"));
}

// ---------------------------------------------------------------- dependent controls

void LumetraWindow::setControlValue(int key, QVariant value)
{
    // Only registered controls are touched: a section that is not built
    // leaves its dependents alone.
    auto enable = [this](int dependent, bool on) {
        if (ParameterControl* control = registeredControl(dependent))
            control->setEnabled(on);
    };
    // Reads another key of the current set and falls back to the registry default. For the key
    // being changed the cases use the passed value instead, so they do not depend on the set
    // having been updated already.
    auto current = [this](int k) {
        const MediaParamsPtr params = currentParameters();
        return params->contains(k) ? params->value(k) : ParameterRegistry::instance().defaultValue(k);
    };

    switch (key) {
    case kKeyFilterMode: {
        const bool blackAndWhite = value.toInt() == kModeBlackAndWhite;
        setVisibleIfAny(m_colorSaturationPresets, !blackAndWhite);
        setVisibleIfAny(m_colorSensitivityPresets, blackAndWhite);
        setVisibleIfAny(m_colorToneCurve, !blackAndWhite);
        setVisibleIfAny(m_grayToneCurve, blackAndWhite);
        setVisibleIfAny(m_sharpenBrightnessOnly, !blackAndWhite);
        setVisibleIfAny(m_grainColorVariation, !blackAndWhite);
        // The two editors share their curves but only the one on screen
        // followed the edits: the one coming up starts from the current
        // curves, so editing it does not bring back an older curve.
        if (ToneCurveControl* shown = blackAndWhite ? m_grayToneCurve : m_colorToneCurve) {
            // Loading the curves must not look like edits by the user, so signals are held back.
            // The earlier blocking state is put back rather than plain false, which keeps a block
            // set by a caller in force.
            const bool blocked = shown->blockSignals(true);
            for (int curve : {kKeyCurveRgb, kKeyCurveRed, kKeyCurveGreen, kKeyCurveBlue})
                shown->SetValueWithKey(curve, current(curve));
            shown->blockSignals(blocked);
        }
        if (m_splitToning)
            m_splitToning->UpdateGradient();
        // Swapping visible controls changes the height the pane asks for, so the layouts around it
        // are told to query the size again.
        updateGeometry();
        if (QWidget* rightPane = rightPaneWidget())
            rightPane->updateGeometry();
        break;
    }
    case kKeyFilterDensity: enable(kKeyFilterColor, value.toInt() > 0); break;
    case kKeySharpenAmount: {
        const bool on = value.toDouble() > 0;
        for (int dependent : {kKeySharpenRadius, kKeySharpenThreshold, kKeySharpenBrightnessOnly})
            enable(dependent, on);
        break;
    }
    case kKeyBlurOpacity:
        enable(kKeyBlurRadius, value.toInt() > 0);
        enable(kKeyBlurLens, value.toInt() > 0);
        break;
    case kKeyGrainStrength: {
        // Both a positive strength and the global switch are needed. With strength 20 and
        // automatic size off, the film format stays disabled while the other dependents are
        // enabled.
        const bool on = value.toDouble() > 0 && globalGrainEnabled();
        const bool automatic = current(kKeyGrainSizeAutomatic).toBool();
        for (int dependent : {kKeyGrainShadow, kKeyGrainMidtone, kKeyGrainHighlight, kKeyGrainRoughness,
                              kKeyGrainColorVariation, kKeyGrainSizeAutomatic})
            enable(dependent, on);
        enable(kKeyGrainFilmFormat, on && automatic);
        // Both size sliders get the same enabled state; which of them is on screen is decided by
        // the automatic-size case below.
        enable(kKeyGrainSizeRelative, on);
        enable(kKeyGrainSizeAbsolute, on);
        break;
    }
    case kKeyGrainSizeAutomatic: {
        const double strength = current(kKeyGrainStrength).toDouble();
        const bool automatic = value.toBool();
        enable(kKeyGrainFilmFormat, strength > 0 && automatic);
        ParameterControl* relative = registeredControl(kKeyGrainSizeRelative);
        ParameterControl* absolute = registeredControl(kKeyGrainSizeAbsolute);
        // The sliders are swapped only when both exist, so one of the two is always left showing.
        if (relative && absolute) {
            relative->setVisible(automatic);
            absolute->setVisible(!automatic);
        }
        break;
    }
    case kKeyInfraredHalationOpacity: enable(kKeyInfraredHalationSpread, value.toInt() != 0); break;
    case kKeyVignetteAmount:
    case kKeyVignetteDistortionAmount: {
        // Either amount can be the one that changed: that one comes from the argument, the other
        // from the saved set. A key left out there gives an invalid QVariant, which toInt() turns
        // into 0, meaning "off".
        const int amount = key == kKeyVignetteAmount ? value.toInt() : savedValue(kKeyVignetteAmount).toInt();
        const int distortion =
            key == kKeyVignetteDistortionAmount ? value.toInt() : savedValue(kKeyVignetteDistortionAmount).toInt();
        if (key == kKeyVignetteAmount) {
            for (int dependent : {kKeyVignetteSize, kKeyVignetteSquareness, kKeyVignetteFeather,
                                  kKeyVignetteDistortionAmount, kKeyVignetteCenter})
                enable(dependent, amount != 0);
        }
        // Distortion size needs both amounts. Amount -30 with distortion 0 enables size, feather
        // and the others but leaves this one disabled; negative amounts count as on.
        enable(kKeyVignetteDistortionSize, amount != 0 && distortion != 0);
        break;
    }
    case kKeyBokehEnable: {
        // The regions appear on the preview only while Bokeh is enabled and its section is open;
        // without a roll-up the value alone decides.
        bool show = value.toBool();
        if (m_bokehRollUp)
            show = show && m_bokehRollUp->IsExpanded();
        if (m_regionsControl)
            m_regionsControl->QGraphicsItem::setVisible(show);
        break;
    }
    case kKeyBokehAmount:
        enable(kKeyBokehGrainStrength, value.toInt() > 0);
        enable(kKeyBokehGrainSize, value.toInt() > 0);
        break;
    case kKeyBokehZoom: enable(kKeyBokehTwist, value.toInt() != 0); break;
    // "Internal&Circle" gets creaminess only, "Internal&Heart" adds rotation, and other built-in
    // shapes add curvature as well. A shape without the "Internal" prefix gets rotation only.
    case kKeyApertureShape: {
        const QString shape = value.toString();
        const bool builtIn = shape.startsWith(QLatin1String("Internal"));
        const QString circle = QStringLiteral("Internal&Circle");
        const QString heart = QStringLiteral("Internal&Heart");
        enable(kKeyApertureRotation, shape != circle);
        enable(kKeyBokehCreaminess, builtIn);
        enable(kKeyApertureCurvature, builtIn && shape != circle && shape != heart);
        break;
    }
    default: break;
    }
    // Disabling or hiding the focused control can leave no focus widget at all; the window then
    // takes the focus so that key presses still have a receiver.
    if (!QApplication::focusWidget())
        setFocus(Qt::TabFocusReason);
}

// ---------------------------------------------------------------- parameter sets

bool LumetraWindow::isSavedInCurrentMode(int key) const
{
    // Which keys are saved depends on the film mode. A set that holds no mode falls back to the
    // registry's answer that ignores the mode.
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const MediaParamsPtr params = currentParameters();
    return params->contains(kKeyFilterMode) ? registry.isSavedInMode(key, params->intValue(kKeyFilterMode))
                                            : registry.isSaved(key);
}

QVariant LumetraWindow::savedValue(int key) const
{
    const MediaParamsPtr params = currentParameters();
    return params->contains(key) && isSavedInCurrentMode(key) ? params->value(key) : QVariant();
}

void LumetraWindow::currentParametersForSave(MediaParams& out) const
{
    // The values are copied out before clear() empties the set. The filter asks
    // currentParameters() for the mode, so `out` must be a different object from the current set.
    out = *currentParameters();
    const MediaParams::ValueMap values = out.values();
    out.clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (isSavedInCurrentMode(it.key()))
            out.insert(it.key(), it.value());
}

void LumetraWindow::copyParameters(const MediaParams& from, MediaParams& to)
{
    // The base copy comes first, so the pending pick replaces the layer it brought over.
    FilterWindow::copyParameters(from, to);
    // A random overlay pick that has not reached the parameters yet belongs
    // to the set being copied.
    if (m_textureBrowser && m_textureBrowser->randomPickInProgress()) {
        // Key 0 means that no layer is pending, and the copied set stays as it is.
        int layerKey = 0;
        QString layerText;
        m_textureBrowser->pendingLayerConfig(layerKey, layerText);
        if (layerKey != 0)
            to.setValue(layerKey, layerText);
    }
}

// ---------------------------------------------------------------- pane

int LumetraWindow::screenDpi() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int(screen->logicalDotsPerInchX()) : -1;
}

int LumetraWindow::rightPaneWidth() const
{
    return paneWidthForDpi(screenDpi());
}

void LumetraWindow::ParaRangeControls(int range)
{
    // The exposure limit is scaled down from the integer range: 20 gives -1.0..1.0 and 100 gives
    // -3.0..3.0, while the integer sliders get -100..100.
    const float r = float(range) / 40.0f + 0.5f;
    if (m_exposureSlider)
        m_exposureSlider->SetRange(-r, r, false);
    for (IntSliderControl* slider :
         {m_contrastSlider, m_highlightsSlider, m_shadowsSlider, m_claritySlider, m_vibranceSlider})
        if (slider)
            slider->SetRange(-range, range, false);
}

// ---------------------------------------------------------------- bokeh, images, presets

void LumetraWindow::OnBokehRollUpToggled(bool visible, VxRollUpControl*)
{
    // Counterpart of the kKeyBokehEnable case for the other half of the condition: here the
    // section opened or closed. A value missing from the saved set is replaced by the registry
    // default, not read as off.
    QVariant enabled = savedValue(kKeyBokehEnable);
    if (!enabled.isValid())
        enabled = ParameterRegistry::instance().defaultValue(kKeyBokehEnable);
    if (m_regionsControl)
        m_regionsControl->QGraphicsItem::setVisible(visible && enabled.toBool());
}

void LumetraWindow::currentImageChanged(MediaItemPtr currentImage)
{
    FilterWindow::currentImageChanged(currentImage);
    // Without the check box the answer is not needed, so the image file is not opened.
    if (!m_invertSelection)
        return;
    bool mask = false;
    if (currentImage) {
        // No image, or a file without a reader, leaves `mask` false and the check box disabled.
        if (std::shared_ptr<ImageIO2> reader = createImageIO2(currentImage->GetPath()))
            mask = reader->hasMask();
    }
    m_invertSelection->setEnabled(mask);
}

void LumetraWindow::scanForImportedPartialPresets()
{
    for (PresetGroupbox* group : m_partialPresetGroups)
        group->RebuildPresetMenu();
}
