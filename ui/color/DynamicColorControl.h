#pragma once

#include "ui/controls/CustomSlider.h"
#include "ui/controls/ParameterControl.h"

#include <QColor>
#include <QImage>

class QLabel;

// A hue slider whose groove shows the hue ramp at the colour's own
// saturation and brightness.
class HueSlider : public CustomSlider
{
    Q_OBJECT
public:
    explicit HueSlider(QWidget* parent = nullptr);

    void setSaturationAndBrightness(int saturation, int brightness);
    const QImage& ramp() const { return m_ramp; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillRamp();

    QImage m_ramp;
    int m_saturation = 255;
    int m_brightness = 255;
};

// A bar of the colour that opens the standard colour dialog. Every colour
// tried in the dialog is reported at once; Cancel reports the old colour
// again, OK the final one as accepted.
class ColorBar : public QWidget
{
    Q_OBJECT
public:
    explicit ColorBar(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& colour);

signals:
    void colorChanged(QColor c, bool Accepted);

public slots:
    void currentColorChanged(QColor _color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
    QColor m_color;
    bool m_dialogOpen = false;
};

// Edits a colour parameter by hue, keeping its saturation and brightness,
// with a colour bar for a free choice. Reads any colour model, writes RGB.
class DynamicColorControl : public ParameterControl
{
    Q_OBJECT
public:
    // A label width of 0 puts the label above the slider.
    DynamicColorControl(int key, const QString& label, const QString& toolTip, int labelWidth);

    QVector<int> GetKeys() const override { return {m_key}; }

    HueSlider* hueSlider() const { return m_slider; }
    ColorBar* colorBar() const { return m_bar; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void colorInDialogChanged(QColor newColor, bool Accepted);
    void hueChanged(int newHue);
    void SendUndoStep();

private:
    void showColour(const QColor& colour);

    int m_key;
    QLabel* m_label = nullptr;
    HueSlider* m_slider = nullptr;
    ColorBar* m_bar = nullptr;
};
