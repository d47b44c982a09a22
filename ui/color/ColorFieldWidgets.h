#pragma once

#include "render/film/VxColor.h"

#include <QFrame>
#include <QSpinBox>
#include <QValidator>

// The small widgets of the colour dialog's value panel.

// An 8-bit component, 0..255.
class VxColSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit VxColSpinBox(QWidget* parent = nullptr);
};

// A component of 0..fullScale shown as a rounded percentage.
class VxPercentSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit VxPercentSpinBox(float fullScale, QWidget* parent = nullptr);

    static int percentOf(int component, float fullScale);
    static int componentOf(int percent, float fullScale);

    void setComponent(int component) { setValue(percentOf(component, m_fullScale)); }
    int component() const { return componentOf(value(), m_fullScale); }
    float fullScale() const { return m_fullScale; }

private:
    float m_fullScale;
};

// Empty is acceptable; anything else is judged one hexadecimal digit at a
// time by the field's input mask, which limits what can be typed.
class HexStringValidator : public QValidator
{
    Q_OBJECT
public:
    explicit HexStringValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

// The old/new swatch: the current colour above, the colour the dialog
// opened with below. A click on the lower half brings the old colour back;
// the current colour can be dragged out as colour data.
class VxColorShowLabel : public QFrame
{
    Q_OBJECT
public:
    VxColorShowLabel(QWidget* parent, const VxColor& initial);

    const VxColor& currentColor() const { return m_current; }
    const VxColor& initialColor() const { return m_initial; }
    void setCurrentColor(const VxColor& colour);

    // The painted halves of the contents rectangle.
    QRect upperRect() const;
    QRect lowerRect() const;

signals:
    void colorDropped(QRgb rgb);
    void colorReverted(const VxColor& colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    VxColor m_current;
    const VxColor m_initial;
    bool m_pressed = false;
    QPoint m_pressPosition;
};
