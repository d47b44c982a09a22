#pragma once

#include "render/passes/ClarityStats.h"

#include <vector>

// Whole-image statistics for the tone steps, folded from the band records of
// the global statistics stage. Values are fractions of the maximum sample.
// The defaults are those used when nothing was sampled.
struct ImageStatistics
{
    float meanRed = 0.5f;
    float meanGreen = 0.5f;
    float meanBlue = 0.5f;
    float deviationRed = 1.0f / 6.0f;
    float deviationGreen = 1.0f / 6.0f;
    float deviationBlue = 1.0f / 6.0f;
    float brightMeanRed = 0.75f;
    float brightMeanGreen = 0.75f;
    float brightMeanBlue = 0.75f;
    float brightCount = 0.0f;
    float darkMeanRed = 0.25f;
    float darkMeanGreen = 0.25f;
    float darkMeanBlue = 0.25f;
    float darkCount = 0.0f;
    float detailRms = 0.01f;
    float highlightFraction = 0.01f;
    float shadowFraction = 0.01f;
};

ImageStatistics aggregateImageStatistics(const std::vector<ClarityStats>& records);
