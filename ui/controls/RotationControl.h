#pragma once

#include "ui/controls/ParameterControl.h"

class SliderEditBox;

// The dial of the rotation control. A left press starts a turn, during which
// the dial follows the pointer anywhere on the screen (it filters the whole
// application's mouse events) until the next release of any button.
// Angles count counter-clockwise from the right: 90 up, 180 left, 270 down.
class RotationCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit RotationCanvas(QWidget* parent = nullptr);

    int angle = 0;
    // An inclination dial keeps its angle within 0..90.
    bool inclination = false;

    // The dial's angle for a pointer at a global position; -1 on the pivot.
    int AngleForPointer(const QPoint& global) const;
    QPoint PivotGlobal() const;
    bool IsTurning() const { return turning; }

signals:
    void newRotation(int angle);
    void sendUndoStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual void updateAngleFromCursor(const QPoint& global);

private:
    bool turning = false;
};

// An angle in whole degrees: a dial beside a label and an edit box, which
// follow each other. Every change is announced with ValueChanged(key, angle),
// the end of each edit (Return, leaving the box, the end of a turn) with one
// AddUndoStep. Values are reduced modulo 360 keeping their sign.
class RotationControl : public ParameterControl
{
    Q_OBJECT
public:
    // inclination: an angle of 0..90 instead of the full circle.
    RotationControl(int key, const QString& label, const QString& toolTip, bool inclination = false);

    QVector<int> GetKeys() const override { return {key}; }
    RotationCanvas* Canvas() const { return canvas; }
    SliderEditBox* EditBox() const { return editBox; }

    // a mod 360 keeping the sign (370 is 10, -10 stays -10); within 0..90
    // for an inclination.
    int Reduce(int a) const;

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void onSpinBoxChanged(int val);
    void updateSpinBox(int val);
    virtual void EmitUndoStep();

private:
    void showInBox(int a);

    int key;
    SliderEditBox* editBox = nullptr;
    RotationCanvas* canvas = nullptr;
    bool inclination = false;
};
