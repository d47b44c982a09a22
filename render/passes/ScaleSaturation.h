#pragma once

// Moves a pixel's three colour samples away from (factor > 1) or towards
// (factor < 1) their mean; the factor is first reduced so that no sample
// leaves [0, 1].
void scaleSaturation(float factor, float* pixel);
