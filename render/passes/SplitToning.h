#pragma once

#include <QString>

class ProgressUpdateSink;
class VxImageBuffer;

// Two inks, each tied to a tone position. The kernels take plain images and
// values and need no render context, so the split-toning control's gradient
// preview can run them on a one-row ramp on any thread.

// Ink colours as RGB fractions from their colour texts; an unreadable text
// gives RGB 192, 192, 192.
struct SplitToningInks
{
    float ink1[3] = {252 / 255.0f, 202 / 255.0f, 0.0f};
    float ink2[3] = {0.0f, 0.0f, 60 / 255.0f};

    static SplitToningInks fromTexts(const QString& ink1Text, const QString& ink2Text);
};

// The grey kernel's ink weight: a bump that is 1 at H = position.
float splitToningGrayWeight(float grey, float position);
// The colour kernel's ink weight at HSL lightness L.
float splitToningInkWeight(float lightness, float position);

// Writes samples 0, 1, 2 of colour from the grey image's first sample over
// the overlap of the two rectangles, toned or plain.
void applySplitToningGray(const VxImageBuffer& grey, VxImageBuffer& colour, const QString& ink1, const QString& ink2,
                          float s1, float s2, float p1, float p2);
void applySplitToningGray(const VxImageBuffer& grey, VxImageBuffer& colour, const SplitToningInks& inks, float s1,
                          float s2, float p1, float p2);

// Tints the colour image in place: hue and saturation change, each pixel's
// HSL lightness stays.
void applySplitToningColor(VxImageBuffer& image, const QString& ink1, const QString& ink2, float s1, float s2, float p1,
                           float p2);
void applySplitToningColor(VxImageBuffer& image, const SplitToningInks& inks, float s1, float s2, float p1, float p2);

// Both inks with their strengths and positions as fractions, read once per
// render; `enabled` follows TCen (off: plain grey into RGB).
class MediaParams;
struct SplitToningSettings
{
    bool enabled = false;
    SplitToningInks inks;
    float strength1 = 0.0f; // BW1s x 0.01
    float strength2 = 0.0f; // BW2s x 0.01
    float position1 = 0.0f; // BW1p x 0.01
    float position2 = 0.0f; // BW2p x 0.01
    // The grey kernel's positions, BW1p and BW2p clamped to 0..100 over
    // 100 (a hair apart from x 0.01 in float; the stored looks were
    // rendered so).
    float greyPosition1 = 0.0f;
    float greyPosition2 = 0.0f;

    static SplitToningSettings fromParams(const MediaParams& params);
    // Whether the colour look tints at all.
    bool tintsColour() const { return enabled && (strength1 != 0.0f || strength2 != 0.0f); }
};

// The black-and-white task's toning step: the strengths are scaled by
// `intensity` (the look's intensity).
void applyToningBlackAndWhite(const SplitToningSettings& settings, float intensity, const VxImageBuffer& grey,
                              VxImageBuffer& colour);
