#pragma once

#include <QString>

#include "base/core/PixelFormat.h"

#include <lcms2.h>

#include <memory>
#include <vector>

// Colour-management functions without state: the display profile, the profile
// of a working space, transforms between two profiles, gamma and display name
// of a working space, and colour-value conversions for the colour pickers.
// Profiles and transforms are Little CMS objects owned by small wrappers that
// travel by shared pointer; every call makes new wrappers.
class ColorManager
{
public:
    // Owns one Little CMS profile handle (may be empty).
    class ColorProfileWrapper
    {
    public:
        explicit ColorProfileWrapper(cmsHPROFILE handle = nullptr)
            : m_handle(handle)
        {
        }
        ~ColorProfileWrapper();
        ColorProfileWrapper(const ColorProfileWrapper&) = delete;
        ColorProfileWrapper& operator=(const ColorProfileWrapper&) = delete;

        cmsHPROFILE handle() const { return m_handle; }
        bool isEmpty() const { return m_handle == nullptr; }

    private:
        cmsHPROFILE m_handle;
    };

    // Owns one Little CMS transform handle (may be empty; an empty one must
    // not be applied).
    class ColorTransformWrapper
    {
    public:
        explicit ColorTransformWrapper(cmsHTRANSFORM handle = nullptr)
            : m_handle(handle)
        {
        }
        ~ColorTransformWrapper();
        ColorTransformWrapper(const ColorTransformWrapper&) = delete;
        ColorTransformWrapper& operator=(const ColorTransformWrapper&) = delete;

        cmsHTRANSFORM handle() const { return m_handle; }
        bool isEmpty() const { return m_handle == nullptr; }

    private:
        cmsHTRANSFORM m_handle;
    };

    using ProfileBytes = IccProfilePtr;

    // Working-space codes of PixelFormat.
    enum WorkingSpace { kSRGB = 1000, kAdobeRGB = 1002, kProPhotoRGB = 1003, kEmbeddedProfile = 5000, kUnset = 9999 };

    // Colour models of the picker colour values.
    enum ColorModel { kModelRGB = 0, kModelHSB = 1, kModelCMYK = 2, kModelLab = 3, kModelGray = 4 };

    // The display profile; never empty (built-in sRGB as fallback): the X
    // display's _ICC_PROFILE when it has one, else the file named by the
    // "Monitor Profile" preference when set and readable, else sRGB.
    // "Force sRGB Default Color Space" forces sRGB.
    static std::shared_ptr<ColorProfileWrapper> getMonitorProfile();

    // The profile of the format's working space. The wrapper is always there;
    // its handle is empty only for embedded bytes that are missing or do not
    // open.
    static std::shared_ptr<ColorProfileWrapper> getProfileForFormat(const PixelFormat& format);

    // New profiles of the two standard wide working spaces, built from their
    // published primaries, white points and tone curves; the caller owns them.
    static cmsHPROFILE createAdobeRgbProfile();
    static cmsHPROFILE createProPhotoRgbProfile();

    // A perceptual transform for interleaved RGB (alpha 0) or RGBA (alpha 1,
    // passed through) pixels of 1 or 2 bytes per sample, same layout on both
    // sides. Empty handle when the source is empty, the layout is not one of
    // the four, or Little CMS refuses the pair.
    static std::shared_ptr<ColorTransformWrapper> createTransform(std::shared_ptr<ColorProfileWrapper> source,
                                                                  std::shared_ptr<ColorProfileWrapper> destination,
                                                                  int bytesPerSample, char alpha);

    // The Little CMS pixel type for a sample width and alpha flag; 0 when none.
    static cmsUInt32Number pixelTypeFor(int bytesPerSample, char alpha);

    static float gammaForFormat(int workingSpace, ProfileBytes profileBytes);
    static QString workingSpaceName(int workingSpace, ProfileBytes profileBytes);
    static bool hasGreenCurve(ProfileBytes profileBytes);

    // Converts one picker colour value; leaves out unchanged for pairs it does
    // not handle.
    static void convertColorModel(int fromModel, const short in[4], int toModel, short out[4]);

private:
    static cmsHPROFILE createRgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double gamma,
                                        const char* description);
};
