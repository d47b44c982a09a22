#pragma once

#include "ui/controls/ParameterControl.h"

#include <QPoint>
#include <QString>

class CenterPickButton;
class FilterWindow;
class QLabel;

// Edits a centre parameter ("x y", fractions of the image width and height,
// default "0.5 0.5") with a label and a pick button: the centre follows the
// pointer over the preview while a pick runs and is committed with one undo
// step on release over the preview, or reset to the middle on release over
// the button. A pick released anywhere else puts back the value the
// parameter had when the pick began.
class VignetteCenterControl : public ParameterControl
{
    Q_OBJECT
public:
    VignetteCenterControl(int key, FilterWindow* window, QString labelText, QString toolTip, int labelWidth);
    ~VignetteCenterControl() override;

    QVector<int> GetKeys() const override { return {m_key}; }
    CenterPickButton* button() const { return m_button; }
    QLabel* label() const { return m_label; }
    QString lastValue() const { return m_lastValue; }

    // "x y" with six significant digits and no trailing zeros.
    static QString centerText(double x, double y);

signals:
    void AddUndoStep();
    void ChangeShowOriginal(bool val);

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void saveLastValue();
    void restoreLastValue();
    void setDefaultPosition(bool set_value);
    void setPosition(QPoint pos, bool set_value);
    void onChangeShowOriginal(bool val);

private:
    FilterWindow* m_window;
    int m_key;
    CenterPickButton* m_button = nullptr;
    QLabel* m_label = nullptr;
    QString m_lastValue;
};
