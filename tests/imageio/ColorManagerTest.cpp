#include "ImageIOTestSupport.h"

#include "imageio/ColorManager.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

IccProfilePtr profileFile(const QString& name)
{
    const QByteArray bytes = fileBytes(corpusPath(name));
    return std::make_shared<IccProfileBytes>(bytes.begin(), bytes.end());
}

QString profileDescription(const std::shared_ptr<ColorManager::ColorProfileWrapper>& p)
{
    wchar_t text[256] = {};
    cmsGetProfileInfo(p->handle(), cmsInfoDescription, "en", "US", text, sizeof(text));
    return QString::fromWCharArray(text);
}

} // namespace

TEST(ColorManager, GammaByWorkingSpace)
{
    EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(1003, nullptr), 1.8f);
    for (int space : {1000, 1002, 9999, 1234, 5000})
        EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(space, nullptr), 2.2f) << space;
    EXPECT_NEAR(ColorManager::gammaForFormat(5000, profileFile("gamma18.icc")), 1.8f, 0.01f);
    // A curve that is no power law falls back to 2.2.
    EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(5000, profileFile("table.icc")), 2.2f);
    EXPECT_NEAR(ColorManager::gammaForFormat(5000, profileFile("big.icc")), 2.2f, 0.02f);
    auto junk = std::make_shared<IccProfileBytes>(300, uint8_t(7));
    EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(5000, junk), 2.2f);
}

TEST(ColorManager, WorkingSpaceNames)
{
    struct Case { int space; const char* file; const char* name; };
    const Case cases[] = {
        {1000, nullptr, "sRGB"},
        {1002, nullptr, "AdobeRGB (1998)"},
        {1003, nullptr, "ProPhoto RGB"},
        {9999, nullptr, "Unknown"},
        {4242, nullptr, "Unknown"},
        {5000, "srgb-named.icc", "sRGB"},
        {5000, "adobe-named.icc", "AdobeRGB (1998)"},
        {5000, "gamma18.icc", "ProPhoto RGB"},
        {5000, "p3-named.icc", "Display P3"},
        {5000, nullptr, "Unknown"},
    };
    for (const Case& c : cases) {
        IccProfilePtr bytes = c.file ? profileFile(c.file) : nullptr;
        EXPECT_EQ(ColorManager::workingSpaceName(c.space, bytes), QString::fromUtf8(c.name)) << c.space << " " << (c.file ? c.file : "");
    }
}

TEST(ColorManager, GreenCurveTest)
{
    EXPECT_TRUE(ColorManager::hasGreenCurve(profileFile("big.icc")));
    EXPECT_FALSE(ColorManager::hasGreenCurve(profileFile("gray.icc")));
    EXPECT_FALSE(ColorManager::hasGreenCurve(nullptr));
    EXPECT_FALSE(ColorManager::hasGreenCurve(std::make_shared<IccProfileBytes>()));
    EXPECT_FALSE(ColorManager::hasGreenCurve(std::make_shared<IccProfileBytes>(1000, uint8_t(0xAB))));
}

TEST(ColorManager, ProfileForFormat)
{
    PixelFormat f(0, 3, false, 2.2f, 0, 1000, 1, 1);
    EXPECT_FALSE(ColorManager::getProfileForFormat(f)->isEmpty());
    for (int space : {1002, 1003}) {
        f.workingSpace = space;
        auto p = ColorManager::getProfileForFormat(f);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->isEmpty());
    }
    f.workingSpace = 5000;
    f.iccProfile.reset();
    EXPECT_TRUE(ColorManager::getProfileForFormat(f)->isEmpty());
    f.iccProfile = profileFile("p3-named.icc");
    auto p = ColorManager::getProfileForFormat(f);
    ASSERT_FALSE(p->isEmpty());
    EXPECT_EQ(profileDescription(p), QStringLiteral("Display P3"));
    f.workingSpace = 9999;
    EXPECT_FALSE(ColorManager::getProfileForFormat(f)->isEmpty());
}

TEST(ColorManager, TransformsByLayout)
{
    auto srgb = std::make_shared<ColorManager::ColorProfileWrapper>(cmsCreate_sRGBProfile());
    auto other = std::make_shared<ColorManager::ColorProfileWrapper>(cmsCreate_sRGBProfile());
    for (int bps : {1, 2})
        for (char alpha : {char(0), char(1)})
            EXPECT_FALSE(ColorManager::createTransform(srgb, other, bps, alpha)->isEmpty()) << bps << int(alpha);
    EXPECT_TRUE(ColorManager::createTransform(srgb, other, 4, 0)->isEmpty());
    EXPECT_TRUE(ColorManager::createTransform(srgb, other, 1, 2)->isEmpty());
    EXPECT_TRUE(ColorManager::createTransform(std::make_shared<ColorManager::ColorProfileWrapper>(), other, 1, 0)->isEmpty());

    // sRGB to sRGB keeps colours, and alpha passes through.
    auto t = ColorManager::createTransform(srgb, other, 1, 1);
    const uint8_t in[8] = {10, 128, 250, 77, 0, 0, 0, 201};
    uint8_t out[8] = {};
    cmsDoTransform(t->handle(), in, out, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], in[i], 1) << i;
}

TEST(ColorManager, MonitorProfileFollowsPreferences)
{
    QSettings settings;
    settings.remove(QStringLiteral("Monitor Profile"));
    settings.setValue(QStringLiteral("Force sRGB Default Color Space"), false);
    settings.sync();
    auto fallback = ColorManager::getMonitorProfile();
    ASSERT_FALSE(fallback->isEmpty());
    EXPECT_TRUE(profileDescription(fallback).startsWith(QLatin1String("sRGB")));

    settings.setValue(QStringLiteral("Monitor Profile"), corpusPath("p3-named.icc"));
    settings.sync();
    EXPECT_EQ(profileDescription(ColorManager::getMonitorProfile()), QStringLiteral("Display P3"));

    // Forcing sRGB wins over the display's profile.
    settings.setValue(QStringLiteral("Force sRGB Default Color Space"), true);
    settings.sync();
    EXPECT_TRUE(profileDescription(ColorManager::getMonitorProfile()).startsWith(QLatin1String("sRGB")));

    // A profile file that is missing gives sRGB, never an empty wrapper.
    settings.setValue(QStringLiteral("Force sRGB Default Color Space"), false);
    settings.setValue(QStringLiteral("Monitor Profile"), QStringLiteral("/nonexistent/display.icc"));
    settings.sync();
    auto missing = ColorManager::getMonitorProfile();
    ASSERT_FALSE(missing->isEmpty());
    EXPECT_TRUE(profileDescription(missing).startsWith(QLatin1String("sRGB")));
    settings.remove(QStringLiteral("Monitor Profile"));
    settings.remove(QStringLiteral("Force sRGB Default Color Space"));
}

TEST(ColorManager, ConvertColorModel)
{
    struct Case { int from; short in[4]; int to; short expected[4]; };
    const Case cases[] = {
        {2, {255, 255, 255, 255}, 0, {255, 255, 255, 255}}, // no ink
        {2, {0, 255, 255, 255}, 0, {0, 255, 255, 255}},     // full cyan
        {2, {255, 255, 255, 0}, 0, {0, 0, 0, 255}},         // full black
        {0, {10, 20, 31, 99}, 4, {20, 20, 20, 20}},
        {3, {1, 2, 3, 4}, 3, {1, 2, 3, 4}},                 // same model copies
    };
    for (const Case& c : cases) {
        short out[4] = {-1, -1, -1, -1};
        ColorManager::convertColorModel(c.from, c.in, c.to, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.from << "->" << c.to << " component " << i;
    }
    // Pairs without a rule leave the output alone (RGB to CMYK among them).
    short out[4] = {7, 7, 7, 7};
    const short rgb[4] = {1, 2, 3, 4};
    ColorManager::convertColorModel(0, rgb, 2, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[3], 7);
}
