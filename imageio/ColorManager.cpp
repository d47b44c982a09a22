/*
 * Opens, builds and queries ICC profiles through Little CMS. A profile from getMonitorProfile or
 * getProfileForFormat can go into createTransform, which answers an empty profile or an unknown
 * pixel layout with an empty transform, so a caller can test once at the end of the chain. The
 * queries about an embedded profile open its bytes for the call and close them before returning.
 */
#include "imageio/ColorManager.h"

#include "base/core/PixelFormat.h"
#include "base/core/PreferenceKeys.h"
#include "imageio/X11DisplayProfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <algorithm>

namespace {

// Little CMS takes ownership of nothing here: every handle opened in this file
// is closed in this file or handed to a wrapper.
cmsHPROFILE openFromBytes(const ColorManager::ProfileBytes& bytes)
{
    if (!bytes || bytes->empty())
        return nullptr;
    return cmsOpenProfileFromMem(bytes->data(), cmsUInt32Number(bytes->size()));
}

// Closes a profile on every way out of a function, early returns included. It must not be copied,
// as both copies would close the same handle.
struct ProfileCloser
{
    cmsHPROFILE handle;
    ~ProfileCloser()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
};

double clamp01(double x)
{
    return std::min(1.0, std::max(0.0, x));
}

} // namespace

ColorManager::ColorProfileWrapper::~ColorProfileWrapper()
{
    if (m_handle)
        cmsCloseProfile(m_handle);
}

ColorManager::ColorTransformWrapper::~ColorTransformWrapper()
{
    if (m_handle)
        cmsDeleteTransform(m_handle);
}

std::shared_ptr<ColorManager::ColorProfileWrapper> ColorManager::getMonitorProfile()
{
    // Read afresh on every call: the user may change the preference, the
    // profile file or the display's calibration while the program runs.
    QSettings settings;
    if (settings.value(QLatin1String(Preferences::kForceSrgbDefaultColorSpace), false).toBool())
        return std::make_shared<ColorProfileWrapper>(cmsCreate_sRGBProfile());

    // The profile the desktop's colour management gives the display, then
    // the file the preference names, then sRGB.
    const QByteArray display = readX11DisplayProfile();
    if (!display.isEmpty()) {
        // Little CMS copies the block when it opens a profile from memory, so the profile may
        // outlive this local array. Bytes that do not open fall through to the next source.
        if (cmsHPROFILE handle = cmsOpenProfileFromMem(display.constData(), cmsUInt32Number(display.size())))
            return std::make_shared<ColorProfileWrapper>(handle);
    }
    const QString path = settings.value("Monitor Profile").toString();
    if (!path.isEmpty()) {
        const QByteArray name = QFile::encodeName(path);
        if (cmsHPROFILE handle = cmsOpenProfileFromFile(name.constData(), "r"))
            return std::make_shared<ColorProfileWrapper>(handle);
    }
    return std::make_shared<ColorProfileWrapper>(cmsCreate_sRGBProfile());
}

cmsHPROFILE ColorManager::createAdobeRgbProfile()
{
    // Adobe RGB (1998): D65 white, its published primaries, gamma 563/256.
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};
    return createRgbProfile(white, primaries, 563.0 / 256.0, "Adobe RGB (1998)");
}

cmsHPROFILE ColorManager::createProPhotoRgbProfile()
{
    // ProPhoto RGB (ROMM RGB): D50 white, its published primaries, gamma 1.8.
    const cmsCIExyY white = {0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    return createRgbProfile(white, primaries, 1.8, "ProPhoto RGB");
}

cmsHPROFILE ColorManager::createRgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double gamma,
                                           const char* description)
{
    // One curve serves red, green and blue, so it is freed once. cmsCreateRGBProfile stores its
    // own copy in the profile, which is why the curve can go before the result is tested.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve)
        return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (!profile)
        return nullptr;
    // The name the working-space naming and other programs show.
    if (cmsMLU* text = cmsMLUalloc(nullptr, 1)) {
        cmsMLUsetASCII(text, "en", "US", description);
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    return profile;
}

std::shared_ptr<ColorManager::ColorProfileWrapper> ColorManager::getProfileForFormat(const PixelFormat& format)
{
    // Embedded bytes that do not open give an empty wrapper, not sRGB, and createTransform then
    // returns an empty transform. kSRGB, kUnset and unknown codes share the sRGB default.
    switch (format.workingSpace) {
    case kAdobeRGB: return std::make_shared<ColorProfileWrapper>(createAdobeRgbProfile());
    case kProPhotoRGB: return std::make_shared<ColorProfileWrapper>(createProPhotoRgbProfile());
    case kEmbeddedProfile: return std::make_shared<ColorProfileWrapper>(openFromBytes(format.iccProfile));
    default: return std::make_shared<ColorProfileWrapper>(cmsCreate_sRGBProfile());
    }
}

cmsUInt32Number ColorManager::pixelTypeFor(int bytesPerSample, char alpha)
{
    // alpha is compared with 1 and 0, not taken as a truth value, so 2 gives 0, as does a sample
    // width of 4. createTransform reads 0 as an unsupported layout.
    if (bytesPerSample == 1 && alpha == 1)
        return TYPE_RGBA_8;
    if (bytesPerSample == 1 && alpha == 0)
        return TYPE_RGB_8;
    if (bytesPerSample == 2 && alpha == 1)
        return TYPE_RGBA_16;
    if (bytesPerSample == 2 && alpha == 0)
        return TYPE_RGB_16;
    return 0;
}

std::shared_ptr<ColorManager::ColorTransformWrapper>
ColorManager::createTransform(std::shared_ptr<ColorProfileWrapper> source,
                              std::shared_ptr<ColorProfileWrapper> destination, int bytesPerSample, char alpha)
{
    const cmsUInt32Number type = pixelTypeFor(bytesPerSample, alpha);
    if (!source || source->isEmpty() || !destination || destination->isEmpty() || type == 0)
        return std::make_shared<ColorTransformWrapper>();
    // With alpha last in both layouts Little CMS copies it through untouched
    // only when asked to.
    const cmsUInt32Number flags = alpha ? cmsFLAGS_COPY_ALPHA : 0;
    // The transform keeps what it needs from the profiles, so both may be closed afterwards. A
    // null result is wrapped too, and isEmpty tells the caller.
    cmsHTRANSFORM t = cmsCreateTransform(source->handle(), type, destination->handle(), type, INTENT_PERCEPTUAL, flags);
    return std::make_shared<ColorTransformWrapper>(t);
}

float ColorManager::gammaForFormat(int workingSpace, ProfileBytes profileBytes)
{
    if (workingSpace == kProPhotoRGB)
        return 1.8f;
    if (workingSpace != kEmbeddedProfile)
        return 2.2f;
    ProfileCloser profile{openFromBytes(profileBytes)};
    if (!profile.handle)
        return 2.2f;
    double estimate = -1.0;
    // Green stands for all three channels. A table-based profile may have no such curve; the
    // estimate then stays at -1 and the result is 2.2.
    if (cmsIsTag(profile.handle, cmsSigGreenTRCTag)) {
        // The curve belongs to the profile, so it is not freed here and is valid until the closer
        // runs. cmsEstimateGamma gives a negative value for a curve too far from a pure power law,
        // which also ends in 2.2.
        auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile.handle, cmsSigGreenTRCTag));
        if (curve)
            estimate = cmsEstimateGamma(curve, 0.01);
    }
    return estimate < 0 ? 2.2f : float(estimate);
}

QString ColorManager::workingSpaceName(int workingSpace, ProfileBytes profileBytes)
{
    switch (workingSpace) {
    case kProPhotoRGB: return QCoreApplication::translate("QObject", "ProPhoto RGB");
    case kSRGB: return QCoreApplication::translate("QObject", "sRGB");
    case kAdobeRGB: return QCoreApplication::translate("QObject", "AdobeRGB (1998)");
    case kEmbeddedProfile: break;
    default: return QStringLiteral("Unknown");
    }

    ProfileCloser profile{openFromBytes(profileBytes)};
    if (!profile.handle)
        return QStringLiteral("Unknown");
    QString description;
    // Without a buffer the call returns the size needed, or 0 if there is no description. The name
    // is then an empty string, unlike the "Unknown" for bytes that do not open.
    const cmsUInt32Number needed = cmsGetProfileInfo(profile.handle, cmsInfoDescription, "en", "US", nullptr, 0);
    if (needed > 0) {
        // The size is in bytes; the spare characters guard against a
        // description that is not terminated.
        std::vector<wchar_t> text(needed / sizeof(wchar_t) + 10, L'\0');
        cmsGetProfileInfo(profile.handle, cmsInfoDescription, "en", "US", text.data(),
                          cmsUInt32Number(text.size() * sizeof(wchar_t)));
        description = QString::fromWCharArray(text.data());
    }
    // Matching by prefix gives embedded profiles the names of the fixed codes: the "Adobe RGB
    // (1998)" written by createAdobeRgbProfile comes back as "AdobeRGB (1998)". Other descriptions
    // are returned as they stand.
    if (description.startsWith(QLatin1String("ProPhoto"), Qt::CaseInsensitive))
        return QCoreApplication::translate("QObject", "ProPhoto RGB");
    if (description.startsWith(QLatin1String("sRGB"), Qt::CaseInsensitive))
        return QCoreApplication::translate("QObject", "sRGB");
    if (description.startsWith(QLatin1String("Adobe"), Qt::CaseInsensitive))
        return QCoreApplication::translate("QObject", "AdobeRGB (1998)");
    return description;
}

bool ColorManager::hasGreenCurve(ProfileBytes profileBytes)
{
    ProfileCloser profile{openFromBytes(profileBytes)};
    return profile.handle && cmsIsTag(profile.handle, cmsSigGreenTRCTag);
}

void ColorManager::convertColorModel(int fromModel, const short in[4], int toModel, short out[4])
{
    if (fromModel == toModel) {
        std::copy(in, in + 4, out);
        return;
    }
    if (fromModel == kModelCMYK && toModel == kModelRGB) {
        // CMYK values run backwards here: 255 is no ink, 0 is full ink. A black value of 0 gives k
        // = 1 and so RGB 0, 0, 0; {0, 255, 255, 255} gives inks 1, 0, 0 with k = 0 and so RGB 0,
        // 255, 255.
        double ink[4];
        for (int i = 0; i < 4; ++i)
            ink[i] = (255 - in[i]) / 255.0;
        const double k = ink[3];
        for (int i = 0; i < 3; ++i)
            out[i] = short((1.0 - clamp01(ink[i] * (1.0 - k) + k)) * 255.0);
        out[3] = 255;
        return;
    }
    if (fromModel == kModelRGB && toModel == kModelGray) {
        // Adding 1 before dividing by 3 rounds to the nearest whole: a sum of 2 gives 1, a sum of
        // 1 gives 0. The fourth input is ignored, and the grey value fills all four outputs.
        const short v = short((in[0] + in[1] + in[2] + 1) / 3);
        std::fill(out, out + 4, v);
        return;
    }
}
