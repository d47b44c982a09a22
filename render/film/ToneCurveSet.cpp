#include "render/film/ToneCurveSet.h"

#include "render/film/VxColor.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Slope factors of the derived adjustment curves.
AdjustmentCurve deriveCurve(ToneAdjustment kind, float a)
{
    float s = 0.3f;
    if (kind == ToneAdjustment::Shadows)
        s = a > 0.0f ? 0.14f : 0.3f;
    else if (kind == ToneAdjustment::Highlights)
        s = a > 0.0f ? 0.3f : 0.14f;
    const float q = 0.5f + s * a;
    const float p = 0.5f - s * a;
    AdjustmentCurve c;
    if (std::fabs(q - p) < 0.00001f)
        return c;
    c.identity = false;
    c.shift = q * (1.0f - p) / (q - p);
    c.scale = c.shift * (c.shift - 1.0f);
    return c;
}

// Natural cubic spline through the points, solved densely as one system of
// 4 (n - 1) unknowns, all in single precision.
void solveSpline(const std::vector<std::pair<float, float>>& pts, std::vector<SplineSegment>& out)
{
    const int n = int(pts.size());
    const int N = 4 * (n - 1);
    std::vector<std::shared_ptr<DynamicEquation<float>>> rows;
    rows.reserve(size_t(N));
    auto newRow = [&]() {
        rows.push_back(std::make_shared<DynamicEquation<float>>(N));
        return rows.back();
    };
    auto value = [&](int seg, float x, float y) {
        auto r = newRow();
        const float x2 = x * x;
        r->coefficients[size_t(4 * seg)] = 1.0f;
        r->coefficients[size_t(4 * seg + 1)] = x;
        r->coefficients[size_t(4 * seg + 2)] = x2;
        r->coefficients[size_t(4 * seg + 3)] = x2 * x;
        r->rhs = y;
    };
    auto secondZero = [&](int seg, float x) {
        auto r = newRow();
        r->coefficients[size_t(4 * seg + 2)] = 2.0f;
        r->coefficients[size_t(4 * seg + 3)] = 6.0f * x;
    };
    value(0, pts[0].first, pts[0].second);
    value(0, pts[1].first, pts[1].second);
    secondZero(0, pts[0].first);
    for (int i = 1; i <= n - 2; ++i) {
        const float xi = pts[size_t(i)].first;
        value(i, xi, pts[size_t(i)].second);
        value(i, pts[size_t(i + 1)].first, pts[size_t(i + 1)].second);
        {
            auto r = newRow();
            const float x2 = xi * xi;
            r->coefficients[size_t(4 * (i - 1) + 1)] = -1.0f;
            r->coefficients[size_t(4 * (i - 1) + 2)] = -2.0f * xi;
            r->coefficients[size_t(4 * (i - 1) + 3)] = -3.0f * x2;
            r->coefficients[size_t(4 * i + 1)] = 1.0f;
            r->coefficients[size_t(4 * i + 2)] = 2.0f * xi;
            r->coefficients[size_t(4 * i + 3)] = 3.0f * x2;
        }
        {
            auto r = newRow();
            r->coefficients[size_t(4 * (i - 1) + 2)] = -2.0f;
            r->coefficients[size_t(4 * (i - 1) + 3)] = -6.0f * xi;
            r->coefficients[size_t(4 * i + 2)] = 2.0f;
            r->coefficients[size_t(4 * i + 3)] = 6.0f * xi;
        }
    }
    secondZero(n - 2, pts[size_t(n - 1)].first);

    bool singular = false;
    for (int k = 0; k < N && !singular; ++k) {
        int best = k;
        float bestMag = std::fabs(rows[size_t(k)]->coefficients[size_t(k)]);
        for (int j = k + 1; j < N; ++j) {
            const float m = std::fabs(rows[size_t(j)]->coefficients[size_t(k)]);
            if (m > bestMag) {
                bestMag = m;
                best = j;
            }
        }
        if (double(bestMag) < 1e-10) {
            singular = true;
            break;
        }
        if (best != k) {
            DynamicEquation<float> tmp = *rows[size_t(k)];
            *rows[size_t(k)] = *rows[size_t(best)];
            *rows[size_t(best)] = tmp;
        }
        DynamicEquation<float>& pr = *rows[size_t(k)];
        const float inv = 1.0f / pr.coefficients[size_t(k)];
        for (int c = k + 1; c < N; ++c)
            pr.coefficients[size_t(c)] *= inv;
        pr.rhs *= inv;
        pr.coefficients[size_t(k)] = 1.0f;
        for (int j = k + 1; j < N; ++j) {
            DynamicEquation<float>& rj = *rows[size_t(j)];
            const float f = rj.coefficients[size_t(k)];
            if (f == 0.0f)
                continue;
            for (int c = k + 1; c < N; ++c)
                rj.coefficients[size_t(c)] -= pr.coefficients[size_t(c)] * f;
            rj.rhs -= pr.rhs * f;
            rj.coefficients[size_t(k)] = 0.0f;
        }
    }
    if (!singular) {
        for (int l = N - 1; l >= 1; --l) {
            for (int r = l - 1; r >= 0; --r) {
                DynamicEquation<float>& rr = *rows[size_t(r)];
                rr.rhs -= rows[size_t(l)]->rhs * rr.coefficients[size_t(l)];
                rr.coefficients[size_t(l)] = 0.0f;
            }
        }
    }
    out.reserve(size_t(n - 1));
    for (int i = 0; i <= n - 2; ++i) {
        SplineSegment s;
        s.from = pts[size_t(i)].first;
        s.to = pts[size_t(i + 1)].first;
        s.c0 = rows[size_t(4 * i)]->rhs;
        s.c1 = rows[size_t(4 * i + 1)]->rhs;
        s.c2 = rows[size_t(4 * i + 2)]->rhs;
        s.c3 = rows[size_t(4 * i + 3)]->rhs;
        out.push_back(s);
    }
}

} // namespace

const char* const curveChannelNames[4] = {"RGBCurve:", "RedCurve:", "GreenCurve:", "BlueCurve:"};

PackedToneCurves::PackedToneCurves()
{
    std::memset(cells, 0, sizeof(cells));
}

ToneCurveSet::ToneCurveSet() = default;
ToneCurveSet::~ToneCurveSet() = default;

void ToneCurveSet::clearChannel(Channel& c)
{
    c.points.clear();
    c.segments.clear();
    c.selectedInput = -1.0f;
    for (float& a : c.adjustments)
        a = 0.0f;
    c.midtones = c.shadows = c.highlights = AdjustmentCurve();
}

void ToneCurveSet::reset(int channel)
{
    if (channel != -1 && !validChannel(channel))
        return;
    for (int ch = 0; ch < 4; ++ch) {
        if (channel != -1 && ch != channel)
            continue;
        clearChannel(m_channels[ch]);
        m_channels[ch].points[0.0f] = 0.0f;
        m_channels[ch].points[1.0f] = 1.0f;
    }
    m_segmentsValid = false;
}

void ToneCurveSet::setPoint(int channel, float input, float output)
{
    if (!validChannel(channel))
        return;
    m_segmentsValid = false;
    m_channels[channel].points[input] = output;
}

float ToneCurveSet::removePoint(int channel, float input, bool keepTwoPoints)
{
    if (!validChannel(channel))
        return 0.0f;
    Channel& c = m_channels[channel];
    auto it = c.points.find(input);
    if (keepTwoPoints && c.points.size() <= 2)
        return it == c.points.end() ? 0.0f : it->second;
    m_segmentsValid = false;
    if (it == c.points.end())
        return 0.0f;
    const float out = it->second;
    c.points.erase(it);
    if (c.selectedInput == input)
        c.selectedInput = -1.0f;
    return out;
}

VxResult ToneCurveSet::selectPoint(int channel, float input)
{
    if (!validChannel(channel))
        return VxResult::Error;
    Channel& c = m_channels[channel];
    if (input == -1.0f || c.points.count(input)) {
        c.selectedInput = input;
        return VxResult::Done;
    }
    return VxResult::Error;
}

float ToneCurveSet::selectedInput(int channel) const
{
    return validChannel(channel) ? m_channels[channel].selectedInput : -1.0f;
}

void ToneCurveSet::setAdjustment(int channel, ToneAdjustment kind, float value)
{
    if (!validChannel(channel))
        return;
    Channel& c = m_channels[channel];
    c.adjustments[int(kind)] = value;
    switch (kind) {
    case ToneAdjustment::Midtones: c.midtones = deriveCurve(kind, value); break;
    case ToneAdjustment::Shadows: c.shadows = deriveCurve(kind, value); break;
    case ToneAdjustment::Highlights: c.highlights = deriveCurve(kind, value); break;
    case ToneAdjustment::Contrast: break;
    }
}

float ToneCurveSet::adjustment(int channel, ToneAdjustment kind) const
{
    return validChannel(channel) ? m_channels[channel].adjustments[int(kind)] : 0.0f;
}

const AdjustmentCurve& ToneCurveSet::adjustmentCurve(int channel, ToneAdjustment kind) const
{
    static const AdjustmentCurve identity;
    if (!validChannel(channel))
        return identity;
    const Channel& c = m_channels[channel];
    switch (kind) {
    case ToneAdjustment::Midtones: return c.midtones;
    case ToneAdjustment::Shadows: return c.shadows;
    case ToneAdjustment::Highlights: return c.highlights;
    default: return identity;
    }
}

void ToneCurveSet::rebuildIfNeeded()
{
    if (m_segmentsValid)
        return;
    for (Channel& c : m_channels) {
        c.segments.clear();
        std::vector<std::pair<float, float>> pts(c.points.begin(), c.points.end());
        if (pts.size() >= 2)
            solveSpline(pts, c.segments);
    }
    m_segmentsValid = true;
}

float ToneCurveSet::splineValue(int channel, float x)
{
    if (!validChannel(channel))
        return x;
    rebuildIfNeeded();
    const Channel& c = m_channels[channel];
    // A channel without points maps every input to itself.
    if (c.points.empty())
        return x;
    const auto& first = *c.points.begin();
    const auto& last = *c.points.rbegin();
    if (x <= first.first)
        return first.second;
    if (x >= last.first)
        return last.second;
    for (const SplineSegment& s : c.segments) {
        if (s.from <= x && x <= s.to)
            return clamp01(((s.c3 * x + s.c2) * x + s.c1) * x + s.c0);
    }
    return 0.0f;
}

float ToneCurveSet::map(int channel, float input)
{
    float v = splineValue(channel, input);
    if (!validChannel(channel))
        return v;
    const Channel& c = m_channels[channel];
    const float k = c.adjustments[int(ToneAdjustment::Contrast)];
    if (k != 0.0f) {
        if (k > 0.0f)
            v = v < 0.5f ? v + (2.0f * v * v - v) * k : v + (1.0f - 2.0f * (v - 1.0f) * (v - 1.0f) - v) * k;
        else
            v = v < 0.5f ? v + (std::sqrt(0.5f * v) - v) * (-k) : v + (1.0f - std::sqrt(0.5f * (1.0f - v)) - v) * (-k);
        v = clamp01(v);
    }
    if (c.adjustments[int(ToneAdjustment::Shadows)] != 0.0f) {
        if (v < 0.5f) {
            float h = 2.0f * v;
            if (!c.shadows.identity)
                h = clamp01(c.shadows(h));
            const float t = v / 0.5f;
            const float w = v < 0.0f ? 0.0f : t * t * (3.0f - 2.0f * t);
            v = v + (h * 0.5f - v) * (1.0f - w);
        }
        v = clamp01(v);
    }
    if (c.adjustments[int(ToneAdjustment::Midtones)] != 0.0f) {
        if (!c.midtones.identity)
            v = c.midtones(v);
        v = clamp01(v);
    }
    if (c.adjustments[int(ToneAdjustment::Highlights)] != 0.0f) {
        if (v > 0.5f) {
            float t = 2.0f * (v - 0.5f);
            if (!c.highlights.identity)
                t = clamp01(c.highlights(t));
            const float target = t * 0.5f + 0.5f;
            const float u = (v - 0.5f) / 0.5f;
            const float w = v > 1.0f ? 1.0f : u * u * (3.0f - 2.0f * u);
            v = v + (target - v) * w;
        }
        v = clamp01(v);
    }
    return v;
}

bool ToneCurveSet::hasToneAdjustments(int channel) const
{
    if (!validChannel(channel))
        return false;
    for (float a : m_channels[channel].adjustments) {
        if (!(a == 0.0f))
            return true;
    }
    return false;
}

bool ToneCurveSet::isModified(int channel) const
{
    if (!validChannel(channel))
        return false;
    const Channel& c = m_channels[channel];
    if (hasToneAdjustments(channel) || c.points.size() != 2)
        return true;
    const auto& first = *c.points.begin();
    const auto& last = *c.points.rbegin();
    return !(first.first == 0.0f && first.second == 0.0f && last.first == 1.0f && last.second == 1.0f);
}

bool ToneCurveSet::isAnyChannelModified() const
{
    for (int ch = 0; ch < 4; ++ch) {
        if (isModified(ch))
            return true;
    }
    return false;
}

void ToneCurveSet::applyBlackPick(const VxColor& colour, bool grayOnly)
{
    const int r = colour.component(0), g = colour.component(1), b = colour.component(2);
    const int grey = (r + g + b + 1) / 3;
    const int values[4] = {grey, r, g, b};
    for (int ch = grayOnly ? 0 : 1; ch <= (grayOnly ? 0 : 3); ++ch) {
        Channel& c = m_channels[ch];
        c.selectedInput = -1.0f;
        if (c.points.empty())
            c.points[1.0f] = 1.0f;
        // Keep only the last point.
        const auto last = *c.points.rbegin();
        c.points.clear();
        c.points.insert(last);
        const float e = std::min(0.95f, float(values[ch]) / 255.0f);
        if (e >= last.first) {
            c.points.clear();
            c.points[std::min(1.0f, e + 0.05f)] = last.second;
        }
        c.points[e] = 0.0f;
    }
    m_segmentsValid = false;
}

void ToneCurveSet::applyWhitePick(const VxColor& colour, bool grayOnly)
{
    const int values[4] = {colour.component(0), colour.component(0), colour.component(1), colour.component(2)};
    for (int ch = grayOnly ? 0 : 1; ch <= (grayOnly ? 0 : 3); ++ch) {
        Channel& c = m_channels[ch];
        c.selectedInput = -1.0f;
        if (c.points.empty())
            c.points[0.0f] = 0.0f;
        const auto first = *c.points.begin();
        c.points.clear();
        c.points.insert(first);
        const float m = std::max(0.05f, float(values[ch]) / 255.0f);
        if (first.first >= m) {
            c.points.clear();
            c.points[std::max(0.0f, m - 0.05f)] = first.second;
        }
        c.points[m] = 1.0f;
    }
    m_segmentsValid = false;
}

void ToneCurveSet::applyGrayPick(const VxColor& colour)
{
    const int rgb[3] = {colour.component(0), colour.component(1), colour.component(2)};
    const float avg = float(rgb[0] + rgb[1] + rgb[2]) / 3.0f / 255.0f;
    for (int ch = 1; ch <= 3; ++ch) {
        Channel& c = m_channels[ch];
        c.selectedInput = -1.0f;
        if (c.points.empty()) {
            c.points[0.0f] = 0.0f;
            c.points[1.0f] = 1.0f;
        }
        const auto first = *c.points.begin();
        const auto last = *c.points.rbegin();
        c.points.clear();
        c.points.insert(first);
        c.points.insert(last);
        const float x0 = first.first, y0 = first.second, x1 = last.first, y1 = last.second;
        // A single point gives no span to place the new one in.
        if (x1 == x0)
            continue;
        const float t = clamp01((float(rgb[ch - 1]) / 255.0f - x0) / (x1 - x0));
        const float l = std::min(0.95f, std::max(0.05f, y0 + (y1 - y0) * t));
        c.points[x0 + (x1 - x0) * l] = y0 + (y1 - y0) * avg;
    }
    m_segmentsValid = false;
}

PackedToneCurves& ToneCurveSet::toPacked(PackedToneCurves& packed) const
{
    for (int ch = 0; ch < 4; ++ch) {
        for (int i = 0; i < PackedToneCurves::MaxPoints; ++i) {
            packed.input(ch, i) = 0.0f;
            packed.output(ch, i) = 0.0f;
        }
        packed.count(ch) = 0;
        const Channel& c = m_channels[ch];
        if (c.points.size() < 2) {
            packed.count(ch) = 2;
            packed.input(ch, 0) = 0.0f;
            packed.output(ch, 0) = 0.0f;
            packed.input(ch, 1) = 1.0f;
            packed.output(ch, 1) = 1.0f;
        } else {
            int i = 0;
            for (const auto& p : c.points) {
                if (i >= PackedToneCurves::MaxPoints)
                    break;
                packed.input(ch, i) = clamp01(p.first);
                packed.output(ch, i) = clamp01(p.second);
                ++i;
            }
            packed.count(ch) = i;
        }
        for (int k = 0; k < 4; ++k)
            packed.adjustment(ch, k) = c.adjustments[k];
    }
    return packed;
}

void ToneCurveSet::setFromPacked(const PackedToneCurves& packed, int channel)
{
    if (channel != -1 && !validChannel(channel))
        return;
    for (int ch = 0; ch < 4; ++ch) {
        if (channel != -1 && ch != channel)
            continue;
        Channel& c = m_channels[ch];
        c.points.clear();
        c.segments.clear();
        m_segmentsValid = false;
        const int n = std::min<int>(packed.count(ch), PackedToneCurves::MaxPoints);
        for (int i = 0; i < n; ++i)
            c.points[packed.input(ch, i)] = packed.output(ch, i);
        for (int k = 0; k < 4; ++k)
            setAdjustment(ch, ToneAdjustment(k), packed.adjustment(ch, k));
    }
}

const std::map<float, float>& ToneCurveSet::points(int channel) const
{
    return m_channels[validChannel(channel) ? channel : 0].points;
}

const std::vector<SplineSegment>& ToneCurveSet::segments(int channel)
{
    rebuildIfNeeded();
    return m_channels[validChannel(channel) ? channel : 0].segments;
}

namespace {

QString formatG(float v)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%g", double(v));
    return QString::fromLatin1(buf);
}

// C-locale float; 0 when unreadable. Non-finite values are refused (0).
float readFloat(const QString& token, bool* ok = nullptr)
{
    const QByteArray bytes = token.toLatin1();
    char* end = nullptr;
    const float v = std::strtof(bytes.constData(), &end);
    const bool good = end && end != bytes.constData() && *end == '\0' && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0f;
}

} // namespace

QString curveChannelToString(const PackedToneCurves& packed, int channel)
{
    if (channel < 0 || channel > 3)
        return QString();
    QString text = QString::fromLatin1(curveChannelNames[channel]);
    const int n = packed.count(channel);
    text += QLatin1Char(' ') + QString::number(n);
    for (int k = 0; k < 4; ++k)
        text += QLatin1Char(' ') + formatG(packed.adjustment(channel, k));
    const int points = std::min<int>(std::max(n, 0), PackedToneCurves::MaxPoints);
    for (int i = 0; i < points; ++i) {
        text += QLatin1Char(' ') + formatG(packed.input(channel, i));
        text += QLatin1Char(' ') + formatG(packed.output(channel, i));
    }
    return text;
}

void curveChannelFromString(PackedToneCurves& packed, int channel, const QString& text)
{
    if (channel < 0 || channel > 3)
        return;
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Name, count and the four adjustments must all be there; a shorter text
    // leaves the channel as it was.
    if (tokens.size() < 6 || tokens[0] != QLatin1String(curveChannelNames[channel]))
        return;
    bool ok = false;
    int n = tokens[1].toInt(&ok);
    if (!ok)
        n = 0;
    n = std::min(n, int(PackedToneCurves::MaxPoints));
    for (int k = 0; k < 4; ++k)
        packed.adjustment(channel, k) = readFloat(tokens[2 + k]);
    // The count is the number of complete pairs read; a pair with a token
    // that is not a finite number ends the list.
    int read = 0;
    for (int i = 0; i < n; ++i) {
        const int a = 6 + 2 * i;
        if (a + 1 >= tokens.size())
            break;
        bool okIn = false, okOut = false;
        const float in = readFloat(tokens[a], &okIn);
        const float out = readFloat(tokens[a + 1], &okOut);
        if (!okIn || !okOut)
            break;
        packed.input(channel, i) = in;
        packed.output(channel, i) = out;
        ++read;
    }
    packed.count(channel) = std::max(0, read);
}
