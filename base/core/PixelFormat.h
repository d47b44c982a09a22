#pragma once

#include <cstdint>
#include <memory>
#include <vector>

using IccProfileBytes = std::vector<uint8_t>;
using IccProfilePtr = std::shared_ptr<IccProfileBytes>;

// Layout and meaning of the samples of one pixel.
class PixelFormat
{
public:
    // Colour model codes.
    enum ColorModel : int32_t {
        ModelRGB = 0,
        ModelHSL = 1,
        ModelCMYK = 2,
        ModelLab = 3,
        ModelGray = 4,
        ModelDuotone = 500,
        ModelUnspecified = 666,
    };
    // Working-space codes.
    enum WorkingSpace : int32_t {
        SpaceSRGB = 1000,
        SpaceAdobeRGB = 1002,
        SpaceProPhotoRGB = 1003,
        SpaceEmbeddedProfile = 5000,
        SpaceUnset = 9999,
    };

    int32_t colorModel = ModelUnspecified;
    int32_t channels = 3;
    bool hasAlpha = false;
    int32_t straightAlpha = 1; // 1: colour not multiplied by alpha
    int32_t alphaLast = 1;     // 1: alpha after the colour samples
    int32_t samplesPerPixel = 3;
    float gamma = 2.2f;
    int32_t orientation = 0; // EXIF orientation of the source, 0 unknown
    int32_t workingSpace = SpaceUnset;
    IccProfilePtr iccProfile; // shared by every copy of the format

    PixelFormat(int32_t colorModel = ModelUnspecified, int32_t channels = 3, bool hasAlpha = false, float gamma = 2.2f,
                int32_t orientation = 0, int32_t workingSpace = SpaceUnset, int32_t straightAlpha = 1,
                int32_t alphaLast = 1);
    PixelFormat(const PixelFormat& other);
    PixelFormat& operator=(const PixelFormat& other);
    ~PixelFormat() = default;

    // Region copies and resampling move pixels only between compatible
    // formats; alpha may sit at different ends.
    bool isCompatibleWith(const PixelFormat& other) const;

    int colorIndex(int i) const { return (hasAlpha && !alphaLast) ? i + 1 : i; }
    int alphaIndex() const { return alphaLast ? channels : 0; }

    void recomputeSamplesPerPixel() { samplesPerPixel = hasAlpha ? channels + 1 : channels; }
};
