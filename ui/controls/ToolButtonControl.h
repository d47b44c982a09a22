#pragma once

#include "ui/controls/ParameterControl.h"

#include <map>

class QHBoxLayout;
class QToolButton;

// One checkable tool button per value of an integer parameter, exactly the
// button of the current value switched on (the film mode's "Color" and
// "Black & White").
class ToolButtonControl : public ParameterControl
{
    Q_OBJECT
public:
    explicit ToolButtonControl(int key);
    ~ToolButtonControl() override;

    // A button for `value`; a second button for a value replaces the first
    // in the lookup, the first stays on screen.
    void addButton(int value, const QString& text, const QString& toolTip);
    QVector<int> GetKeys() const override { return {m_key}; }
    QToolButton* button(int value) const;

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void selectionChanged();

private:
    int m_key;
    QHBoxLayout* m_layout = nullptr;
    std::map<int, QToolButton*> m_buttons;
};
