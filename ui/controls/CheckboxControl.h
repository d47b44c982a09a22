#pragma once

#include "ui/controls/ParameterControl.h"

#include <QIcon>

class QCheckBox;
class QToolButton;

// Edits one boolean parameter, as a labelled check box or as a checkable
// tool button with an icon (the on/off switch of a panel section).
//
// Unlike every other control, SetValueWithKey does not block the inner
// widget: a real change of state emits ValueChanged (and, in the tool-button
// form, AddUndoStep) as a click does. The window blocks the control's own
// signals while it shows values, so there nothing escapes; a panel section
// hears its switch change through this and greys its content.
class CheckboxControl : public ParameterControl
{
    Q_OBJECT
public:
    CheckboxControl(int key, const QString& label, const QString& toolTip);
    CheckboxControl(int key, const QIcon& icon, const QString& toolTip);

    QVector<int> GetKeys() const override { return {key}; }
    bool isChecked() const;

    QCheckBox* checkBoxWidget() const { return checkBox; }
    QToolButton* toolButtonWidget() const { return toolButton; }

signals:
    void AddUndoStep();

public slots:
    void OnCheckboxStateChanged(int state);
    void SetValueWithKey(int in_key, QVariant val) override;
    void OnClicked(bool val);
    void OnToolButtonCheckboxClicked(bool val);

private:
    int key;
    QCheckBox* checkBox = nullptr;
    QToolButton* toolButton = nullptr;
};
