#pragma once

class AbortTester;
class MediaParams;
class ProgressUpdateSink;
class VxImageBuffer;

// A coloured filter and a warming or cooling filter in front of the
// photograph and, in colour-film mode, saturation by hue band and by tone.
// Read once per render; percentages clamped to their sliders' ranges.
struct ColorFilterSettings
{
    bool enabled = true;                      // CFen
    bool colorFilm = true;                    // FiMO == l4cf
    bool blackAndWhite = false;               // FiMO == l4bw
    float density = 0.0f;                     // CFfd, 0..100
    float warming = 0.0f;                     // CFwa, -100..100
    bool preserveBrightness = true;           // CFpb
    float multiplier[3] = {1.0f, 1.0f, 1.0f}; // the filter multiplier J
    // Colour-film saturation: master factor, band factors (red, yellow,
    // green, cyan, blue, magenta) and tone amounts.
    float master = 1.0f;
    float bands[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float highlight = 0.0f;
    float midtone = 0.0f;
    float shadow = 0.0f;

    static ColorFilterSettings fromParams(const MediaParams& params);
    // Builds J from the filter colour (0..1) and the mode, density, warming.
    void buildMultiplier(const float filterColor[3]);
    bool filterApplies() const { return density != 0.0f || warming != 0.0f; }
};

// multiplier_i *= colour_i + (1 - colour_i) * x.
void mixFilterColor(float* multiplier, const float* colour, float x);
void filterPixelColorMode(const float* multiplier, bool preserve, float* pixel);
void filterPixelBlackAndWhiteMode(const float* multiplier, bool preserve, float density, float* pixel);
// The colour-film saturation factor V of a (filtered) pixel.
float saturationFactor(const ColorFilterSettings& settings, const float* pixel);

void applyColorFilterAndSaturation(const ColorFilterSettings& settings, AbortTester* abortTester,
                                   ProgressUpdateSink& range, VxImageBuffer& image);
