#pragma once

#include <QString>

class ProgressUpdateSink;
class VxImageBuffer;
struct RenderContext;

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
void applySplitToningColor(VxImageBuffer& image, const QString& ink1, const QString& ink2, float s1, float s2,
                           float p1, float p2);
void applySplitToningColor(VxImageBuffer& image, const SplitToningInks& inks, float s1, float s2, float p1,
                           float p2);

// The black-and-white task's toning step: s1 and s2 come scaled by the
// caller; positions and inks are read here (TCen off: plain grey into RGB).
void applyToningBlackAndWhite(const RenderContext& context, float s1, float s2, ProgressUpdateSink& range,
                              const VxImageBuffer& grey, VxImageBuffer& colour);
