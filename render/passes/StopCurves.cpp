#include "render/passes/StopCurves.h"

#include "base/core/VxImageBuffer.h"
#include "render/passes/PreserveHue.h"
#include "render/passes/WorkImageRows.h"
#include "render/passes/WorkingSpaceConverter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

inline float clamp01f(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Linear read of a table at a fractional position; NaN and out-of-range
// positions land on the ends.
inline double readLinear(const std::vector<double>& t, double pos)
{
    const double last = static_cast<double>(t.size() - 1);
    if (!(pos > 0.0))
        pos = 0.0;
    if (pos > last)
        pos = last;
    const double lo = std::floor(pos);
    const double hi = std::ceil(pos);
    const size_t l = static_cast<size_t>(lo);
    const size_t h = static_cast<size_t>(hi);
    if (l == h)
        return t[l];
    return (hi - pos) * t[l] + (pos - lo) * t[h];
}

inline size_t truncIndex(float v, int count)
{
    const float x = v * static_cast<float>(count - 1);
    if (!(x > 0.0f))
        return 0;
    if (x >= static_cast<float>(count - 1))
        return static_cast<size_t>(count - 1);
    return static_cast<size_t>(x);
}

} // namespace

StopCurves::StopCurves(int32_t n)
    : count(std::max(n, 2))
    , forward(size_t(count))
    , backward(size_t(count))
{
    const double D = static_cast<double>(count - 1);
    const int K = count / 4 - 1;
    const double Kd = K;
    const double cK = std::cbrt(D * Kd * Kd);
    const double beta = ((D - 2.0 * Kd) + (3.0 * Kd - 3.0 * cK) * 2.0) / ((Kd + Kd + D) - 3.0 * cK);
    const double alpha = (2.0 - beta) * 3.0 * std::cbrt(Kd * Kd);
    const double gamma = D - alpha * std::cbrt(D) - beta * D;
    for (int i = 0; i < count; ++i) {
        float f;
        if (i < K) {
            f = static_cast<float>(static_cast<double>(static_cast<float>(2 * i)) / D);
        } else {
            const double v = (alpha * std::cbrt(static_cast<double>(i)) + beta * i + gamma) / D;
            f = static_cast<float>(std::clamp(v, 0.0, 1.0));
        }
        forward[i] = f;

        const double t = static_cast<double>(i) / D;
        double g;
        if (t <= 0.5)
            g = t / 2.0;
        else
            g = (26.0 / 9.0 - std::sqrt(676.0 / 81.0 - (64.0 / 9.0) * (1.0 / 9.0 + t))) / (32.0 / 9.0);
        backward[i] = std::clamp(g, 0.0, 1.0);
    }
}

std::vector<double> StopCurves::composedTable(float x) const
{
    std::vector<double> T(static_cast<size_t>(count));
    const double last = static_cast<double>(count - 1);
    for (int j = 0; j < count; ++j)
        T[j] = static_cast<double>(j) / last;
    if (x == 0.0f || !std::isfinite(x))
        return T;
    const std::vector<double>& U = x > 0.0f ? forward : backward;
    const float ax = std::fabs(x);
    const float nf = std::floor(ax);
    const double phi = static_cast<double>(ax - nf);
    const int n = static_cast<int>(nf);
    for (int j = 0; j < count; ++j)
        T[j] = T[j] * (1.0 - phi) + U[j] * phi;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < count; ++j)
            T[j] = readLinear(U, T[j] * last);
    return T;
}

// What apply does to one pixel for one x and gamma, with its tables built
// once for the whole image.
class ExposureMap::Tables
{
public:
    Tables(const StopCurves& curves, float x, float gamma)
        : m_x(x)
        , m_count(curves.count)
    {
        m_last = static_cast<double>(m_count - 1);
        // With x = 0 (or NaN) the tone table is the identity, and reading it
        // between entries gives every sample in [0, 1] back unchanged; what
        // is left is the clamp, with NaN and -0 sent to 0 as the read does.
        m_clampOnly = !(x > 0.0f) && (x == 0.0f || !std::isfinite(x));
        if (m_clampOnly)
            return;
        m_T = curves.composedTable(x);
        if (!(x > 0.0f))
            return;

        if (!(gamma > 0.0f))
            gamma = 1.0f;
        const int count = m_count;
        std::vector<float> P(static_cast<size_t>(count));
        std::vector<float> Q(static_cast<size_t>(count));
        for (int j = 0; j < count; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(count - 1);
            P[j] = std::pow(t, gamma);
            Q[j] = std::pow(t, 1.0f / gamma);
        }
        // Brightening depends on a sample only through its truncated table
        // index, so the gamma wrap and the curve fold into one table.
        m_brighten.resize(static_cast<size_t>(count));
        for (int j = 0; j < count; ++j) {
            const float p = P[static_cast<size_t>(j)];
            const double q = std::clamp(readLinear(m_T, static_cast<double>(clamp01f(p)) * m_last), 0.0, 1.0);
            m_brighten[static_cast<size_t>(j)] = clamp01f(Q[truncIndex(clamp01f(static_cast<float>(q)), count)]);
        }
    }

    // Whether the step only clamps to 0..1 (no exposure).
    bool clampOnly() const { return m_clampOnly; }

    // in and out may be the same pixel.
    void operator()(const float* in, float* out) const
    {
        const float rgb[3] = {in[0], in[1], in[2]};
        float o[3];
        if (m_clampOnly) {
            for (int c = 0; c < 3; ++c)
                o[c] = rgb[c] > 0.0f ? std::min(rgb[c], 1.0f) : 0.0f;
        } else if (m_x > 0.0f) {
            for (int c = 0; c < 3; ++c)
                o[c] = m_brighten[truncIndex(rgb[c], m_count)];
            preserveHue(rgb[0], rgb[1], rgb[2], o[0], o[1], o[2]);
        } else {
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<float>(std::clamp(readLinear(m_T, m_last * rgb[c]), 0.0, 1.0));
        }
        out[0] = clamp01f(o[0]);
        out[1] = clamp01f(o[1]);
        out[2] = clamp01f(o[2]);
    }

private:
    float m_x;
    int m_count;
    double m_last = 1.0;
    bool m_clampOnly = false;
    std::vector<double> m_T;
    std::vector<float> m_brighten;
};

namespace {

// The curves do not depend on the image: one read-only set for all calls.
const StopCurves& exposureCurves()
{
    static const StopCurves curves(65536);
    return curves;
}

} // namespace

ExposureMap::ExposureMap(float e)
{
    const float ex = std::isfinite(e) ? std::clamp(e, -3.0f, 3.0f) : 0.0f;
    m_map = std::make_shared<const Tables>(exposureCurves(), ex * 0.65f, 0.88f);
}

ExposureMap::~ExposureMap() = default;

void StopCurves::apply(const StopCurves& curves, const VxImageBuffer& source, VxImageBuffer& destination, float x,
                       float gamma)
{
    const WorkImageRows dst(destination);
    if (dst.isEmpty())
        return;
    const WorkImageRows src(source);
    const ExposureMap::Tables map(curves, x, gamma);
    const IntRect r = destination.rect.intersected(source.rect);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* in = src.at(r.left, y);
        float* out = dst.at(r.left, y);
        for (int xi = r.left; xi < r.right; ++xi, in += src.step, out += dst.step)
            map(in, out);
    }
}

int stopsWorkingSpace(int workingSpace, float gamma)
{
    if (workingSpace == 9999 || workingSpace == 5000)
        return std::fabs(gamma - 2.2f) < std::fabs(gamma - 1.8f) ? 1000 : 1003;
    return workingSpace;
}

void applyStops(VxImageBuffer& image, float e)
{
    if (image.rect.isEmpty())
        return;
    applyStops(ExposureMap(e), image);
}

void applyStops(const ExposureMap& exposure, VxImageBuffer& image)
{
    if (image.rect.isEmpty())
        return;
    const int space = stopsWorkingSpace(image.format.workingSpace, image.format.gamma);
    static const WorkingSpaceConverter converter;
    const ExposureMap::Tables& map = *exposure.m_map;
    if (space == 1003) {
        const WorkImageRows rows(image);
        for (int y = image.rect.top; y < image.rect.bottom; ++y) {
            float* p = rows.row(y);
            for (int xi = 0; xi < rows.width; ++xi, p += rows.step)
                map(p, p);
        }
        return;
    }
    // Into ProPhoto RGB, the curves, and back, row by row: the same values
    // as three passes over the image, with the row in cache between the
    // steps and only one conversion's tables in use at a time.
    const WorkingSpaceConverter::Transform into = converter.transform(space, 1003);
    const WorkingSpaceConverter::Transform back = converter.transform(1003, space);
    const WorkImageRows rows(image);
    if (rows.isEmpty())
        return;
    for (int y = image.rect.top; y < image.rect.bottom; ++y) {
        float* row = rows.row(y);
        into.applyRow(row, rows.width, rows.step);
        // The conversion writes samples within 0..1 already, so without an
        // exposure the clamp between the conversions changes nothing.
        if (!map.clampOnly()) {
            float* p = row;
            for (int xi = 0; xi < rows.width; ++xi, p += rows.step)
                map(p, p);
        }
        back.applyRow(row, rows.width, rows.step);
    }
}
