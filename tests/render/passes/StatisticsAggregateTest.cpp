/*
 * Checks how a list of ClarityStats records is folded into one ImageStatistics. Sums are pooled
 * and divided by the pooled counts, while the detail and the two fractions are averaged over the
 * number of records. Where there is nothing to divide by, or a result is not finite, fixed
 * defaults take over.
 */
#include "render/passes/ImageStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ImageStatistics, NothingSampledGivesDefaults)
{
    // No records at all and three records without samples both leave a total count of 0, where a
    // plain sum / count would be 0 / 0.
    for (const std::vector<ClarityStats>& records : {std::vector<ClarityStats>{}, std::vector<ClarityStats>(3)}) {
        const ImageStatistics s = aggregateImageStatistics(records);
        EXPECT_EQ(s.meanRed, 0.5f);
        EXPECT_EQ(s.deviationGreen, 1.0f / 6.0f);
        EXPECT_EQ(s.brightMeanBlue, 0.75f);
        EXPECT_EQ(s.darkMeanRed, 0.25f);
        EXPECT_EQ(s.detailRms, 0.01f);
        EXPECT_EQ(s.highlightFraction, 0.01f);
        EXPECT_EQ(s.shadowFraction, 0.01f);
        EXPECT_EQ(s.brightCount, 0.0f);
    }
}

TEST(ImageStatistics, FoldsRecordsAndCountsEmptyBandsInTheAverages)
{
    ClarityStats a;
    a.sumRed = 2.0f;
    a.sumGreen = 1.0f;
    a.sumBlue = 3.0f;
    a.sumRedSquared = 1.5f;
    a.sumGreenSquared = 0.5f;
    a.sumBlueSquared = 2.5f;
    a.brightSumRed = 1.6f;
    a.brightSumGreen = 0.8f;
    a.brightSumBlue = 1.8f;
    a.brightCount = 2.0f;
    a.darkSumRed = 0.4f;
    a.darkSumGreen = 0.2f;
    a.darkSumBlue = 1.2f;
    a.darkCount = 2.0f;
    a.detailRms = 0.04f;
    a.highlightFraction = 0.5f;
    a.shadowFraction = 0.25f;
    a.sampleCount = 4;
    const ImageStatistics s = aggregateImageStatistics({a, ClarityStats()});
    EXPECT_FLOAT_EQ(s.meanRed, 0.5f);
    EXPECT_FLOAT_EQ(s.meanGreen, 0.25f);
    EXPECT_FLOAT_EQ(s.meanBlue, 0.75f);
    // Deviation is the root of mean square minus squared mean: red sqrt(0.375 - 0.25), blue
    // sqrt(0.625 - 0.5625) = 0.25.
    EXPECT_FLOAT_EQ(s.deviationRed, std::sqrt(1.5f / 4 - 0.25f));
    EXPECT_FLOAT_EQ(s.deviationGreen, std::sqrt(0.5f / 4 - 0.0625f));
    EXPECT_FLOAT_EQ(s.deviationBlue, 0.25f);
    // Band means divide by the band's own count, not by the 4 samples: 1.6 / 2 = 0.8.
    EXPECT_FLOAT_EQ(s.brightMeanRed, 0.8f);
    EXPECT_FLOAT_EQ(s.darkMeanBlue, 0.6f);
    EXPECT_FLOAT_EQ(s.brightCount, 2.0f);
    // Two records, one empty: averages over T = 2.
    EXPECT_FLOAT_EQ(s.detailRms, 0.02f);
    EXPECT_FLOAT_EQ(s.highlightFraction, 0.25f);
    EXPECT_FLOAT_EQ(s.shadowFraction, 0.125f);
}

TEST(ImageStatistics, NonFiniteRecordsFallBackToDefaults)
{
    ClarityStats a;
    a.sumRed = std::numeric_limits<float>::infinity();
    a.detailRms = std::numeric_limits<float>::quiet_NaN();
    a.sampleCount = 1;
    const ImageStatistics s = aggregateImageStatistics({a});
    // The fallback is needed because an infinite sum divided by its count is still infinite.
    EXPECT_EQ(s.meanRed, 0.5f);
    EXPECT_EQ(s.detailRms, 0.01f);
}
