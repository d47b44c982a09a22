/*
 * Maps a dominant component to its two partners and splits a colour into the three matching
 * numbers. valuesOf() must fill first and second in the same order as firstComponent() and
 * secondComponent(), or a number would be read as the wrong component.
 */
#include "ui/color/DominantComponent.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace dominant {

DominantComponentId firstComponent(DominantComponentId id)
{
    switch (id) {
    case DominantHue: return DominantSaturation;
    case DominantSaturation:
    case DominantBrightness: return DominantHue;
    case DominantRed: return DominantGreen;
    case DominantGreen:
    case DominantBlue: return DominantRed;
    }
    // Reached just for a number outside the enumeration, which a cast can produce.
    return DominantHue;
}

DominantComponentId secondComponent(DominantComponentId id)
{
    switch (id) {
    case DominantHue:
    case DominantSaturation: return DominantBrightness;
    case DominantBrightness: return DominantSaturation;
    case DominantRed:
    case DominantGreen: return DominantBlue;
    case DominantBlue: return DominantGreen;
    }
    return DominantBrightness;
}

Values valuesOf(DominantComponentId id, const QColor& c, bool hueScaledTo255)
{
    Values v;
    switch (id) {
    case DominantHue:
        // 240 degrees becomes 170 on the 0..255 scale. A grey has no hue and QColor reports it as
        // -1, which the clamp turns into 0; the unscaled form passes -1 on.
        v.dominant = hueScaledTo255 ? std::clamp(int(std::floor(c.hueF() * 255.0 + 0.5)), 0, 255) : c.hsvHue();
        v.first = c.hsvSaturation();
        v.second = c.value();
        break;
    case DominantSaturation:
        v.dominant = c.hsvSaturation();
        v.first = c.hsvHue();
        v.second = c.value();
        break;
    case DominantBrightness:
        v.dominant = c.value();
        v.first = c.hsvHue();
        v.second = c.hsvSaturation();
        break;
    case DominantRed:
        v.dominant = c.red();
        v.first = c.green();
        v.second = c.blue();
        break;
    case DominantGreen:
        v.dominant = c.green();
        v.first = c.red();
        v.second = c.blue();
        break;
    case DominantBlue:
        v.dominant = c.blue();
        v.first = c.red();
        v.second = c.green();
        break;
    }
    return v;
}

} // namespace dominant
