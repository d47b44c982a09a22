#pragma once

#include "ui/controls/ParameterControl.h"

#include <array>

class IntSliderControl;

// The colour converter of the black-and-white mode: how strongly each hue
// band enters the grey result. Six integer sliders (-100..100), one per
// band, edited as one text value of six numbers in the order reds, yellows,
// greens, cyans, blues, magentas, such as "0 40 -10 0 -40 10".
class ColorConverterControl : public ParameterControl
{
    Q_OBJECT
public:
    explicit ColorConverterControl(int key);

    QVector<int> GetKeys() const override { return {key}; }
    // The six sliders are part of this control: a panel reset resets the
    // whole value, never a single band.
    bool HasInnerControls() const override { return true; }

    static constexpr int kChannels = 6;
    IntSliderControl* Slider(int channel) const { return sliders[channel]; }
    int Value(int channel) const { return values[channel]; }

signals:
    void AddUndoStep();

public slots:
    virtual void OnSliderValueChanged(int key, QVariant val);
    virtual void UpdateSlidersFromValues();
    virtual void SendUndoStep();
    virtual void SendNewValues();
    // A text that is not exactly six numbers split by single blanks is
    // ignored; a part that is not a number reads as 0; values outside the
    // slider range are kept as they are.
    void SetValueWithKey(int in_key, QVariant val) override;

private:
    std::array<IntSliderControl*, kChannels> sliders{};
    std::array<int, kChannels> values{};
    int key;
};
