#pragma once

#include "ui/color/DominantComponent.h"

#include <QPixmap>
#include <QWidget>

// The colour dialog's vertical strip: the dominant component from 255 at
// row 6 down to 0 at row height - 7, at the field's two current values, with
// an arrow at the dominant value. A hue is kept scaled to 0..255 here and
// sent out in degrees.
class VxColorLuminancePicker : public QWidget
{
    Q_OBJECT
public:
    explicit VxColorLuminancePicker(QWidget* parent = nullptr);
    ~VxColorLuminancePicker() override;

    DominantComponentId dominantComponent() const { return m_component; }
    int dominantValue() const { return m_dominantValue; }

    // The value of widget row y of a strip of height h (0..255).
    static int valueOfRow(int y, int h);
    // The colour of a strip row of value v.
    static QColor rowColour(DominantComponentId component, int v, int first, int second);

signals:
    void newColor(const QColor& c);
    void newDominantValue(int dominant_value);
    void needCurrentColor();

public slots:
    void setDominantColorComponent(DominantComponentId new_component);
    void setDominantValue(int v);
    void setNonDominantComponentValues(VxColorComponentValue first, VxColorComponentValue second);
    void setCurrentColor(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pick(int y);
    QColor currentColour() const;
    void dropImage();

    int m_dominantValue = 0;
    VxColorComponentValue m_first{DominantHue, 0.0f};
    VxColorComponentValue m_second{DominantSaturation, 0.0f};
    QPixmap m_image;
    bool m_imageValid = false;
    DominantComponentId m_component = DominantBrightness;
};
