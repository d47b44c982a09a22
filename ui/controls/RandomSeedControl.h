#pragma once

#include "base/core/ParkMillerRandom.h"
#include "ui/controls/ParameterControl.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// The seed of the look's random effects: a "Random Seed" button that draws a
// new seed from the control's own clock-seeded generator, and a four-digit
// field in which a seed can be typed (committed when the field loses the
// focus, and only when it differs from the window's current value).
class RandomSeedControl : public ParameterControl
{
    Q_OBJECT
public:
    // style 0 is the labelled button of the effect panels; it is the only
    // look so far, and other values build the same control.
    explicit RandomSeedControl(int key, int style = 0);

    QVector<int> GetKeys() const override { return {key}; }
    QPushButton* Button() const { return button; }
    QLineEdit* Field() const { return edit; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void OnButtonPressed(int val);
    void OnButtonPressed();
    virtual void OnValueChanged();
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    int key;
    int minSeed = 1;
    int maxSeed = 9999;
    int seed = 1;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QHBoxLayout* layout = nullptr;
    ParkMillerRandom rng;
};
