/*
 * Turns the bokeh settings into a ready aperture kernel. The id is first resolved to a kind and a
 * blade count, then curvature, rotation and creaminess are scaled to what the outline builders and
 * the kernel take. The kernel is touched only by the closing setShape call, so a throw while an
 * outline is being built leaves it as it was.
 */
#include "render/lensblur/ApertureShapeFactory.h"

#include "base/core/PolygonOutline.h"
#include "base/core/QuadraticBezierConnectedCurveList.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/KernelShapeDescriptorUsingEllipse.h"
#include "render/lensblur/KernelShapeDescriptorUsingPolygon.h"
#include "render/lensblur/KernelShapeDescriptorUsingQuadraticBezierCurve.h"

#include <cmath>
#include <memory>

namespace {

enum class ShapeKind { Circle, Heart, Blades };

struct ShapeChoice
{
    ShapeKind kind;
    // Read for blades, and for a circle that has to be drawn as blades; the heart branch never
    // looks at it.
    int blades;
};

ShapeChoice shapeFor(const QString& id)
{
    if (id == QLatin1String("Internal&Circle"))
        return {ShapeKind::Circle, 10};
    if (id == QLatin1String("Internal&Heart"))
        return {ShapeKind::Heart, 0};
    for (int n = 3; n <= 11; ++n)
        if (id == QStringLiteral("Internal&%1 Blades").arg(n))
            return {ShapeKind::Blades, n};
    return {ShapeKind::Circle, 10};
}

} // namespace

float bokehZoomFactor(float zoom)
{
    // Zoom 0 gives 1, 25 gives 2 and -25 gives 0.
    return zoom * 0.01f * 4.0f + 1.0f;
}

void createApertureKernel(const QString& kernelId, float radius, int curvature, int rotation, int creamy, int zoom,
                          bool useOrbiskKernels, ApertureKernel& kernel)
{
    const ShapeChoice choice = shapeFor(kernelId);
    // A circle ignores the curvature control and counts as fully curved.
    const float m = choice.kind == ShapeKind::Circle ? 1.0f : float(curvature) * 0.01f;
    float rot = float(double(rotation) * 0.017453292);
    // Rotation ends up in 0 to one full turn by clamping, not wrapping: -30 degrees becomes 0 and
    // 400 becomes 360.
    if (!(rot >= 0.0f))
        rot = 0.0f;
    else if (rot > 6.2831855f)
        rot = 6.2831855f;
    const float zf = bokehZoomFactor(float(zoom));
    const float c = float(creamy) * 0.01f;
    float edge, ringSize, ringDepth;
    // One signed control drives two effects that never act together: creamy 40 gives edge 0.4 and
    // no ring, -40 gives edge 0 with ring size and ring depth both 0.4.
    if (c >= 0.0f) {
        edge = c;
        ringSize = 0.0f;
        ringDepth = 0.0f;
    } else {
        edge = 0.0f;
        ringSize = std::fabs(c);
        ringDepth = std::fabs(c);
    }

    std::shared_ptr<KernelShapeDescriptor> shape;
    if (choice.kind == ShapeKind::Circle && !useOrbiskKernels) {
        shape = std::make_shared<KernelShapeDescriptorUsingEllipse>();
    } else if (choice.kind == ShapeKind::Heart) {
        QuadraticBezierConnectedCurveList outline;
        outline.makeHeart(rot);
        shape = std::make_shared<KernelShapeDescriptorUsingQuadraticBezierCurve>(outline);
    } else if (m <= 0.1f && !useOrbiskKernels) {
        PolygonOutline outline;
        outline.clear();
        outline.makeBladePolygon(choice.blades, rot, m);
        shape = std::make_shared<KernelShapeDescriptorUsingPolygon>(outline);
    } else {
        // With useOrbiskKernels set the circle lands here too, as ten blades with m at 1, and so
        // do blades with little curvature.
        QuadraticBezierConnectedCurveList outline;
        outline.makeCurvedBlades(choice.blades, rot, m);
        shape = std::make_shared<KernelShapeDescriptorUsingQuadraticBezierCurve>(outline);
    }
    kernel.setShape(std::move(shape), edge, ringSize, ringDepth, radius, zf);
}
