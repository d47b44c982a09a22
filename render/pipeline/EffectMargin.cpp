/*
 * Sums the reach of four effects into a whole-pixel margin between 2 and 1000002.
 */
#include "render/pipeline/EffectMargin.h"

#include "render/effects/FocusAndSharpening.h"
#include "render/passes/BasicAdjustments.h"

#include <cmath>

int effectMargin(const MediaParams& params, const IntRect& requestRect)
{
    const float K = clarityTileMargin(params, requestRect);
    const float F = focusBlurRadius(params, requestRect);
    const float S = sharpenMargin(params, requestRect);
    const float H = halationMargin(params, requestRect);

    const float s = ((K + F) + S) + H;
    const float s4 = s * 4.0f;
    // NaN or huge parameter values must not turn into a wild margin.
    const double c = std::ceil(double(s4));
    // Written negated so that NaN, which fails every ordered comparison, lands here too.
    if (!(c >= 0.0))
        return 2;
    if (c > 1.0e6)
        return 1000000 + 2;
    // A sum of 1.3 gives 5.2, rounded up to 6, hence 8.
    return int(c) + 2;
}
