#pragma once

class AbortTester;
class MediaParams;
class ProgressUpdateSink;
class VxImageBuffer;

// The three-strip process: each enabled strip records the scene through its
// filter and carries its dye into the print, added (additive system) or as
// an absorbing layer (subtractive).
struct DyeModelSettings
{
    bool strips[3] = {false, false, false}; // CFs1..CFs3
    // Transmission percentages per strip, bands red, yellow, green, cyan,
    // blue, magenta; clamped to 0..100.
    float filters[3][6] = {{100, 100, 0, 0, 0, 100}, {0, 100, 100, 100, 0, 0}, {0, 0, 0, 100, 100, 100}};
    // Dye colours 0..1; in the subtractive system their absorptions.
    float dyes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool additive = true; // kKeyGrainColorSystem is kGrainColorSystemAdditive

    static DyeModelSettings fromParams(const MediaParams& params);
    bool isActive() const { return strips[0] || strips[1] || strips[2]; }
};

// One pixel through the model, in place.
void dyeModelPixel(const DyeModelSettings& settings, float* rgb);

// Changes the float RGB work image in place over its rectangle; alpha
// untouched. Progress per row, cancellation checked at every row.
void applyDyeModel(const DyeModelSettings& settings, AbortTester* abortTester, ProgressUpdateSink& range,
                   VxImageBuffer& image);
