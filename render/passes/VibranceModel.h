#pragma once

class VxImageBuffer;

// Vibrance in CIE L*C*h (D65, samples taken as linear sRGB): positive amounts
// raise chroma most for moderately saturated colours and less for flesh
// tones; negative amounts lower it. Lightness and hue stay; greys and
// colours of chroma 6 or less are left alone.
class VibranceModel
{
public:
    VibranceModel();

    // amount is the "Vibrance" value (-100..100). Writes R, G, B of the
    // destination over its rectangle; alpha untouched.
    void apply(const VxImageBuffer& source, VxImageBuffer& destination, float amount) const;

    // One pixel, in place; t = amount / 100.
    void applyPixel(float* rgb, float t) const;
    // The new chroma for chroma C, hue h (radians), lightness L, saturation
    // weight w and t = amount / 100.
    float newChroma(float L, float C, float h, float w, float t) const;
    // The zone factor of a pixel for positive amounts.
    float zoneFactor(float L, float C, float h) const;

    static void rgbToLab(float r, float g, float b, float& L, float& a, float& bb);
    static void lchToRgb(float L, float C, float h, float& r, float& g, float& b);

    float broadZoneStrength;
    float narrowZoneStrength;
};
