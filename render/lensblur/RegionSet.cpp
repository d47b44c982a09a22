/*
 * Keeps an ordered list of blur regions plus the index of the active one, and turns them into
 * text, hit results, outlines and a sharpness mask. Reading text builds each region by its kind
 * number, lets it take its own items from the front of a shared list, and then validates the whole
 * set. Geometry is mostly asked of the regions themselves, but the mask is computed here directly
 * from the ellipse fields. Adding, removing and reading regions all adjust the active index, which
 * is -1 for an empty set.
 */
#include "render/lensblur/RegionSet.h"

#include "base/core/VxImageBuffer.h"
#include "render/film/ScalarMaths.h"
#include "render/lensblur/PlanarRegion.h"
#include "render/lensblur/RadialRegion.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Returns null for an unknown kind, and the callers differ: fromString drops the whole set, while
// addRegion falls back to a radial region.
std::shared_ptr<SingleRegion> makeRegion(int kind)
{
    if (kind == 1)
        return std::make_shared<RadialRegion>();
    if (kind == 2 || kind == 3)
        return std::make_shared<PlanarRegion>(kind);
    return nullptr;
}

// width must equal hi - lo and be above zero; it is passed in so that it is worked out once per
// region and not per pixel.
inline float smoothStep01(float r, float lo, float hi, float width)
{
    if (r < lo)
        return 0.0f;
    if (r > hi)
        return 1.0f;
    const float t = (r - lo) / width;
    return smoothstep(t);
}

} // namespace

// Writes the count, the active index, then for each region its kind followed by its own items. The
// order must match what fromString takes off the list.
QString RegionSet::toString() const
{
    if (regions.empty())
        return QStringLiteral("0");
    QStringList items;
    for (const auto& r : regions) {
        items.append(QStringLiteral("%1").arg(r->kind()));
        r->appendText(items);
    }
    return QStringLiteral("%1 %2 %3").arg(regions.size()).arg(active).arg(items.join(QLatin1Char(' ')));
}

void RegionSet::fromString(const QString& text)
{
    // Empty parts are kept so that items hold their positions. An empty text gives one empty item,
    // which reads as a count of 0.
    QStringList items = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const int count = items.isEmpty() ? 0 : items.takeFirst().toInt();
    regions.clear();
    if (count <= 0) {
        active = -1;
        validate();
        return;
    }
    // A text that ends after the count names no active region: nothing
    // usable was stored.
    if (items.isEmpty()) {
        active = -1;
        return;
    }
    active = items.takeFirst().toInt();
    // The loop also stops when the items run out, so fewer regions than the count may result;
    // validate then checks the active index against the real number.
    while (int(regions.size()) < count && !items.isEmpty()) {
        const int kind = items.takeFirst().toInt();
        std::shared_ptr<SingleRegion> region = makeRegion(kind);
        // An unknown kind leaves the rest of the text unreadable.
        if (!region) {
            clear();
            return;
        }
        // takeText must remove exactly the items appendText wrote, or the next kind would be read
        // from the middle of this region's values.
        region->takeText(items);
        regions.push_back(std::move(region));
    }
    validate();
}

void RegionSet::validate()
{
    // A set with regions but no valid active index is emptied, not repaired. For example, an
    // active index of 1 with a single region loses that region too.
    if ((active < 0 && !regions.empty()) || active >= int(regions.size())) {
        active = -1;
        regions.clear();
    }
    for (auto& r : regions)
        r->validate();
}

// The new region becomes the active one. The returned pointer is shared with the set, so changes
// made through it alter the stored region.
std::shared_ptr<SingleRegion> RegionSet::addRegion(int kind)
{
    std::shared_ptr<SingleRegion> region = makeRegion(kind);
    if (!region)
        region = std::make_shared<RadialRegion>();
    regions.push_back(region);
    active = int(regions.size()) - 1;
    return region;
}

void RegionSet::removeActive()
{
    if (active < 0 || active >= int(regions.size()))
        return;
    regions.erase(regions.begin() + active);
    // The index stays put, so the following region becomes active; removing the last of three
    // moves it from 2 to 1.
    active = regions.empty() ? -1 : std::min(active, int(regions.size()) - 1);
}

void RegionSet::clear()
{
    active = -1;
    regions.clear();
}

void RegionSet::clearHover()
{
    for (auto& r : regions) {
        r->hoverZone = 0;
        // This is the region's own validate, not the set's, so an active index of -1 does not
        // empty the set here.
        r->validate();
    }
}

// Tries the inactive regions first and picks the hit whose centre is nearest; the active region is
// asked only if none of them answers. Returns -1 with zone 0 when nothing is hit.
int RegionSet::hitTest(const QPointF& point, const IntRect& image, float scale, int& zone) const
{
    zone = 0;
    float best = 1e10f;
    int found = -1;
    for (int i = 0; i < int(regions.size()); ++i) {
        if (i == active)
            continue;
        const int z = regions[size_t(i)]->hitZone(point, false, image, scale);
        const QPointF c = regions[size_t(i)]->centerInPixels(image);
        const float dx = float(point.x() - c.x());
        const float dy = float(point.y() - c.y());
        const float d = dx * dx + dy * dy;
        // Squared distances are enough for comparing, and the strict test lets the lower index win
        // a tie.
        if (z != 0 && d < best) {
            found = i;
            zone = z;
            best = d;
        }
    }
    if (found != -1)
        return found;
    if (active >= 0 && active < int(regions.size())) {
        zone = regions[size_t(active)]->hitZone(point, true, image, scale);
        return zone != 0 ? active : -1;
    }
    return -1;
}

QPainterPath RegionSet::outlinePath(const IntRect& image) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < int(regions.size()); ++i)
        regions[size_t(i)]->outline(i == active, image, path);
    return path;
}

void RegionSet::weightedCenter(float& x, float& y, const IntRect& image) const
{
    // Copies the pointers, not the regions: the list cannot change under the loop, but the region
    // objects are still shared.
    const std::vector<std::shared_ptr<SingleRegion>> copy = regions;
    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (const auto& r : copy) {
        QPainterPath scratch;
        QPolygonF points;
        QPointF centre;
        // Only the centre is wanted here, so both paths go into one scratch object that is thrown
        // away.
        r->buildShapes(scratch, scratch, points, centre, 1.0f, image);
        const double a = double(r->area());
        sx += a * centre.x();
        sy += a * centre.y();
        sw += a;
    }
    // Centres are weighted by area: areas 1 and 3 at x = 100 and 200 give 175. With next to no
    // total area the middle of the image is used, which also covers an empty set.
    if (sw > 1e-7) {
        x = float(sx / sw);
        y = float(sy / sw);
    } else {
        x = float(image.left + (image.width() - 1) / 2.0);
        y = float(image.top + (image.height() - 1) / 2.0);
    }
}

// Adds to what the mask already holds, so the caller must set its starting values. Pixel positions
// come from mask.rect while the geometry comes from the whole image, so separate bands fit
// together.
void RegionSet::rasterize(VxImageBuffer& mask, const IntRect& image) const
{
    if (mask.bytesPerSample != 4 || mask.rect.isEmpty())
        return;
    const float w = float(image.width());
    const float h = float(image.height());
    const float diag = std::sqrt(w * w + h * h);
    if (!(diag > 0.0f))
        return;
    const std::vector<std::shared_ptr<SingleRegion>> copy = regions;
    for (const auto& region : copy) {
        const auto* r = dynamic_cast<const RadialRegion*>(region.get());
        if (!r)
            continue;
        const int kind = region->kind();
        double cx = r->cx, cy = r->cy;
        float rx = r->rx, ry = r->ry, feather = r->feather;
        const float angle = r->angle;
        // Kind 3 becomes an ellipse moved one diagonal along its own ry axis, with ry enlarged by
        // the same amount. With ry = 0.2 the new ry is 1.2 and feather 0.167, so full sharpness
        // ends 1.0 from the moved centre, at the original centre, and full blur starts 1.4 from
        // it.
        if (kind == 3) {
            const QPointF offset = QTransform().rotateRadians(angle).map(QPointF(0.0, 1.0));
            cx += offset.x();
            cy += offset.y();
            feather = ry / (ry + 1.0f);
            ry = ry + 1.0f;
        } else if (kind != 1 && kind != 2) {
            continue;
        }
        // The text is validated, but regions built in code may not be.
        if (!(rx > 0.0f) || !(ry > 0.0f) || !std::isfinite(rx) || !std::isfinite(ry))
            continue;
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        const float x0 = float(cx * double(diag) + double(w) / 2.0);
        const float y0 = float(cy * double(diag) + double(h) / 2.0);
        const float kx = 1.0f / (rx * diag);
        const float ky = 1.0f / (ry * diag);
        // Keeps the transition width above zero, since smoothStep01 divides by it.
        const float m = std::max(feather, 1e-7f);
        const float lo = 1.0f - m;
        const float hi = 1.0f + m;
        const float width = hi - lo;
        const IntRect& mr = mask.rect;
        for (int y = mr.top; y < mr.bottom; ++y) {
            float* p = static_cast<float*>(mask.data) + std::ptrdiff_t(y - mr.top) * mask.rowStep;
            const float dy = float(y) - y0;
            for (int x = mr.left; x < mr.right; ++x) {
                const float dx = float(x) - x0;
                // Turns the offset by -angle and scales it by the radii, so rr = 1 lies on the
                // ellipse itself. With feather 0.4 the transition runs from rr = 0.6 to 1.4.
                const float u = (c * dx + s * dy) * kx;
                const float v = (c * dy - s * dx) * ky;
                const float rr = std::sqrt(u * u + v * v);
                const float value = std::clamp(smoothStep01(rr, lo, hi, width), 0.0f, 1.0f);
                const float sharp = 1.0f - value;
                float& q = p[std::ptrdiff_t(x - mr.left) * mask.pixelStep];
                // Two regions at 0.5 each give 0.75; the result stays within 0 to 1 if the mask
                // started there, and the order of regions does not matter.
                q = q + sharp - q * sharp;
            }
        }
    }
}
