/*
 * Pins down how a set of focus regions is parsed from text, edited, hit-tested and drawn into a
 * mask. The text holds a count, the active index and then seven numbers per region; parsing
 * repairs bad numbers or empties the set, and writing gives back the repaired form. The geometry
 * tests use a 300 x 400 image, whose diagonal is exactly 500 pixels, so region offsets and radii,
 * which are fractions of the diagonal, become round pixel distances. In the mask 1 means fully
 * sharp and 0 fully blurred.
 */
#include "base/core/SingleChannelImage.h"
#include "render/lensblur/PlanarRegion.h"
#include "render/lensblur/RadialRegion.h"
#include "render/lensblur/RegionSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RegionSetText, TableOfTexts)
{
    // The expected text is what the set writes after reading, so it also shows which values were
    // repaired on the way in.
    struct Case
    {
        const char* text;
        int count;
        int active;
        const char* written;
    };
    // A rejected text leaves an empty set: count 0, active -1, written as "0". A region cut short
    // falls back to defaults as a whole, so "1 0 1 0.1 0.1" loses its offsets too. An overlong
    // count is tolerated when the active index points at a region that was read: 2000000000 with
    // one region and active 0 keeps that region, while "2 1 ..." with one region gives nothing.
    // Radii are held within 0.0001..10000 and kind 2 gets 50 as its first radius.
    const Case cases[] = {
        {"", 0, -1, "0"},
        {"0", 0, -1, "0"},
        {"-3", 0, -1, "0"},
        {"0 0 1 0 0 0.2 0.2 0 0.4", 0, -1, "0"},
        {"1 0 1 0 0 0.2 0.2 0 0.4", 1, 0, "1 0 1 0 0 0.2 0.2 0 0.4"},
        {"2 1 1 0 0 0.2 0.2 0 0.4", 0, -1, "0"},
        {"1 -1 1 0.1 0 0.2 0.2 0 0.4", 0, -1, "0"},
        {"1 0 2 0.1 0 3 0.05 0.5 0.2", 1, 0, "1 0 2 0.1 0 50 0.05 0.5 0.2"},
        {"1 0 1 0.1 0.1", 1, 0, "1 0 1 0 0 0.2 0.2 0 0.4"},
        {"1 0 3 0 0.1 50 0.1 0.5 1", 1, 0, "1 0 3 0 0.1 50 0.1 0.5 1"},
        // Hostile texts: truncated after the count, unknown kinds, NaN,
        // infinite and zero radii, feathers outside 0..1, huge counts.
        {"1", 0, -1, "0"},
        {"1 0 7 0 0 0.2 0.2 0 0.4", 0, -1, "0"},
        {"2 0 1 0 0 0.2 0.2 0 0.4 9 1 1 1 1 1 1", 0, -1, "0"},
        {"1 0 1 nan nan nan nan nan nan", 1, 0, "1 0 1 0 0 0.2 0.2 0 0.4"},
        {"1 0 1 0 0 0 -5 0 7", 1, 0, "1 0 1 0 0 0.0001 0.0001 0 1"},
        {"1 0 1 0 0 inf 1e30 inf -2", 1, 0, "1 0 1 0 0 10000 10000 0 0"},
        {"2000000000 0 1 0 0 0.2 0.2 0 0.4", 1, 0, "1 0 1 0 0 0.2 0.2 0 0.4"},
        {"1  0 1 0 0 0.2 0.2 0 0.4", 0, -1, "0"},
        {"x y z", 0, -1, "0"},
    };
    for (const Case& c : cases) {
        RegionSet set;
        set.fromString(QString::fromLatin1(c.text));
        EXPECT_EQ(set.count(), c.count) << c.text;
        EXPECT_EQ(set.active, c.active) << c.text;
        EXPECT_EQ(set.toString().toStdString(), c.written) << c.text;
    }
}

TEST(RegionSetText, DefaultsOfAddedRegions)
{
    RegionSet set;
    set.addRegion(1);
    EXPECT_EQ(set.toString(), QStringLiteral("1 0 1 0 0 0.2 0.2 0 0.4"));
    RegionSet band;
    band.addRegion(2);
    EXPECT_EQ(band.toString(), QStringLiteral("1 0 2 0 0 50 0.1 0 1"));
}

TEST(RegionSet, RemoveActiveKeepsIndexValid)
{
    RegionSet set;
    set.addRegion(1);
    set.addRegion(2);
    set.addRegion(3);
    // Adding a region makes it the active one, so three additions leave index 2.
    EXPECT_EQ(set.active, 2);
    set.removeActive();
    EXPECT_EQ(set.count(), 2);
    // The last region was removed, so the index has to step back to 1; keeping 2 would point past
    // the end.
    EXPECT_EQ(set.active, 1);
    RegionSet one;
    one.addRegion(1);
    one.removeActive();
    EXPECT_EQ(one.count(), 0);
    EXPECT_EQ(one.active, -1);
}

TEST(RegionSet, HitTestPrefersCentreDotOfOtherRegion)
{
    const IntRect image(0, 0, 300, 400);
    RegionSet set;
    set.addRegion(1);              // active 0 at the centre, large
    auto other = set.addRegion(1); // region 1
    other->setCenterFromPixel(QPointF(170, 200), image);
    // Adding region 1 made it active, so region 0 is selected again to make the two compete.
    set.setActive(0);
    int zone = -1;
    // The point also lies inside region 0, whose radius is 0.2 * 500 = 100 pixels, yet the other
    // region's dot wins.
    EXPECT_EQ(set.hitTest(QPointF(170, 200), image, 1.0f, zone), 1);
    EXPECT_EQ(zone, 1);
    // Inside the active region, away from other centres: move zone.
    EXPECT_EQ(set.hitTest(QPointF(150, 170), image, 1.0f, zone), 0);
    EXPECT_EQ(zone, 2);
    SingleRegion::setShowingSource(true);
    EXPECT_EQ(set.hitTest(QPointF(170, 200), image, 1.0f, zone), -1);
    // The flag is static and shared by the regions, so it is put back; left on, later hit tests in
    // the same process would find nothing.
    SingleRegion::setShowingSource(false);
}

TEST(RegionSet, ZeroAndDegenerateRadiiNeverDivideByZero)
{
    const IntRect image(0, 0, 300, 400);
    RadialRegion r;
    r.rx = 0.0f;
    r.ry = 0.0f;
    r.feather = 1.0f;
    // A hit test on an unvalidated region still answers a zone.
    const int z = r.hitZone(QPointF(150, 200), true, image, 0.0f);
    EXPECT_GE(z, 0);
    EXPECT_LE(z, 8);
    // Dragging the outer ellipse onto the centre leaves usable radii.
    RadialRegion snap;
    // Brings back the default radii after the zeros above. The drag then ends on (150, 200), the
    // region's own centre, where the distance that sets the radii is zero.
    r = snap;
    r.beginDrag(QPointF(), 4, image);
    r.drag(QPointF(150, 200), Qt::NoModifier, QPointF(200, 200), snap, image);
    EXPECT_GE(r.rx, 1e-4f);
    EXPECT_GE(r.ry, 1e-4f);
    EXPECT_TRUE(std::isfinite(r.rx));
}

namespace {

SingleChannelImage<float> zeroMask(const IntRect& rect)
{
    SingleChannelImage<float> m(rect);
    // Writes each pixel, so the starting value does not depend on what the constructor leaves in
    // the buffer.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            *m.pixelPtr(x, y) = 0.0f;
    return m;
}

} // namespace

// The default region has radius 0.2 * 500 = 100 pixels and feather 0.4. Pixel 250 lies 100 pixels
// from the centre, at r = 1, the middle of the soft edge. Pixel 291 lies at r = 1.41, where the
// edge has already run out.
TEST(RegionMask, DefaultRegionProfile)
{
    const IntRect image(0, 0, 300, 400); // diagonal 500
    RegionSet set;
    set.addRegion(1);
    SingleChannelImage<float> mask = zeroMask(image);
    set.rasterize(mask, image);
    EXPECT_FLOAT_EQ(*mask.pixelPtr(150, 200), 1.0f);
    EXPECT_NEAR(*mask.pixelPtr(250, 200), 0.5f, 1e-5f); // r = 1
    EXPECT_EQ(*mask.pixelPtr(150 + 141, 200), 0.0f);
    EXPECT_EQ(*mask.pixelPtr(0, 0), 0.0f);
    // Two overlapping soft edges of 0.5 each combine to 0.75; cores stay 1.
    RegionSet two;
    two.addRegion(1);
    two.addRegion(1);
    SingleChannelImage<float> m2 = zeroMask(image);
    two.rasterize(m2, image);
    // Regions combine as 1 - (1 - 0.5) * (1 - 0.5) = 0.75, so overlapping adds sharpness without
    // passing 1.
    EXPECT_NEAR(*m2.pixelPtr(250, 200), 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(*m2.pixelPtr(150, 200), 1.0f);
    // A band of the image only.
    SingleChannelImage<float> band = zeroMask(IntRect(0, 190, 300, 210));
    set.rasterize(band, image);
    EXPECT_NEAR(*band.pixelPtr(250, 200), 0.5f, 1e-5f);
}

TEST(RegionMask, HalfPlaneKeepsLowerHalfSharp)
{
    const IntRect image(0, 0, 300, 400);
    RegionSet set;
    // Kind 3 has its line through the image centre at y = 200, and its 0.1 radius is 50 pixels.
    set.fromString(QStringLiteral("1 0 3 0 0 50 0.1 0 1"));
    SingleChannelImage<float> mask = zeroMask(image);
    set.rasterize(mask, image);
    for (int y = 201; y < 400; y += 20)
        EXPECT_NEAR(*mask.pixelPtr(150, y), 1.0f, 1e-5f) << y;
    // Blur complete 2 ry diagonals (100 px) above the line.
    EXPECT_NEAR(*mask.pixelPtr(150, 95), 0.0f, 1e-4f);
    EXPECT_GT(*mask.pixelPtr(150, 180), 0.5f);
}

TEST(RegionSet, WeightedCenterByArea)
{
    const IntRect image(0, 0, 300, 400);
    RegionSet set;
    float x = 0, y = 0;
    set.weightedCenter(x, y, image);
    // With no regions the answer is the middle of the pixel grid: (0 + 299) / 2 = 149.5.
    EXPECT_FLOAT_EQ(x, 149.5f);
    EXPECT_FLOAT_EQ(y, 199.5f);
    // Offsets of -0.1 and 0.1 are 50 pixels either side of x = 150. The radii products are 0.01
    // and 0.03, hence (100 + 3 * 200) / 4 = 175.
    set.fromString(QStringLiteral("2 0 1 -0.1 0 0.1 0.1 0 0.4 1 0.1 0 0.3 0.1 0 0.4"));
    set.weightedCenter(x, y, image);
    // Areas 1:3, centres at 100 and 200 pixels.
    EXPECT_NEAR(x, 175.0f, 1e-3f);
    EXPECT_NEAR(y, 200.0f, 1e-3f);
}
