#pragma once

#include <cstdint>

// Statistics of one band of the working image, gathered by the global
// statistics stage. Sums are fractions of the working maximum (squares of its
// square); a record that sampled nothing is all zeros.
struct ClarityStats
{
    float sumRed = 0.0f;
    float sumGreen = 0.0f;
    float sumBlue = 0.0f;
    float sumRedSquared = 0.0f;
    float sumGreenSquared = 0.0f;
    float sumBlueSquared = 0.0f;
    float brightSumRed = 0.0f;
    float brightSumGreen = 0.0f;
    float brightSumBlue = 0.0f;
    float brightCount = 0.0f;
    float darkSumRed = 0.0f;
    float darkSumGreen = 0.0f;
    float darkSumBlue = 0.0f;
    float darkCount = 0.0f;
    float detailRms = 0.0f;
    float highlightFraction = 0.0f;
    float shadowFraction = 0.0f;
    int32_t sampleCount = 0;
};
