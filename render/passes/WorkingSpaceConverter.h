#pragma once

#include <array>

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
