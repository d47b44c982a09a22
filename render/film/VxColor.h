#pragma once

#include <QString>

#include <cstdint>

class PixelFormat;
class QColor;

// The value of a colour parameter: a colour model (0 RGB, 1 HSB, 2 CMYK,
// 3 Lab, 4 Gray) and four 16-bit components. RGB components are 8-bit
// levels 0..255. The text form "RGB: 255 132 0 " is what documents store.
class VxColor
{
public:
    enum ColorModel : int32_t { RGB = 0, HSB = 1, CMYK = 2, Lab = 3, Gray = 4 };

    VxColor();
    VxColor(int r, int g, int b);
    explicit VxColor(const QColor& colour);

    int32_t model() const { return m_model; }
    int16_t component(int i) const { return (i >= 0 && i < 4) ? m_components[i] : int16_t(0); }
    void setModel(int32_t model) { m_model = model; }
    void setComponent(int i, int value)
    {
        if (i >= 0 && i < 4)
            m_components[i] = int16_t(uint16_t(value));
    }
    int componentCount() const;

    QString toString() const;
    // An empty or unrecognised text leaves the colour unchanged.
    void fromString(const QString& text);

    QColor toQColor() const;
    void toRgb(uint8_t& r, uint8_t& g, uint8_t& b) const;
    // One float 0..1 per colour channel of the format, through the
    // process-wide colour-conversion hook.
    void toPixelColor(const PixelFormat& format, float* samples) const;

    bool operator==(const VxColor& o) const;
    bool operator!=(const VxColor& o) const { return !(*this == o); }

private:
    int32_t m_model;
    int16_t m_components[4];
};

// A colour text as RGB fractions through the colour's own conversion to RGB
// bytes; an unreadable text keeps the colour default (RGB 192, 192, 192).
void colourFromText(const QString& text, float rgb[3]);
