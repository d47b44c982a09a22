#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

class VxImageBuffer;

// Converts the colour samples of float images between RGB working spaces
// (codes 1002 Adobe RGB (1998), 1003 ProPhoto RGB, 1005 Wide Gamut RGB, any
// other code sRGB) through CIE XYZ with Bradford adaptation between the white
// points. Power laws only: 1.8 for ProPhoto RGB, 2.2 otherwise.
class WorkingSpaceConverter
{
public:
    using Matrix = std::array<double, 9>; // row-major

    WorkingSpaceConverter();

    // RGB of `from` to RGB of `to`, linear light; the identity for equal codes.
    Matrix matrix(int from, int to) const;
    // Writes R, G, B of destination over the overlap of the two rectangles;
    // source and destination may be the same image.
    void convert(const VxImageBuffer& source, VxImageBuffer& destination, int from, int to) const;

    static float exponent(int code);

    // One conversion between two different codes, ready to be applied pixel
    // by pixel (a caller can chain it with its own per-pixel work instead of
    // passing over the image once for each step). Gives exactly what convert
    // writes for the pixel.
    class Transform
    {
    public:
        void apply(float R, float G, float B, float* out) const
        {
            if (R == G && G == B) {
                const float v = clamp01(encodeAt(clamp01(m_greyGain * (*m_decode)[tableIndex(R)])));
                out[0] = out[1] = out[2] = v;
                return;
            }
            const std::vector<float>& decode = *m_decode;
            const float lr = decode[tableIndex(R)];
            const float lg = decode[tableIndex(G)];
            const float lb = decode[tableIndex(B)];
            for (int c = 0; c < 3; ++c) {
                const float v = clamp01(m_m[c * 3] * lr + m_m[c * 3 + 1] * lg + m_m[c * 3 + 2] * lb);
                out[c] = clamp01(encodeAt(v));
            }
        }

        // apply() over count pixels in place: p holds red, green and blue
        // of the first, the next pixel is step samples further. Eight
        // pixels at a time where the processor has AVX2; the same values.
        void applyRow(float* p, int count, int step) const;
        // Always one pixel at a time (for comparing the two ways).
        void applyRowScalar(float* p, int count, int step) const;

    private:
        friend class WorkingSpaceConverter;

        void applyRowWide(float* p, int count, int step) const;

        static float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
        // Index of a sample into a 65536-entry table; out-of-range and NaN
        // samples land on the ends instead of outside the table.
        static int tableIndex(float v)
        {
            const float x = v * 65535.0f;
            if (!(x > 0.0f))
                return 0;
            if (x >= 65535.0f)
                return 65535;
            return static_cast<int>(x);
        }
        // The encoding power law has an infinite slope at black: its first
        // table step alone jumps from 0 to (1/65535)^(1/2.2) = 0.0065, so a
        // truncated read would send every linear value below it to black and
        // turn tiny differences in the shadows into visible steps. The
        // darkest 256 steps are computed exactly; above them the table is
        // read between neighbouring entries.
        float encodeAt(float v) const
        {
            const std::vector<float>& table = *m_encode;
            const float x = v * 65535.0f;
            if (!(x > 0.0f))
                return table[0];
            if (x >= 65535.0f)
                return table[65535];
            if (x < 256.0f)
                return std::pow(v, m_inverse);
            const int i = static_cast<int>(x);
            const float f = x - static_cast<float>(i);
            return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * f;
        }

        float m_m[9] = {};
        float m_greyGain = 1.0f;
        float m_inverse = 1.0f;
        const std::vector<float>* m_decode = nullptr;
        const std::vector<float>* m_encode = nullptr;
    };
    // For from != to.
    Transform transform(int from, int to) const;

private:
    struct Space
    {
        Matrix toXyz;
        Matrix fromXyz;
        std::array<double, 3> white;
    };
    const Space& space(int code) const;

    Space m_srgb;
    Space m_adobe;
    Space m_prophoto;
    Space m_wide;
    Matrix m_bradford;
    Matrix m_bradfordInverse;
};
