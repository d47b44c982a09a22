/*
 * Converts single colours between models with RGB as the common middle. The floating-point
 * functions each handle one pair of models. identityColorConversion() works on 16-bit colour
 * values: valueToRgb() scales the components and brings them to RGB, and rgbToValue() takes them
 * on to the target model. It has the signature of colorConversionHook, the one piece of shared
 * state here.
 */
#include "base/core/ColorConversion.h"

#include <algorithm>
#include <cmath>

// Null until something is installed, so it must be set before the first call through it.
ColorConversionFunction colorConversionHook = nullptr;

namespace {
// The argument order of min matters for NaN: both comparisons are false, so min returns its first
// argument and NaN becomes 1.
template <typename T>
T clamp01(T x)
{
    if (x < T(0))
        return T(0);
    return std::min(T(1), x);
}

// D50 reference white of the adapted sRGB matrix (its row sums).
constexpr double kWhiteX = 0.96422;
constexpr double kWhiteZ = 0.82521;
// The same limit as in labF(), expressed as L: about 8.
const double kLabLThreshold = 0.008856 * 903.3;

// Cube root for larger values and a straight line near zero, where the root would be infinitely
// steep.
double labF(double t)
{
    return t > 0.008856 ? std::cbrt(t) : (903.3 * t + 16.0) / 116.0;
}

double srgbDecode(double x)
{
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// A negative input takes the linear branch, so pow() never gets a negative base; the clamp then
// makes it 0.
double srgbEncode(double c)
{
    const double v = c < 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 0.4166666666666667) - 0.055;
    return clamp01(v);
}

// For (0.2, 0.4, 0.6) the largest is blue and d is 0.4, so h = ((0.2 - 0.4) / 0.4 + 4) / 6 =
// 0.583, s = 0.667 and v = 0.6. Greys get hue 0, and black also saturation 0, which avoids
// dividing by zero.
template <typename T>
void rgbToHsvT(const T* rgb, T* hsv)
{
    const T r = clamp01(rgb[0]);
    const T g = clamp01(rgb[1]);
    const T b = clamp01(rgb[2]);
    T maxV = r;
    if (g > r)
        maxV = g;
    if (b > maxV)
        maxV = b;
    T minV = r;
    if (r > g)
        minV = g;
    if (minV > b)
        minV = b;
    const T d = maxV - minV;
    T h = 0;
    const T s = double(maxV) > 1e-7 ? d / maxV : T(0);
    if (!(double(d) < 1e-7)) {
        if (r == maxV)
            h = (g - b) / d;
        else if (g == maxV)
            h = (b - r) / d + T(2);
        else
            h = (r - g) / d + T(4);
        h /= T(6);
        // Only the red case can go below zero: (1, 0, 0.5) gives -0.083, which wraps to 0.917.
        if (h < T(0))
            h += T(1);
    }
    hsv[0] = h;
    hsv[1] = s;
    hsv[2] = maxV;
}

// Limits before rounding, so that the result fits 16 bits when the bounds do. Halves round away
// from zero.
int16_t roundComponent(double v, double lo, double hi)
{
    return int16_t(std::lround(std::max(lo, std::min(hi, v))));
}

// Components of a colour value to r, g, b in 0..1; false for unknown models.
bool valueToRgb(int32_t model, const int16_t* in, double* rgb)
{
    switch (model) {
    case ColorModelRGB:
        for (int i = 0; i < 3; ++i)
            rgb[i] = std::max(0, std::min(255, int(in[i]))) / 255.0;
        return true;
    case ColorModelHSB: {
        // The double modulo brings negative degrees into the circle: -30 becomes 330.
        const float hsv[3] = {float(((int(in[0]) % 360) + 360) % 360 / 360.0), float(clamp01(in[1] / 100.0)),
                              float(clamp01(in[2] / 100.0))};
        float out[3];
        hsvToRgb(hsv, out);
        for (int i = 0; i < 3; ++i)
            rgb[i] = out[i];
        return true;
    }
    case ColorModelCMYK: {
        double ink[4];
        // Stored inks run backwards: 255 is no ink and 0 is full ink.
        for (int i = 0; i < 4; ++i)
            ink[i] = (255.0 - double(in[i])) / 255.0;
        cmykToRgb(ink, rgb);
        return true;
    }
    case ColorModelLab: {
        const double lab[3] = {double(in[0]), double(in[1]), double(in[2])};
        labToRgb(lab, rgb);
        return true;
    }
    case ColorModelGray: rgb[0] = rgb[1] = rgb[2] = std::max(0, std::min(255, int(in[0]))) / 255.0; return true;
    default: return false;
    }
}

// Takes the colour twice: RGB and Gray use the whole-number rgb8, the other models the unrounded
// rgb. That keeps the caller's rounding choice for rgb8 in the RGB and Gray results.
bool rgbToValue(int32_t model, const double* rgb, const int16_t* rgb8, int16_t* out)
{
    switch (model) {
    case ColorModelRGB:
        for (int i = 0; i < 3; ++i)
            out[i] = rgb8[i];
        out[3] = 0;
        return true;
    case ColorModelHSB: {
        double hsv[3];
        rgbToHsv(rgb, hsv);
        // The modulo follows the rounding, because 359.7 degrees rounds to 360 and must become 0.
        out[0] = int16_t(std::lround(hsv[0] * 360.0) % 360);
        out[1] = roundComponent(hsv[1] * 100.0, 0, 100);
        out[2] = roundComponent(hsv[2] * 100.0, 0, 100);
        out[3] = 0;
        return true;
    }
    case ColorModelCMYK: {
        // Black takes the share common to all three inks, and the rest is rescaled to what black
        // leaves. (1, 0.5, 0) has k = 0 and inks 0, 0.5, 1, stored as 255, 128, 0, 255. Pure black
        // skips the division by 1 - k and keeps the other inks at zero.
        const double k = 1.0 - std::max(rgb[0], std::max(rgb[1], rgb[2]));
        double ink[4] = {0.0, 0.0, 0.0, k};
        if (k < 1.0)
            for (int i = 0; i < 3; ++i)
                ink[i] = clamp01((1.0 - rgb[i] - k) / (1.0 - k));
        for (int i = 0; i < 4; ++i)
            out[i] = roundComponent(255.0 * (1.0 - ink[i]), 0, 255);
        return true;
    }
    case ColorModelLab: {
        double lab[3];
        rgbToLab(rgb, lab);
        out[0] = roundComponent(lab[0], 0, 100);
        out[1] = roundComponent(lab[1], -32768, 32767);
        out[2] = roundComponent(lab[2], -32768, 32767);
        out[3] = 0;
        return true;
    }
    case ColorModelGray: {
        // Adding 1 before the division rounds to the nearest level: a sum of 4 gives 1, a sum of 5
        // gives 2. Unlike the three-component models, Gray fills the fourth component with the
        // level too.
        const int16_t v = int16_t((rgb8[0] + rgb8[1] + rgb8[2] + 1) / 3);
        out[0] = out[1] = out[2] = out[3] = v;
        return true;
    }
    default: return false;
    }
}
} // namespace

void cmykToRgb(const double* cmyk, double* rgb)
{
    const double k = cmyk[3];
    // Ink 0.5 under black 0.2 covers 0.5 x 0.8 + 0.2 = 0.6, leaving 0.4 of the light.
    for (int i = 0; i < 3; ++i)
        rgb[i] = 1.0 - clamp01(cmyk[i] * (1.0 - k) + k);
}

void cmykToRgb(double c, double m, double y, double k, double* rgb)
{
    const double cmyk[4] = {c, m, y, k};
    cmykToRgb(cmyk, rgb);
}

void hsvToRgb(const float* hsv, float* rgb)
{
    double h = hsv[0];
    if (!std::isfinite(h))
        h = 0.0;
    h -= std::floor(h); // any hue lands in [0, 1): 1.2 is 0.2, -0.25 is 0.75
    // A tiny negative hue plus 1 can round to exactly 1.0, which belongs to red at 0.
    if (h >= 1.0)
        h = 0.0;
    const float s = hsv[1];
    const float v = hsv[2];
    // The circle has six sectors, and f is the position within one. Hue 0.2 gives 1.2: sector 1
    // with f = 0.2, where green is at full value and red falls along q.
    const int i = std::min(5, int(h * 6.0));
    const float f = float(h * 6.0) - float(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r = v, g = t, b = p;
    switch (i) {
    case 0:
        r = v;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    default:
        r = v;
        g = p;
        b = q;
        break;
    }
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

void rgbToHsv(const float* rgb, float* hsv)
{
    rgbToHsvT(rgb, hsv);
}

void rgbToHsv(const double* rgb, double* hsv)
{
    rgbToHsvT(rgb, hsv);
}

// Unlike the HSV conversion, this takes the input as it comes and clamps only the results.
void rgbToHsl(const float* rgb, float* hsl)
{
    const float r = rgb[0];
    const float g = rgb[1];
    const float b = rgb[2];
    float maxV = r;
    if (g > r)
        maxV = g;
    if (b > maxV)
        maxV = b;
    float minV = r;
    if (r > g)
        minV = g;
    if (minV > b)
        minV = b;
    const float l = clamp01(0.5f * (maxV + minV));
    const float d = maxV - minV;
    float h = 0.0f;
    float s = 0.0f;
    if (!(double(d) < 1e-7)) {
        // The divisor is the largest spread possible at this lightness. (0.2, 0.4, 0.6) has l =
        // 0.4 and s = 0.4 / 0.8 = 0.5.
        s = l < 0.5f ? d / (maxV + minV) : d / (2.0f - maxV - minV);
        s = clamp01(s);
        if (r == maxV)
            h = (g - b) / d;
        else if (g == maxV)
            h = (b - r) / d + 2.0f;
        else
            h = (r - g) / d + 4.0f;
        h /= 6.0f;
        if (h < 0.0f)
            h += 1.0f;
        h = clamp01(h);
    }
    hsl[0] = h;
    hsl[1] = s;
    hsl[2] = l;
}

void hslToRgb(const float* hsl, float* rgb)
{
    const float h = hsl[0];
    const float s = hsl[1];
    const float l = hsl[2];
    if (double(s) < 1e-7) {
        rgb[0] = rgb[1] = rgb[2] = l;
        return;
    }
    // q and p are the highest and lowest channel values. Hue 0.583, s 0.5 and l 0.4 give q = 0.6
    // and p = 0.2, and the loop returns about (0.2, 0.4, 0.6).
    const float q = l < 0.5f ? (s + 1.0f) * l : l + s - s * l;
    const float p = 2.0f * l - q;
    const float third = 1.0f / 3.0f;
    const float twoThirds = 2.0f / 3.0f;
    const float ts[3] = {h + third, h, h - third};
    for (int c = 0; c < 3; ++c) {
        // Wraps by a single turn, so the hue must already lie in 0..1; hsvToRgb() accepts any hue.
        float t = ts[c];
        if (t < 0.0f)
            t += 1.0f;
        else if (t > 1.0f)
            t -= 1.0f;
        float v;
        if (6.0 * double(t) < 1.0)
            v = p + (q - p) * 6.0f * t;
        else if (2.0f * t < 1.0f)
            v = q;
        else if (3.0f * t < 2.0f)
            v = p + (q - p) * (twoThirds - t) * 6.0f;
        else
            v = p;
        rgb[c] = clamp01(v);
    }
}

void rgbToLab(const double* rgb, double* lab)
{
    const double r = srgbDecode(rgb[0]);
    const double g = srgbDecode(rgb[1]);
    const double b = srgbDecode(rgb[2]);
    const double x = clamp01((0.4360747 * r + 0.3850649 * g + 0.1430804 * b) / kWhiteX);
    // Not divided by a white value, because this matrix row already sums to 1.
    const double y = clamp01(0.2225045 * r + 0.7168786 * g + 0.0606169 * b);
    const double z = clamp01((0.0139322 * r + 0.0971045 * g + 0.7141733 * b) / kWhiteZ);
    const double fx = labF(x);
    const double fy = labF(y);
    const double fz = labF(z);
    lab[0] = std::max(0.0, std::min(100.0, 116.0 * fy - 16.0));
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
}

void labToRgb(const double* lab, double* rgb)
{
    const double L = lab[0];
    // Inverts the two branches of labF(). For L = 50, y = (66 / 116)^3, about 0.184; with a and b
    // at 0, all three channels come out near 0.466.
    double y = L > kLabLThreshold ? std::pow((L + 16.0) / 116.0, 3.0) : L / 903.3;
    const double fy = y > 0.008856 ? (L + 16.0) / 116.0 : (903.3 * y + 16.0) / 116.0;
    const double fx = fy + lab[1] / 500.0;
    const double fz = fy - lab[2] / 200.0;
    const double fx3 = fx * fx * fx;
    const double fz3 = fz * fz * fz;
    double x = fx3 > 0.008856 ? fx3 : (116.0 * fx - 16.0) / 903.3;
    double z = fz3 > 0.008856 ? fz3 : (116.0 * fz - 16.0) / 903.3;
    // Clamps relative to white, before the white is multiplied back in; colours outside the range
    // are cut off here and again in srgbEncode().
    x = clamp01(x) * kWhiteX;
    y = clamp01(y);
    z = clamp01(z) * kWhiteZ;
    const double lr = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
    const double lg = -0.9787684 * x + 1.9161415 * y + 0.033454 * z;
    const double lb = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
    rgb[0] = srgbEncode(lr);
    rgb[1] = srgbEncode(lg);
    rgb[2] = srgbEncode(lb);
}

void identityColorConversion(int32_t sourceModel, const int16_t* source, int32_t targetModel, int16_t* output)
{
    // Equal models copy the components untouched, including out-of-range values and models unknown
    // to the switches.
    if (sourceModel == targetModel) {
        for (int i = 0; i < 4; ++i)
            output[i] = source[i];
        return;
    }
    double rgb[3];
    if (!valueToRgb(sourceModel, source, rgb))
        return;
    int16_t rgb8[3];
    for (int i = 0; i < 3; ++i) {
        if (sourceModel == ColorModelCMYK)
            rgb8[i] = int16_t(rgb[i] * 255.0); // truncated, as the colour pickers do
        else if (sourceModel == ColorModelRGB)
            rgb8[i] = int16_t(std::max(0, std::min(255, int(source[i]))));
        else
            rgb8[i] = roundComponent(rgb[i] * 255.0, 0, 255);
    }
    // The conversion writes to a copy, and the output changes only after it succeeds.
    int16_t result[4] = {output[0], output[1], output[2], output[3]};
    if (rgbToValue(targetModel, rgb, rgb8, result))
        for (int i = 0; i < 4; ++i)
            output[i] = result[i];
}
