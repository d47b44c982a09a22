/*
 * Folds the band records into one set of whole-image figures. Sums and counts are added up first;
 * then means and deviations are divided by the total sample count, bright and dark means by their
 * own counts, and the per-band figures by the number of records. Default values stand in where
 * nothing was sampled, and again at the end for results that are not finite.
 */
#include "render/passes/ImageStatistics.h"

#include "render/film/ScalarMaths.h"

#include <algorithm>
#include <cmath>

namespace {

float deviation(float sumSquared, float n, float mean)
{
    // Rounding can push the variance of a flat image slightly below zero, which would make the
    // root NaN. With sumSquared 5, n 10 and mean 0.5 the result is 0.5.
    return std::sqrt(std::clamp(sumSquared / n - mean * mean, 0.0f, 1.0f));
}

// A record read from a damaged or foreign source must not poison the tone
// steps with NaN or infinities.
} // namespace

ImageStatistics aggregateImageStatistics(const std::vector<ClarityStats>& records)
{
    ClarityStats sum;
    float n = 0.0f;
    float t = 0.0f;
    for (const ClarityStats& r : records) {
        sum.sumRed += r.sumRed;
        sum.sumGreen += r.sumGreen;
        sum.sumBlue += r.sumBlue;
        sum.sumRedSquared += r.sumRedSquared;
        sum.sumGreenSquared += r.sumGreenSquared;
        sum.sumBlueSquared += r.sumBlueSquared;
        sum.brightSumRed += r.brightSumRed;
        sum.brightSumGreen += r.brightSumGreen;
        sum.brightSumBlue += r.brightSumBlue;
        sum.brightCount += r.brightCount;
        sum.darkSumRed += r.darkSumRed;
        sum.darkSumGreen += r.darkSumGreen;
        sum.darkSumBlue += r.darkSumBlue;
        sum.darkCount += r.darkCount;
        sum.detailRms += r.detailRms;
        sum.highlightFraction += r.highlightFraction;
        sum.shadowFraction += r.shadowFraction;
        n += static_cast<float>(r.sampleCount);
        t += 1.0f;
    }

    ImageStatistics s;
    // An empty list, or records without samples, returns the defaults before any division.
    if (!(n > 0.0f && t > 0.0f))
        return s;

    s.meanRed = sum.sumRed / n;
    s.meanGreen = sum.sumGreen / n;
    s.meanBlue = sum.sumBlue / n;
    s.deviationRed = deviation(sum.sumRedSquared, n, s.meanRed);
    s.deviationGreen = deviation(sum.sumGreenSquared, n, s.meanGreen);
    s.deviationBlue = deviation(sum.sumBlueSquared, n, s.meanBlue);
    // These are per-band figures, so each band weighs the same whatever its sample count: 0.02 and
    // 0.04 average to 0.03.
    s.detailRms = sum.detailRms / t;
    s.highlightFraction = sum.highlightFraction / t;
    s.shadowFraction = sum.shadowFraction / t;
    s.brightCount = sum.brightCount;
    // Without bright samples the means keep their 0.75 default instead of becoming 0 / 0.
    if (sum.brightCount > 0.0f) {
        s.brightMeanRed = sum.brightSumRed / sum.brightCount;
        s.brightMeanGreen = sum.brightSumGreen / sum.brightCount;
        s.brightMeanBlue = sum.brightSumBlue / sum.brightCount;
    }
    s.darkCount = sum.darkCount;
    if (sum.darkCount > 0.0f) {
        s.darkMeanRed = sum.darkSumRed / sum.darkCount;
        s.darkMeanGreen = sum.darkSumGreen / sum.darkCount;
        s.darkMeanBlue = sum.darkSumBlue / sum.darkCount;
    }

    // A default record supplies the fallback for each figure, so the values are kept only in the
    // header.
    const ImageStatistics d;
    s.meanRed = finiteOr(s.meanRed, d.meanRed);
    s.meanGreen = finiteOr(s.meanGreen, d.meanGreen);
    s.meanBlue = finiteOr(s.meanBlue, d.meanBlue);
    s.deviationRed = finiteOr(s.deviationRed, d.deviationRed);
    s.deviationGreen = finiteOr(s.deviationGreen, d.deviationGreen);
    s.deviationBlue = finiteOr(s.deviationBlue, d.deviationBlue);
    s.brightMeanRed = finiteOr(s.brightMeanRed, d.brightMeanRed);
    s.brightMeanGreen = finiteOr(s.brightMeanGreen, d.brightMeanGreen);
    s.brightMeanBlue = finiteOr(s.brightMeanBlue, d.brightMeanBlue);
    s.darkMeanRed = finiteOr(s.darkMeanRed, d.darkMeanRed);
    s.darkMeanGreen = finiteOr(s.darkMeanGreen, d.darkMeanGreen);
    s.darkMeanBlue = finiteOr(s.darkMeanBlue, d.darkMeanBlue);
    s.detailRms = finiteOr(s.detailRms, d.detailRms);
    s.highlightFraction = finiteOr(s.highlightFraction, d.highlightFraction);
    s.shadowFraction = finiteOr(s.shadowFraction, d.shadowFraction);
    return s;
}
