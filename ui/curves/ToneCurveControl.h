#pragma once

#include "render/film/ToneCurveSet.h"
#include "ui/controls/ParameterControl.h"

#include <QRgb>

class CanvasBar;
class ColorPickButton;
class CurveCanvas;
class DoubleSpinBox;
class IntSliderControl;
class QComboBox;

// The tone-curve editor: four text parameters, one curve channel string per
// channel (CErg, CEre, CEgr, CEbl). The current channel is edited on the
// canvas, by its Input and Output fields and its four tone sliders; the
// eyedroppers set black, grey and white points from the preview.
class ToneCurveControl : public ParameterControl
{
    Q_OBJECT
public:
    // The window passes itself; the control keeps no pointer to it.
    ToneCurveControl(QWidget* window, bool grayOnly);
    ~ToneCurveControl() override;

    QVector<int> GetKeys() const override { return keys; }

    ToneCurveSet& curveSet() { return curves; }
    CurveCanvas* curveCanvas() const { return canvas; }
    QComboBox* channelList() const { return channelCombo; }
    DoubleSpinBox* inputField() const { return inputBox; }
    DoubleSpinBox* outputField() const { return outputBox; }
    // 0 Contrast, 1 Shadows, 2 Midtones, 3 Highlights.
    IntSliderControl* toneSlider(int which) const;
    ColorPickButton* eyedropper(int level) const;
    CanvasBar* brightnessBar(bool output) const { return output ? outputBar : inputBar; }
    int channel() const { return currentChannel; }

signals:
    void AddUndoStep();
    void ChangeShowOriginal(bool show);

public slots:
    void currentChannelChanged(int index);
    void OnmouseMoved(float x, float y, bool selected, bool readonly);
    void SetValueWithKey(int in_key, QVariant val) override;
    void UpdateSlidersFromValues();
    void SendUndoStep();
    void setRGBChannel();
    void setRedChannel();
    void setGreenChannel();
    void setBlueChannel();
    void sendNewCurve();
    void sliderChanged(int key, QVariant val);
    void setColor(int level, QRgb color);
    void onChangeShowOriginal(bool val);

private:
    QString channelText(int channel);
    void rememberText(int channel);
    void adoptText(int channel, const QString& text);
    void setChannelIndex(int index);

    QVector<int> keys;
    ToneCurveSet curves;
    // Each channel's text as the window last heard it (sent or received):
    // an edit that leaves the curve as it was sends nothing, so a click on
    // a point does not mark the look as modified.
    QString knownText[4];
    CurveCanvas* canvas = nullptr;
    QComboBox* channelCombo = nullptr;
    int currentChannel = 0;
    DoubleSpinBox* inputBox = nullptr;
    DoubleSpinBox* outputBox = nullptr;
    IntSliderControl* contrastSlider = nullptr;
    IntSliderControl* shadowsSlider = nullptr;
    IntSliderControl* midtonesSlider = nullptr;
    IntSliderControl* highlightsSlider = nullptr;
    bool grayOnly = false;
    int plotSize = 180;
    CanvasBar* outputBar = nullptr;
    CanvasBar* inputBar = nullptr;
    ColorPickButton* blackPicker = nullptr;
    ColorPickButton* grayPicker = nullptr;
    ColorPickButton* whitePicker = nullptr;
};
