#pragma once

#include <QVariant>
#include <QVector>
#include <QWidget>

// The base of every widget that edits parameters of a look. The window knows
// its controls only through this protocol:
//  - GetKeys() lists the keys the control edits, in a fixed order;
//  - SetValueWithKey(key, value) shows a value; keys that are not the
//    control's are ignored; the window calls it with the control's signals
//    blocked, and a control updates its inner widgets with their signals
//    blocked, so showing a value never comes back as an edit (the check box
//    is the one control that re-emits, which the roll-up switch relies on);
//  - every change by the user is announced at once with ValueChanged(key,
//    value), also in the middle of a drag; the value carries the
//    parameter's own type (bool, int, double, QString);
//  - one AddUndoStep() follows the last ValueChanged of an edit. That signal
//    is declared by each concrete control class, not here, because the
//    window connects to it by its signature "AddUndoStep()".
class ParameterControl : public QWidget
{
    Q_OBJECT
public:
    explicit ParameterControl(QWidget* parent = nullptr);
    ~ParameterControl() override;

    virtual QVector<int> GetKeys() const = 0;
    // Shows and announces the registered default of each key: for every key
    // the parameter registry knows, SetValueWithKey(key, default) then
    // ValueChanged(key, default), even when the default is already shown.
    // Unregistered keys are skipped. No AddUndoStep: a panel preset resets
    // many controls and records its own step.
    virtual void ResetToDefaults();
    // The same operation under the name some callers use.
    void setToDefault() { ResetToDefaults(); }

    // True for a control built of inner parameter controls that belong to it
    // (the colour converter's six sliders): a panel reset resets it as one
    // and does not reach into it.
    virtual bool HasInnerControls() const { return false; }

signals:
    void ValueChanged(int key, QVariant val);

public slots:
    virtual void SetValueWithKey(int key, QVariant value) = 0;
};
