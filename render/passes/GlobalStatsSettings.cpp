/*
 * Stores the smoothing settings and fills the falloff table they need.
 */
#include "render/passes/GlobalStatsSettings.h"

#include <cmath>

GlobalStatsSettings::GlobalStatsSettings(float spatial, float range, const float* formulaValues)
    : spatialSigma(spatial)
    , rangeSigma(range)
{
    // A null pointer keeps the zero defaults; otherwise six floats must be readable.
    if (formulaValues) {
        for (int i = 0; i < 6; ++i)
            formula[i] = formulaValues[i];
    }
    expTable.resize(static_cast<size_t>(tableSize));
    for (int j = 0; j < tableSize; ++j)
        expTable[j] = std::exp(-static_cast<float>(j) / static_cast<float>(tableSize) * tableRange);
}

GlobalStatsSettings::~GlobalStatsSettings() = default;
