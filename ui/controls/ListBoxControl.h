#pragma once

#include "ui/controls/ParameterControl.h"

class ComboBoxKeyReject;

// A label and a drop-down list for a parameter whose value is one of a fixed
// set of integers (four-character codes such as the film format). Each entry
// carries its value as item data. Picking an entry announces its value when
// it changed and always ends with one undo step.
class ListBoxControl : public ParameterControl
{
    Q_OBJECT
public:
    ListBoxControl(int key, const QString& label, const QString& toolTip);

    void AddItem(int value, const QString& text);
    QVector<int> GetKeys() const override { return {key}; }
    ComboBoxKeyReject* List() const { return combo; }

signals:
    void AddUndoStep();

public slots:
    // A value that no entry carries is read as a one-based entry number, the
    // form older setting documents stored; anything else shows the first
    // entry. Either way nothing is announced and the set keeps its value.
    void SetValueWithKey(int in_key, QVariant val) override;
    virtual void OnSelectionChanged(int newIndex);
    virtual void OnActivated(int newIndex);

private:
    int key;
    ComboBoxKeyReject* combo = nullptr;
};
