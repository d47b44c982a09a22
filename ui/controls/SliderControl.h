#pragma once

#include "ui/controls/ParameterControl.h"

class CustomSlider;
class QLabel;
class QVBoxLayout;
class SliderEditBox;

// How a slider control is built.
struct SliderDescriptor
{
    QString label;
    QString toolTip;
    double min = 0.0;
    double max = 1.0;
    // Where the default value sits along the slider, 0..1; 0 is a plain
    // linear scale, otherwise each side of it has its own linear scale.
    double centerPosition = 0.0;
    double defaultValue = 0.0;
    double step = 1.0; // arrow-key step of the edit box
    bool isInt = true;
    int labelWidth = 0; // label column left of the slider; 0 puts the label above
};

// A label, a slider and a numeric edit box editing one integer or real
// parameter. An integer slider has one position per integer; a real slider
// always runs over 1000 positions.
//
// A drag emits ValueChanged for every new value it passes and one
// AddUndoStep on release when it emitted anything (a click beside the handle
// is a jump and counts as an edit; a click on the handle that moves nothing
// is none). Each commit or arrow step in the edit box is one value and one
// undo step. A double click resets to the registered default.
class SliderControl : public ParameterControl
{
    Q_OBJECT
public:
    SliderControl(int key, const SliderDescriptor& descriptor);
    ~SliderControl() override;

    // How short a row may squeeze the slider: the value box keeps its width
    // and the label its column, so the slider gives way, down to this.
    static int shortestSliderLength();

    QVector<int> GetKeys() const override { return {key}; }
    // Sets a real-valued slider's value range and its box's validator; unless
    // keepValue the control then returns to its default.
    void SetRange(double min, double max, bool keepValue);
    // Sets a value from code as if the user had committed it in the box.
    void SetValueAndNotify(double value);
    // The default for a key without a registry entry.
    void SetFallbackDefault(double value) { fallbackDefault = value; }

    // The slider position of a value, and the value of a position.
    int PositionForValue(double value) const;
    double ValueForPosition(int position) const;

    CustomSlider* Slider() const { return slider; }
    SliderEditBox* EditBox() const { return editBox; }
    QLabel* Label() const { return label; }
    double ValueMin() const { return valueMin; }
    double ValueMax() const { return valueMax; }

signals:
    void AddUndoStep();

public slots:
    // Registered key: shows the default, announces it and records an undo
    // step. Without a registry entry the slider moves to the fallback
    // default, announcing and recording only a real change.
    void ResetToDefaults() override;
    void SetValueWithKey(int key, QVariant value) override;
    virtual void partialChange(const QString& val);
    virtual void OnSliderValueChanged(int val);
    virtual void EmitUndoStep();
    void SliderMouseDown();
    void SliderMouseUp();
    void onSpinBoxChanged(int val);
    void onSpinBoxChanged(double val);

protected:
    virtual void SendValue(double value);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void moveSliderTo(double value);
    void showInBox(double value);
    void stepBox(int direction);
    bool sameValue(double a, double b) const;

    int key;
    CustomSlider* slider = nullptr;
    QVBoxLayout* layout = nullptr;
    QLabel* label = nullptr;
    SliderEditBox* editBox = nullptr;
    double centerPosition = 0.0;
    double defaultValue = 0.0;
    double sliderMin = 0.0;
    double sliderMax = 1.0;
    double valueMin = 0.0;
    double valueMax = 1.0;
    bool isInt = true;
    double fallbackDefault = 0.0;
    int pressPosition = 0;
    // The value the control last showed or announced, so that a drag over
    // positions of one value announces it once.
    double currentValue = 0.0;
    // Counts announcements; a release ends an edit when the count moved
    // since the press.
    int emitCount = 0;
    int pressEmitCount = 0;
    bool filterInstalled = false;
};
