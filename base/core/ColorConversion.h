#pragma once

#include <cstdint>

// One colour at a time between colour models. Components follow the model's
// name: (r, g, b), (h, s, v), (h, s, l), (c, m, y, k), (L, a, b). r, g, b, s,
// v, l and inks lie in 0..1 (ink 1 is full ink), the hue is a fraction of the
// circle in [0, 1) with red at 0, L in 0..100; Lab is relative to D50 white.

void cmykToRgb(const double* cmyk, double* rgb);
void cmykToRgb(double c, double m, double y, double k, double* rgb);
// The hue wraps into [0, 1); the output is always written.
void hsvToRgb(const float* hsv, float* rgb);
void rgbToHsv(const float* rgb, float* hsv);
void rgbToHsv(const double* rgb, double* hsv);
void rgbToHsl(const float* rgb, float* hsl);
void hslToRgb(const float* hsl, float* rgb);
void rgbToLab(const double* rgb, double* lab);
void labToRgb(const double* lab, double* rgb);

// Colour models of colour values, and the component scales the conversion
// hook works on (signed 16-bit components):
//   RGB  0..255 per channel           HSB  hue 0..359 degrees, s and b 0..100
//   CMYK 255 x (1 - ink) per ink      Lab  L 0..100, a and b signed
//   Gray 0..255 grey level
enum ColorValueModel : int32_t {
    ColorModelRGB = 0,
    ColorModelHSB = 1,
    ColorModelCMYK = 2,
    ColorModelLab = 3,
    ColorModelGray = 4,
};

using ColorConversionFunction = void (*)(int32_t sourceModel, const int16_t* source, int32_t targetModel,
                                         int16_t* output);

// Every colour value conversion passes through this; empty until the filter
// module installs identityColorConversion at start-up.
extern ColorConversionFunction colorConversionHook;

// Copies the components for equal models; otherwise converts through RGB
// (RGB results stay in 0..255). An unknown model leaves the output as it was.
void identityColorConversion(int32_t sourceModel, const int16_t* source, int32_t targetModel, int16_t* output);
