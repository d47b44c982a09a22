#pragma once

#include <cstdint>
#include <vector>

// Settings of the edge-preserving smoothing: used for clarity and for the
// detail level of the statistics stage. One record per call, never shared:
// the smoothing writes its clamped values back into it.
struct GlobalStatsSettings
{
    GlobalStatsSettings(float spatialSigma, float rangeSigma, const float* formulaValues = nullptr);
    ~GlobalStatsSettings();

    int32_t tableSize = 1000;
    float tableRange = 7.0f;
    int32_t iterations = 1;
    float spatialSigma;
    float rangeSigma;
    // The six clarity formula values; carried, not used by the smoothing.
    float formula[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // expTable[j] = exp(-7 j / 1000): feedback weights without a per-pixel exp.
    std::vector<float> expTable;
};
