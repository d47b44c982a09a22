#pragma once

#include <QMetaType>

// The colour dialog's dominant component: the strip shows it, the field the
// other two. Stored as the preference "Color Picker Component Id".
enum DominantComponentId : int {
    DominantHue = 0,
    DominantSaturation = 1,
    DominantBrightness = 2,
    DominantRed = 3,
    DominantGreen = 4,
    DominantBlue = 5,
};

// One non-dominant component as the field hands it to the strip.
struct VxColorComponentValue
{
    DominantComponentId component = DominantHue;
    float value = 0.0f;
};

namespace dominant {

// Whether id names one of the six components; other stored numbers are
// treated as brightness, the dialog's default.
inline bool isValid(int id)
{
    return id >= DominantHue && id <= DominantBlue;
}
inline DominantComponentId sanitized(int id)
{
    return isValid(id) ? DominantComponentId(id) : DominantBrightness;
}

// The field's horizontal and vertical components for a dominant one.
DominantComponentId firstComponent(DominantComponentId id);
DominantComponentId secondComponent(DominantComponentId id);

// The opaque colour of a dominant value with the two others, for the HSV
// components in degrees (hue) and 0..255, RGB in 0..255.
struct Values
{
    int dominant = 0;
    int first = 0;
    int second = 0;
};
Values valuesOf(DominantComponentId id, const QColor& colour, bool hueScaledTo255);

} // namespace dominant

Q_DECLARE_METATYPE(DominantComponentId)
Q_DECLARE_METATYPE(VxColorComponentValue)
