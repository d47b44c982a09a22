#pragma once

#include "ui/window/FilterWindow.h"

#include <QList>

class CheckboxControl;
class DoubleSliderControl;
class InPreviewRegionsControl;
class IntSliderControl;
class PresetGroupbox;
class QGroupBox;
class QLabel;
class QSlider;
class SplitToning;
class TextureBrowser;
class ToneCurveControl;

// True unless the user switched grain off with "Disable Grain"; read from
// the preferences on every call, so the dialog's change counts at once.
bool globalGrainEnabled();

// The pane width in pixels for a screen of `dpi` dots per inch; a negative
// dpi stands for no screen.
int paneWidthForDpi(int dpi);

// The product's effect window: the filter window whose control pane holds
// the film-look sections (Basic, Color, Tone Curve, Strips, Vignette,
// Overlays, Focus, Grain, IR, Bokeh, with Overall Intensity pinned above
// them). Besides building the pane it keeps dependent controls in step with
// the values they depend on, applies the global grain switch, links the
// Bokeh section to the blur regions on the preview and reduces the current
// set to what its film mode saves.
class LumetraWindow : public FilterWindow
{
    Q_OBJECT
public:
    explicit LumetraWindow(QWidget* parent = nullptr);
    ~LumetraWindow() override;

    void copyParameters(const MediaParams& from, MediaParams& to) override;
    void applyPreferences() override;
    void buildControlPanel() override;
    void setControlValue(int key, QVariant value) override;
    int rightPaneWidth() const override;
    bool hasFlickrButton() const override { return false; }
    // The current set less what its film mode does not save.
    void currentParametersForSave(MediaParams& out) const override;
    // One key of that set without copying it; invalid when left out.
    QVariant savedValue(int key) const;

    // Dims or restores the Grain section; grain switched off globally
    // always dims it.
    void applyGrainEnabled(bool enabled);

    // Placing operations of the pane builders.
    ParameterControl* addToPresetGroup(ParameterControl* control, PresetGroupbox* group, bool alwaysVisible = true,
                                       bool setMinimumWidth = true, bool replace = true);
    ParameterControl* addToGroupBox(ParameterControl* control, QWidget* box, PresetGroupbox* group);
    void addPresetGroupToRollUp(PresetGroupbox* group, VxRollUpControl* rollUp);
    // A preset group of the pane (disclosure set of its own, no auto-rotate
    // offer in its save dialog).
    PresetGroupbox* makePresetGroup(int presetKey, const QString& title, const QString& comboToolTip,
                                    const QString& folder);

    PresetGroupbox* m_colorSensitivityPresets = nullptr;
    PresetGroupbox* m_colorSaturationPresets = nullptr;
    SplitToning* m_splitToning = nullptr;
    ToneCurveControl* m_grayToneCurve = nullptr;
    ToneCurveControl* m_colorToneCurve = nullptr;
    CheckboxControl* m_sharpenBrightnessOnly = nullptr;
    IntSliderControl* m_grainColorVariation = nullptr;
    DoubleSliderControl* m_grainRelativeSize = nullptr;
    DoubleSliderControl* m_grainPixelSize = nullptr;
    PresetGroupbox* m_grainPresets = nullptr;
    PresetGroupbox* m_bokehLensPresets = nullptr;
    QGroupBox* m_grainAmountBox = nullptr;
    QGroupBox* m_grainTypeBox = nullptr;
    QGroupBox* m_grainSizeBox = nullptr;
    VxRollUpControl* m_grainRollUp = nullptr;
    VxRollUpControl* m_bokehRollUp = nullptr;
    TextureBrowser* m_textureBrowser = nullptr;
    QList<PresetGroupbox*> m_partialPresetGroups;
    InPreviewRegionsControl* m_regionsControl = nullptr;
    DoubleSliderControl* m_exposureSlider = nullptr;
    IntSliderControl* m_contrastSlider = nullptr;
    IntSliderControl* m_highlightsSlider = nullptr;
    IntSliderControl* m_shadowsSlider = nullptr;
    IntSliderControl* m_claritySlider = nullptr;
    IntSliderControl* m_vibranceSlider = nullptr;
    IntSliderControl* m_saturationSlider = nullptr;
    QSlider* m_parameterRangeSlider = nullptr;
    CheckboxControl* m_invertSelection = nullptr;
    QLabel* m_parameterRangeLabel = nullptr;

public slots:
    void SelectGrainTab(bool) { }
    void ClickedDisableGrain(int disable);
    void ClickedDisableGrainBool(bool enable);
    void OnBokehRollUpToggled(bool visible, VxRollUpControl* sender);
    void currentImageChanged(MediaItemPtr currentImage) override;
    void scanForImportedPartialPresets() override;
    void ParaRangeControls(int range);

protected:
    // The screen's horizontal logical dots per inch, or -1 without a
    // screen; the pane width follows it.
    virtual int screenDpi() const;

private:
    bool isSavedInCurrentMode(int key) const;

    // Sections of the pane, in their order.
    void buildBasicSection();
    void buildColorSection();
    void buildToneCurveSection();
    void buildStripsSection();
    void buildVignetteSection();
    void buildOverlaysSection();
    void buildFocusSection();
    void buildGrainSection();
    void buildIRSection();
    void buildBokehSection();
    // Pinned above the column.
    void buildOverallIntensity();
    // Closes the column.
    void addDecoration();
};
