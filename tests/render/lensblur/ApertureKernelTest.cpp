/*
 * Tests how an aperture id and its settings become a blur kernel and how depth maps are cut into
 * layers. The shape tests set up a kernel through the factory, draw its preview and compare the
 * pixel count with a formula or with a slow inside test on the same outline. The render tests use
 * the other drawing call, which puts the kernel's centre at pixel (0, 0) and wraps negative
 * offsets to the far edges, as a Fourier convolution needs. The layer tests feed small maps to the
 * function that chooses radii and depths.
 */
#include "base/core/PolygonOutline.h"
#include "base/core/QuadraticBezierConnectedCurveList.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/ApertureShapeFactory.h"
#include "render/lensblur/KernelShapeDescriptor.h"
#include "render/lensblur/KernelShapeDescriptorUsingPolygon.h"
#include "render/lensblur/KernelShapeDescriptorUsingQuadraticBezierCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSide = 161; // centre on column and row 80
constexpr float kRadius = 60.0f;

// Draws at depth 0, where the shape has its full radius. The centre is in the middle of the image
// here, so 60 pixels of radius leave a margin of 20 on each side.
SingleChannelImage<float> preview(ApertureKernel& kernel)
{
    SingleChannelImage<float> img(IntRect(0, 0, kSide, kSide));
    kernel.renderPreview(0.0f, 0.0f, 0.0f, img);
    return img;
}

// Pixels at or above half weight: the shape's area in pixels.
int insideCount(const SingleChannelImage<float>& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += *img.pixelPtr(x, y) >= 0.5f ? 1 : 0;
    return n;
}

// Even-odd test against a polyline made from the outline's curves.
std::vector<DoublePoint> flatten(const QuadraticBezierConnectedCurveList& list, double scale)
{
    // Each quadratic curve is sampled at 400 steps from t = 0 up to, but not including, t = 1.
    // That end is the start of the next curve, and adding it would double the point. The last
    // curve is closed by the inside test, which joins the last point to the first.
    std::vector<DoublePoint> poly;
    for (const auto& c : list.curves)
        for (int i = 0; i < 400; ++i) {
            const double t = i / 400.0;
            const double u = 1.0 - t;
            poly.emplace_back(scale * (u * u * c[0].x + 2 * t * u * c[1].x + t * t * c[2].x),
                              scale * (u * u * c[0].y + 2 * t * u * c[1].y + t * t * c[2].y));
        }
    return poly;
}

// Counts how often a ray towards larger x crosses an edge; an odd number means inside. Comparing
// with a strict > at both ends counts a shared vertex once and skips horizontal edges, so the
// division never has a zero divisor. An empty list gives false, as the loop is not entered.
bool insidePolygon(const std::vector<DoublePoint>& p, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

int bruteForceCount(const std::vector<DoublePoint>& poly)
{
    int n = 0;
    for (int r = 0; r < kSide; ++r)
        for (int k = 0; k < kSide; ++k) {
            // Moves pixel (80, 80) to the origin with y pointing up, while rows grow downwards.
            // The small offset keeps samples off the axes, where an outline point or edge could
            // lie exactly on them and be counted either way.
            const double x = -(80 + 0.0001) + k;
            const double y = (80 + 0.0001) - r;
            n += insidePolygon(poly, x, y) ? 1 : 0;
        }
    return n;
}

// Largest difference between the image and itself turned by `turns`
// quarter... by an angle, sampled at the pixel centres of the inner disc.
float rotationalAsymmetry(const SingleChannelImage<float>& img, double angle)
{
    // The result is either 0 or more than 0.8, because a pair counts only when one value is above
    // 0.9 and the other below 0.1. That is why the callers can compare with exactly 0 and with
    // 0.5.
    float worst = 0.0f;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int r = 20; r < kSide - 20; r += 3)
        for (int k = 20; k < kSide - 20; k += 3) {
            const double x = k - 80.0, y = 80.0 - r;
            const double xr = c * x - s * y, yr = s * x + c * y;
            const int kr = int(std::lround(xr + 80.0)), rr = int(std::lround(80.0 - yr));
            // Corners of the sampled square can turn out of the image: (-60, 60) is 85 from the
            // centre and reaches column -5 after an eighth of a turn.
            if (kr < 0 || rr < 0 || kr >= kSide || rr >= kSide)
                continue;
            // Compare only where both points are clearly inside or outside.
            const float a = *img.pixelPtr(k, r), b = *img.pixelPtr(kr, rr);
            if ((a > 0.9f && b < 0.1f) || (a < 0.1f && b > 0.9f))
                worst = std::max(worst, std::fabs(a - b));
        }
    return worst;
}

} // namespace

TEST(ApertureShapes, AreasMatchTheirGeometry)
{
    struct Case
    {
        const char* id;
        int curvature;
        double expectedArea;
    };
    const double a = kRadius;
    // A regular polygon is n triangles with two sides of length a and an angle of 2π / n between
    // them. For n = 3 and a = 60 that is about 4677 pixels, against 11310 for the circle.
    auto ngon = [&](int n) { return 0.5 * n * std::sin(2 * kPi / n) * a * a; };
    const Case cases[] = {
        {"Internal&Circle", 0, kPi * a * a},
        {"Internal&3 Blades", 0, ngon(3)},
        {"Internal&5 Blades", 0, ngon(5)},
        {"Internal&6 Blades", 0, ngon(6)},
        {"Internal&11 Blades", 0, ngon(11)},
        // Curvature 100 bends the blades onto the circle.
        {"Internal&7 Blades", 100, kPi * a * a},
    };
    for (const Case& c : cases) {
        ApertureKernel kernel;
        createApertureKernel(QString::fromLatin1(c.id), kRadius, c.curvature, 0, 0, 0, false, kernel);
        const SingleChannelImage<float> img = preview(kernel);
        // The soft edge rounds sharp corners a little (most for the triangle).
        EXPECT_NEAR(insideCount(img), c.expectedArea, c.expectedArea * 0.015) << c.id;
    }
}

TEST(ApertureShapes, BladesHaveTheirRotationalSymmetry)
{
    // Eight blades are the hardest of these for the half step: corners lie at 60 and the middles
    // of the sides at 60 * cos(22.5°) = 55.4, so only a band under 5 pixels wide tells the two
    // apart.
    for (int n : {3, 5, 8}) {
        ApertureKernel kernel;
        createApertureKernel(QStringLiteral("Internal&%1 Blades").arg(n), kRadius, 0, 0, 0, 0, false, kernel);
        const SingleChannelImage<float> img = preview(kernel);
        EXPECT_EQ(rotationalAsymmetry(img, 2 * kPi / n), 0.0f) << n;
        // And not any other symmetry: a half step turns vertices onto sides.
        EXPECT_GT(rotationalAsymmetry(img, kPi / n), 0.5f) << n;
    }
}

TEST(ApertureShapes, HeartAndCurvedBladesMatchBruteForceInsideTest)
{
    {
        ApertureKernel kernel;
        createApertureKernel(QStringLiteral("Internal&Heart"), kRadius, 55, 0, 0, 0, false, kernel);
        // The reference outline has unit size and is scaled by the radius when flattened. It is
        // built without the curvature of 55 given to the factory, so that setting must not change
        // the heart.
        QuadraticBezierConnectedCurveList heart;
        heart.makeHeart(0.0f);
        const int expected = bruteForceCount(flatten(heart, kRadius));
        const SingleChannelImage<float> img = preview(kernel);
        EXPECT_NEAR(insideCount(img), expected, expected * 0.005);
        // Mirror symmetric about the vertical axis (notch on top).
        int mismatches = 0;
        // Column k is compared with 160 - k, which maps the centre column 80 onto itself. A few
        // pixels may differ where the edge runs close to the half weight.
        for (int r = 0; r < kSide; ++r)
            for (int k = 0; k < kSide; ++k)
                mismatches += (*img.pixelPtr(k, r) >= 0.5f) != (*img.pixelPtr(kSide - 1 - k, r) >= 0.5f);
        EXPECT_LT(mismatches, 10);
        // The notch: the top centre is outside, the bottom tip region inside.
        EXPECT_LT(*img.pixelPtr(80, 80 - int(0.9 * kRadius)), 0.5f);
        EXPECT_GT(*img.pixelPtr(80, 80 + int(0.8 * kRadius)), 0.5f);
    }
    for (int curvature : {30, 100, -60}) {
        ApertureKernel kernel;
        // Curvatures up to 10 give the straight polygon unless the switch asks
        // for curves.
        createApertureKernel(QStringLiteral("Internal&6 Blades"), kRadius, curvature, 0, 0, 0, curvature <= 10, kernel);
        QuadraticBezierConnectedCurveList blades;
        // The factory takes the curvature in percent, the outline as a fraction: 30 becomes 0.3.
        blades.makeCurvedBlades(6, 0.0f, float(curvature) * 0.01f);
        const int expected = bruteForceCount(flatten(blades, kRadius));
        EXPECT_NEAR(insideCount(preview(kernel)), expected, expected * 0.005) << curvature;
    }
}

TEST(ApertureShapeFactory, PicksDescriptorByIdCurvatureAndSwitch)
{
    struct Case
    {
        const char* id;
        int curvature;
        bool orbisk;
        int type;
        int outlineSize; // curves for tag 2, points for tag 3
    };
    // The id is matched without regard to case, and the circle ignores curvature. For blades the
    // limit lies between 10 and 11, and the switch turns even 10 into curves. A polygon has two
    // points per blade and one more to close it, so 6 blades give 13 and 3 give 7; curved blades
    // have one curve each.
    const Case cases[] = {
        {"Internal&Circle", 80, false, KernelShapeDescriptor::Ellipse, 0},
        {"internal&circle", 0, false, KernelShapeDescriptor::Ellipse, 0},
        {"", 0, true, KernelShapeDescriptor::CurveList, 10},
        {"Internal&Heart", 0, true, KernelShapeDescriptor::CurveList, 8},
        {"Internal&6 Blades", 10, false, KernelShapeDescriptor::Polygon, 13},
        {"Internal&6 Blades", 11, false, KernelShapeDescriptor::CurveList, 6},
        {"Internal&6 Blades", 10, true, KernelShapeDescriptor::CurveList, 6},
        {"Internal&3 Blades", -50, false, KernelShapeDescriptor::Polygon, 7},
    };
    for (const Case& c : cases) {
        ApertureKernel kernel;
        createApertureKernel(QString::fromLatin1(c.id), 10.0f, c.curvature, 0, 0, 0, c.orbisk, kernel);
        // This must stop the test when it fails, because the lines below dereference the shape.
        ASSERT_TRUE(kernel.shape) << c.id;
        EXPECT_EQ(kernel.shape->type, c.type) << c.id << " " << c.curvature;
        if (c.type == KernelShapeDescriptor::CurveList) {
            auto* d = static_cast<KernelShapeDescriptorUsingQuadraticBezierCurve*>(kernel.shape.get());
            EXPECT_EQ(int(d->storedOutline.curves.size()), c.outlineSize) << c.id;
            const auto& first = d->storedOutline.curves.front()[0];
            const auto& last = d->storedOutline.curves.back()[2];
            // The outline has to end on the very point it began with, so the comparison is exact
            // and leaves no room for a small gap.
            EXPECT_EQ(first.x, last.x);
            EXPECT_EQ(first.y, last.y);
        } else if (c.type == KernelShapeDescriptor::Polygon) {
            auto* d = static_cast<KernelShapeDescriptorUsingPolygon*>(kernel.shape.get());
            EXPECT_EQ(int(d->storedOutline.points.size()), c.outlineSize) << c.id;
        }
    }
}

TEST(ApertureShapeFactory, CreamyAndZoomSetEdgeRingAndFactor)
{
    ApertureKernel kernel;
    createApertureKernel(QStringLiteral("Internal&Circle"), 10.0f, 0, 0, -40, 50, false, kernel);
    // A creamy value of -40 makes a ring of size and depth 0.4 and no soft edge, while 25 below
    // makes a soft edge of 0.25 and no ring.
    EXPECT_FLOAT_EQ(kernel.edgeSoftness, 0.0f);
    EXPECT_FLOAT_EQ(kernel.ringSize, 0.4f);
    EXPECT_FLOAT_EQ(kernel.ringDepth, 0.4f);
    EXPECT_FLOAT_EQ(kernel.zoomFactor, 3.0f);
    // The same kernel is set up again, so the ring and the zoom of the first call must be put back
    // to 0 and 1.
    createApertureKernel(QStringLiteral("Internal&Circle"), 10.0f, 0, 0, 25, 0, false, kernel);
    EXPECT_FLOAT_EQ(kernel.edgeSoftness, 0.25f);
    EXPECT_FLOAT_EQ(kernel.ringSize, 0.0f);
    EXPECT_FLOAT_EQ(kernel.zoomFactor, 1.0f);

    PolygonOutline p;
    // The angle is in radians and 0.017453292 is one degree. At 90 degrees the first point is
    // straight up, at (0, 1).
    p.makeBladePolygon(4, float(90 * 0.017453292), 0.0f);
    EXPECT_NEAR(p.points[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.points[0].y, 1.0f, 1e-6f);
}

TEST(ApertureKernelRender, CircleIsFlatDiscOfUnitSumInCorners)
{
    ApertureKernel kernel;
    createApertureKernel(QStringLiteral("Internal&Circle"), 10.0f, 0, 0, 0, 0, false, kernel);
    SingleChannelImage<float> img(IntRect(0, 0, 64, 48));
    EXPECT_TRUE(kernel.renderKernel(0.0f, 0.0f, 0.0f, img));
    double sum = 0.0;
    // Negative means not set yet; the first pixel found inside gives the value that the others
    // must match.
    float inside = -1.0f;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const float v = *img.pixelPtr(x, y);
            sum += v;
            // Undoes the wrap: column 63 is offset -1 and row 47 is offset -1, so distances can be
            // taken from the kernel's centre.
            const int dx = x < 32 ? x : x - 64;
            const int dy = y < 24 ? y : y - 48;
            // The radius is 10. Up to 9 the disc must be flat and beyond 11 it must be zero; the
            // soft edge between them is covered only by the sum.
            if (dx * dx + dy * dy <= 81) {
                if (inside < 0)
                    inside = v;
                EXPECT_FLOAT_EQ(v, inside) << x << "," << y;
            }
            if (dx * dx + dy * dy > 121) {
                EXPECT_EQ(v, 0.0f);
            }
        }
    EXPECT_NEAR(sum, 1.0, 1e-5);
    int ex, ey;
    kernel.kernelExtent(0.0f, 0.0f, 0.0f, ex, ey);
    EXPECT_EQ(ex, 10);
    EXPECT_EQ(ey, 10);

    // Zoom 3 stretched fully along angle 0: three times as wide as high.
    createApertureKernel(QStringLiteral("Internal&Circle"), 10.0f, 0, 0, 0, 50, false, kernel);
    kernel.kernelExtent(0.0f, 1.0f, 0.0f, ex, ey);
    EXPECT_EQ(ex, 30);
    EXPECT_EQ(ey, 10);
}

TEST(ApertureKernelRender, SharpDepthAndTinyImagesGiveIdentity)
{
    ApertureKernel kernel;
    createApertureKernel(QStringLiteral("Internal&Heart"), 10.0f, 0, 0, 0, 0, false, kernel);
    SingleChannelImage<float> img(IntRect(0, 0, 32, 32));
    // At depth 1 there is nothing to blur. The return value is false and the image holds a single
    // 1 at the origin, which leaves a picture unchanged when convolved with it.
    EXPECT_FALSE(kernel.renderKernel(1.0f, 0.0f, 0.0f, img));
    EXPECT_EQ(*img.pixelPtr(0, 0), 1.0f);
    // An image smaller than the kernel is drawn into, never beyond.
    SingleChannelImage<float> small(IntRect(0, 0, 5, 3));
    // A radius of 10 needs 21 pixels each way and here there are 5 by 3. The weights that are
    // drawn must still sum to 1, or the picture would change in brightness.
    EXPECT_TRUE(kernel.renderKernel(0.0f, 0.0f, 0.0f, small));
    double sum = 0.0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            sum += *small.pixelPtr(x, y);
    EXPECT_NEAR(sum, 1.0, 1e-5);
}

TEST(ApertureKernelRender, ZoomSteps)
{
    ApertureKernel kernel;
    // Without zoom there are no steps, and the smallest setting already takes 5. The two larger
    // settings give a fifth of their value.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 5}, {50, 10}, {100, 20}};
    for (const auto& c : cases) {
        createApertureKernel(QStringLiteral("Internal&Circle"), 10.0f, 0, 0, 0, c.first, false, kernel);
        EXPECT_EQ(kernel.zoomSteps(), c.second) << c.first;
    }
}

namespace {

// Takes a plain function pointer, so the lambdas passed to it cannot capture anything.
SingleChannelImage<float> mapOf(int w, int h, float (*value)(int x, int y))
{
    SingleChannelImage<float> m(IntRect(0, 0, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *m.pixelPtr(x, y) = value(x, y);
    return m;
}

} // namespace

TEST(DepthLayers, TableOfMaps)
{
    struct Case
    {
        const char* name;
        float (*value)(int, int);
        float radius;
        float factor;
        std::vector<DepthLayer> expected;
    };
    // Layers run from the largest radius down to 0, and a layer of radius 0 comes last even when
    // every pixel is fully blurred. With a tiny radius one layer is left, at the mean depth (0.2 +
    // 0.6) / 2 = 0.4. In the hostile case NaN has to end up at 0 or 1 too, since any other depth
    // would add a third layer.
    const Case cases[] = {
        {"tiny radius: one bin", [](int x, int) { return x < 5 ? 0.2f : 0.6f; }, 0.3f, 1.0f, {{0.0f, 0.4f}}},
        {"all sharp", [](int, int) { return 1.0f; }, 10.0f, 1.0f, {{0.0f, 1.0f}}},
        {"all blurred", [](int, int) { return 0.0f; }, 10.0f, 1.0f, {{10.0f, 0.0f}, {0.0f, 1.0f}}},
        {"half and half", [](int x, int) { return x < 5 ? 0.0f : 1.0f; }, 10.0f, 1.0f, {{10.0f, 0.0f}, {0.0f, 1.0f}}},
        // Out-of-range and NaN depths are clamped before they pick a bin.
        {"hostile depths",
         [](int x, int) { return x < 3   ? -5.0f
                                 : x < 6 ? std::nanf("")
                                         : 7.0f; },
         10.0f,
         1.0f,
         {{10.0f, 0.0f}, {0.0f, 1.0f}}},
    };
    for (const Case& c : cases) {
        const SingleChannelImage<float> map = mapOf(10, 10, c.value);
        const std::vector<DepthLayer> layers = chooseDepthLayers(map, c.radius, c.factor);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(layers.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < layers.size(); ++i) {
            EXPECT_NEAR(layers[i].radius, c.expected[i].radius, 1e-5f) << c.name << " " << i;
            EXPECT_NEAR(layers[i].depth, c.expected[i].depth, 1e-5f) << c.name << " " << i;
        }
    }
    // Huge radius x factor caps the bins at 256 (255 steps).
    const SingleChannelImage<float> ramp = mapOf(256, 1, [](int x, int) { return float(x) / 255.0f; });
    // The ramp has one pixel for each of the 256 bins, so none is empty and the number of layers
    // shows the cap itself.
    const auto layers = chooseDepthLayers(ramp, 1000.0f, 1.0f);
    EXPECT_EQ(layers.size(), 256u);
    // Empty map: no layers.
    SingleChannelImage<float> empty(IntRect(0, 0, 0, 0));
    EXPECT_TRUE(chooseDepthLayers(empty, 10.0f, 1.0f).empty());
}
