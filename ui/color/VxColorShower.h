#pragma once

#include "render/film/VxColor.h"
#include "ui/color/DominantComponent.h"

#include <QColor>
#include <QWidget>

#include <array>

class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class HexStringValidator;
class VxColSpinBox;
class VxColorShowLabel;
class VxPercentSpinBox;

// The colour dialog's value panel. It owns the dialog's current colour and
// shows it at once as a swatch, HSB and RGB fields, a hexadecimal field and,
// when serving the image editor's plug-in in a CMYK document, ink fields.
// Refreshing a field blocks its signals, so showing a colour never comes
// back as an edit.
class VxColorShower : public QWidget
{
    Q_OBJECT
public:
    VxColorShower(QWidget* parent, const VxColor& initial);
    VxColorShower(QWidget* parent, const VxColor& initial, bool showCmykFields);

    // Ink fields appear only when the plug-in serves a host document whose
    // filter accepts CMYK entry.
    static bool cmykFieldsWanted();

    QColor currentColor() const { return m_current; }
    DominantComponentId dominantComponent() const { return m_component; }
    void setDominantComponent(DominantComponentId id) { m_component = id; }
    void checkRadioButton(DominantComponentId id);
    bool isCmyk() const { return m_cmykFlag; }
    // Inverted ink convention: 255 no ink, 0 full ink.
    const std::array<float, 4>& cmykValues() const { return m_cmyk; }
    bool showsCmykFields() const { return m_showCmyk; }
    const VxColor& initialColor() const;

    // Loads a colour value without signalling.
    void setVxColor(const VxColor& value);
    void retranslate();

    // The ink values (inverted convention) of an RGB colour, chosen so that
    // the CMYK-to-RGB conversion of the colour manager gives the colour back.
    static std::array<float, 4> inksOf(const QColor& colour);

    // Access for tests and the dialog.
    VxColSpinBox* hueBox() const { return m_hue; }
    VxPercentSpinBox* saturationBox() const { return m_saturation; }
    VxPercentSpinBox* brightnessBox() const { return m_brightness; }
    VxColSpinBox* redBox() const { return m_red; }
    VxColSpinBox* greenBox() const { return m_green; }
    VxColSpinBox* blueBox() const { return m_blue; }
    VxPercentSpinBox* inkBox(int i) const { return m_inks[size_t(i)]; }
    QLineEdit* hexField() const { return m_hex; }
    VxColorShowLabel* swatch() const { return m_swatch; }
    QRadioButton* radioButton(DominantComponentId id) const { return m_radio[size_t(id)]; }
    QGridLayout* fieldGrid() const { return m_grid; }

signals:
    void currentColorChanged(const QColor& color);
    void DominantColorComponentChanged(DominantComponentId new_component);

public slots:
    void setColor(const QColor& new_color);
    void setColorAndEmitColorChanged(const VxColor& new_color);
    void rgbEd();
    void hsvEd();
    void CMYKEdited();
    void RawHexEdited(QString value);
    void HSV_H_Radio_Toggle(bool on);
    void HSV_S_Radio_Toggle(bool on);
    void HSV_V_Radio_Toggle(bool on);
    void RGB_R_Radio_Toggle(bool on);
    void RGB_G_Radio_Toggle(bool on);
    void RGB_B_Radio_Toggle(bool on);
    void currentColorRequested();

private:
    enum Field : unsigned {
        Hsv = 1u << 0,
        Rgb = 1u << 1,
        Hex = 1u << 2,
        Inks = 1u << 3,
        Swatch = 1u << 4,
        All = Hsv | Rgb | Hex | Inks | Swatch,
    };
    void refresh(unsigned fields);
    void radioToggled(DominantComponentId id, bool on);

    std::array<float, 4> m_cmyk{{255.0f, 255.0f, 255.0f, 255.0f}};
    QColor m_current;
    // "H:" "S:" "B:" "R:" "G:" "B:" "#", then "C:" "M:" "Y:" "K:" (null
    // without ink fields).
    std::array<QLabel*, 11> m_labels{};
    // After hue (degrees), saturation and brightness, then each ink (null
    // without ink fields).
    std::array<QLabel*, 7> m_units{};
    VxColSpinBox* m_hue = nullptr;
    VxPercentSpinBox* m_saturation = nullptr;
    VxPercentSpinBox* m_brightness = nullptr;
    VxColSpinBox* m_red = nullptr;
    VxColSpinBox* m_green = nullptr;
    VxColSpinBox* m_blue = nullptr;
    std::array<VxPercentSpinBox*, 4> m_inks{};
    QLineEdit* m_hex = nullptr;
    HexStringValidator* m_validator = nullptr;
    std::array<QRadioButton*, 6> m_radio{};
    VxColorShowLabel* m_swatch = nullptr;
    QGridLayout* m_grid = nullptr;
    bool m_cmykFlag = false;
    QWidget* m_parent = nullptr;
    bool m_showCmyk = false;
    DominantComponentId m_component = DominantBrightness;
};
