/*
 * Builds and copies pixel formats, deriving samplesPerPixel anew from channels and hasAlpha each
 * time, and decides whether two formats agree enough for pixels to move between them. Copies share
 * the profile by pointer, so changing its bytes through one format shows in the others.
 */
#include "base/core/PixelFormat.h"

PixelFormat::PixelFormat(int32_t colorModel_, int32_t channels_, bool hasAlpha_, float gamma_, int32_t orientation_,
                         int32_t workingSpace_, int32_t straightAlpha_, int32_t alphaLast_)
    : colorModel(colorModel_)
    , channels(channels_)
    , hasAlpha(hasAlpha_)
    , straightAlpha(straightAlpha_)
    , alphaLast(alphaLast_)
    , gamma(gamma_)
    , orientation(orientation_)
    , workingSpace(workingSpace_)
{
    // Three channels with alpha give 4 samples here; iccProfile starts null, as no argument sets
    // it.
    recomputeSamplesPerPixel();
}

PixelFormat::PixelFormat(const PixelFormat& other)
    : colorModel(other.colorModel)
    , channels(other.channels)
    , hasAlpha(other.hasAlpha)
    , straightAlpha(other.straightAlpha)
    , alphaLast(other.alphaLast)
    , gamma(other.gamma)
    , orientation(other.orientation)
    , workingSpace(other.workingSpace)
    , iccProfile(other.iccProfile)
{
    recomputeSamplesPerPixel();
}

PixelFormat& PixelFormat::operator=(const PixelFormat& other)
{
    colorModel = other.colorModel;
    channels = other.channels;
    hasAlpha = other.hasAlpha;
    straightAlpha = other.straightAlpha;
    alphaLast = other.alphaLast;
    gamma = other.gamma;
    orientation = other.orientation;
    workingSpace = other.workingSpace;
    iccProfile = other.iccProfile;
    recomputeSamplesPerPixel();
    return *this;
}

bool PixelFormat::isCompatibleWith(const PixelFormat& other) const
{
    // An unspecified model matches every other, so compatibility does not carry over: RGB matches
    // unspecified and unspecified matches Lab, yet RGB does not match Lab.
    const bool modelsMatch =
        colorModel == other.colorModel || colorModel == ModelUnspecified || other.colorModel == ModelUnspecified;
    if (!modelsMatch || channels != other.channels || hasAlpha != other.hasAlpha)
        return false;
    if (hasAlpha && other.hasAlpha && straightAlpha != other.straightAlpha)
        return false;
    return true;
}
