#pragma once

#include "ui/color/DominantComponent.h"

#include <QFrame>
#include <QPixmap>

// The colour dialog's two-dimensional field: the two non-dominant
// components of the current colour, the first across (growing to the right),
// the second upwards (255 at the top). The image is cached and rebuilt only
// when the dominant value, the component or the size changes, so a drag
// moves just the marker.
class VxColorPicker : public QFrame
{
    Q_OBJECT
public:
    explicit VxColorPicker(QWidget* parent = nullptr);
    ~VxColorPicker() override;

    QSize sizeHint() const override;

    DominantComponentId dominantComponent() const { return m_component; }
    int dominantValue() const { return m_dominantValue; }
    VxColorComponentValue firstValue() const { return m_first; }
    VxColorComponentValue secondValue() const { return m_second; }

    // The field's colour at contents pixel (x, y) of a w x h field.
    static QColor colourAt(DominantComponentId component, int dominantValue, int x, int y, int w, int h);

signals:
    void newNonDominantValues(VxColorComponentValue _1stComponent, VxColorComponentValue _2ndComponent);
    void needCurrentColor();

public slots:
    void setDominantColorComponent(DominantComponentId new_component);
    void setDominantValue(int value);
    void setCurrentColor(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pick(const QPoint& position);
    void dropImage();
    bool firstIsHue() const { return m_first.component == DominantHue; }

    QPixmap m_image;
    bool m_imageValid = false;
    int m_dominantValue = 0;
    VxColorComponentValue m_first{DominantHue, 0.0f};
    VxColorComponentValue m_second{DominantSaturation, 0.0f};
    DominantComponentId m_component = DominantBrightness;
};
