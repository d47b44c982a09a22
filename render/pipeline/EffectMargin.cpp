#include "render/pipeline/EffectMargin.h"

#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "render/film/WorkImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int effectMargin(const MediaParams& params, const IntRect& requestRect)
{
    const int wh = requestRect.width() + requestRect.height();
    const float half = float(wh) * 0.5f;

    const int c1 = params.intValue(fourCharCode("CCf1"));
    const int c2 = params.intValue(fourCharCode("CCf2"));
    const int a = std::abs(params.intValue(fourCharCode("CFcl")));
    float k = float(c1) + float(c2 - c1) * float(a) / 100.0f;
    if (2.0f > k)
        k = 2.0f;
    else
        k = std::min(10.0f, k);
    const float K = k * half / 1500.0f;

    const float F = focusAndGrainMargin(params, requestRect);

    float S = 0.0f;
    if (params.doubleValue(fourCharCode("CFsa")) > 0.0)
        S = float(params.doubleValue(fourCharCode("CFsr")) * 0.01 * 0.0025 * double(half));

    float H = 0.0f;
    if (params.intValue(fourCharCode("IRho")) > 0)
        H = std::max(1.0f, float(params.doubleValue(fourCharCode("IRhg")) * 0.01 * 0.02 * double(half)));

    const float s = ((K + F) + S) + H;
    const float s4 = s * 4.0f;
    // NaN or huge parameter values must not turn into a wild margin.
    const double c = std::ceil(double(s4));
    if (!(c >= 0.0))
        return 2;
    if (c > 1.0e6)
        return 1000000 + 2;
    return int(c) + 2;
}
