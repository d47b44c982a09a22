#include "render/passes/WorkingSpaceConverter.h"

#include "base/core/VxImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Matrix = WorkingSpaceConverter::Matrix;

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    return m;
}

std::array<double, 3> apply(const Matrix& m, const std::array<double, 3>& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

std::vector<float> powerTable(float exponent)
{
    std::vector<float> t(65536);
    for (int i = 0; i < 65536; ++i)
        t[i] = std::pow(static_cast<float>(i) / 65535.0f, exponent);
    return t;
}

// The four power-law tables never change; built once, read by any thread.
const std::vector<float>& decodeTable(float exponent)
{
    static const std::vector<float> decode18 = powerTable(1.8f);
    static const std::vector<float> decode22 = powerTable(2.2f);
    return exponent == 1.8f ? decode18 : decode22;
}

const std::vector<float>& encodeTable(float exponent)
{
    static const std::vector<float> encode18 = powerTable(1.0f / 1.8f);
    static const std::vector<float> encode22 = powerTable(1.0f / 2.2f);
    return exponent == 1.8f ? encode18 : encode22;
}

} // namespace

WorkingSpaceConverter::WorkingSpaceConverter()
{
    m_srgb = {{0.412453, 0.35758, 0.180423, 0.212671, 0.71516, 0.072169, 0.019334, 0.119193, 0.950227},
              {3.2404542, -1.5371385, -0.4985314, -0.969266, 1.8760108, 0.041556, 0.0556434, -0.2040259, 1.0572252},
              {0.950456, 1.0, 1.088754}};
    m_adobe = {{0.5767309, 0.185554, 0.1881852, 0.2973769, 0.6273491, 0.0752741, 0.0270343, 0.0706872, 0.9911085},
               {2.041369, -0.5649464, -0.3446944, -0.969266, 1.8760108, 0.041556, 0.0134474, -0.1183897, 1.0154096},
               {0.95047, 1.0, 1.08883}};
    m_prophoto = {{0.7976749, 0.1351917, 0.0313534, 0.2880402, 0.7118741, 0.0000857, 0.0, 0.0, 0.82521},
                  {1.3459433, -0.2556075, -0.0511118, -0.5445989, 1.5081673, 0.0205351, 0.0, 0.0, 1.2118128},
                  {0.96422, 1.0, 0.82521}};
    m_wide = {{0.7161046, 0.1009296, 0.1471858, 0.2581874, 0.7249378, 0.0168748, 0.0, 0.0517813, 0.7734287},
              {1.4628067, -0.1840623, -0.2743606, -0.5217933, 1.4472381, 0.0677227, 0.0349342, -0.096893, 1.2884099},
              {0.96422, 1.0, 0.82521}};
    m_bradford = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    m_bradfordInverse = {0.9869929, -0.1470543, 0.1599627, 0.4323053, 0.5183603,
                         0.0492912, -0.0085287, 0.0400428, 0.9684867};
}

const WorkingSpaceConverter::Space& WorkingSpaceConverter::space(int code) const
{
    switch (code) {
    case 1002: return m_adobe;
    case 1003: return m_prophoto;
    case 1005: return m_wide;
    default: return m_srgb;
    }
}

float WorkingSpaceConverter::exponent(int code)
{
    return code == 1003 ? 1.8f : 2.2f;
}

WorkingSpaceConverter::Matrix WorkingSpaceConverter::matrix(int from, int to) const
{
    if (from == to)
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const Space& a = space(from);
    const Space& b = space(to);
    const auto coneA = apply(m_bradford, a.white);
    const auto coneB = apply(m_bradford, b.white);
    const Matrix scale = {coneB[0] / coneA[0], 0, 0, 0, coneB[1] / coneA[1], 0, 0, 0, coneB[2] / coneA[2]};
    const Matrix adapt = multiply(m_bradfordInverse, multiply(scale, m_bradford));
    return multiply(b.fromXyz, multiply(adapt, a.toXyz));
}

void WorkingSpaceConverter::convert(const VxImageBuffer& source, VxImageBuffer& destination, int from, int to) const
{
    const IntRect r = source.rect.intersected(destination.rect);
    if (r.isEmpty())
        return;
    const int sc = source.format.colorIndex(0);
    const int dc = destination.format.colorIndex(0);

    if (from == to) {
        if (&source == &destination || source.data == destination.data)
            return;
        const bool alpha = source.format.hasAlpha && destination.format.hasAlpha;
        const int sa = source.format.alphaIndex();
        const int da = destination.format.alphaIndex();
        for (int y = r.top; y < r.bottom; ++y) {
            const float* s = source.samplesAt<float>(r.left, y);
            float* d = destination.samplesAt<float>(r.left, y);
            for (int x = r.left; x < r.right; ++x, s += source.pixelStep, d += destination.pixelStep) {
                d[dc] = s[sc];
                d[dc + 1] = s[sc + 1];
                d[dc + 2] = s[sc + 2];
                if (alpha)
                    d[da] = s[sa];
            }
        }
        return;
    }

    const Transform t = transform(from, to);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* s = source.samplesAt<float>(r.left, y);
        float* d = destination.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, s += source.pixelStep, d += destination.pixelStep) {
            float out[3];
            t.apply(s[sc], s[sc + 1], s[sc + 2], out);
            d[dc] = out[0];
            d[dc + 1] = out[1];
            d[dc + 2] = out[2];
        }
    }
}

WorkingSpaceConverter::Transform WorkingSpaceConverter::transform(int from, int to) const
{
    Transform t;
    const Matrix md = matrix(from, to);
    for (int i = 0; i < 9; ++i)
        t.m_m[i] = static_cast<float>(md[i]);
    // A neutral stays neutral: one gain for the grey axis, so greys come out
    // with three equal samples rather than rounding apart per row.
    const float* m = t.m_m;
    t.m_greyGain = (m[0] + m[1] + m[2] + m[3] + m[4] + m[5] + m[6] + m[7] + m[8]) / 3.0f;
    t.m_decode = &decodeTable(exponent(from));
    t.m_encode = &encodeTable(exponent(to));
    t.m_inverse = 1.0f / exponent(to);
    return t;
}
