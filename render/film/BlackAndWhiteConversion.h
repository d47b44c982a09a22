#pragma once

#include <array>

class AbortTester;
class MediaParams;
class ProgressUpdateSink;
class QString;
class VxImageBuffer;

// The hue-band weights and infrared colour contrast of the conversion, read
// once per render (the registered defaults when their panels are off).
struct BlackAndWhiteWeights
{
    float bands[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}; // 0.5 - BWcc / 100, band order
    float infraredStrength = 0.0f;                         // IRco / 100

    static BlackAndWhiteWeights fromParams(const MediaParams& params);
};

// Colour work image -> one-channel grey image by hue-band weights and the
// infrared colour-contrast factors; writes the overlap of the two images.
void convertToBlackAndWhite(const BlackAndWhiteWeights& weights, AbortTester& abortTester, ProgressUpdateSink& range,
                            const VxImageBuffer& colour, VxImageBuffer& grey);

// One row of that conversion: count pixels of red, green and blue, the next
// pixel step samples further, to count packed grey samples. wide lets it
// take eight pixels at a time where the processor has AVX2 (the same
// values).
void blackAndWhiteRow(const BlackAndWhiteWeights& weights, const float* rgb, int step, float* grey, int count,
                      bool wide = true);

// Six numbers separated by single blanks (empty parts read as 0); any other
// count of parts gives all six 0.
std::array<double, 6> parseColorConverterText(const QString& text);
