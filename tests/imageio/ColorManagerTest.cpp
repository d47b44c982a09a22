/*
 * Checks how ColorManager names working spaces, picks and builds ICC profiles, creates lcms
 * transforms between them and converts colour models. Most tests pass a numeric working space,
 * with ICC bytes from the test corpus where needed, and compare names, gammas or converted pixels.
 * The monitor profile tests work through state outside the call: QSettings keys, the DISPLAY
 * variable and a property on an X server's root window. They put each of these in place before
 * calling getMonitorProfile, and remove the settings keys at the end.
 */
#include "ImageIOTestSupport.h"

#include "imageio/ColorManager.h"
#include "imageio/X11DisplayProfile.h"
#include "tests/TestXServer.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

namespace {

IccProfilePtr profileFile(const QString& name)
{
    const QByteArray bytes = fileBytes(corpusPath(name));
    return std::make_shared<IccProfileBytes>(bytes.begin(), bytes.end());
}

QString profileDescription(const std::shared_ptr<ColorManager::ColorProfileWrapper>& p)
{
    // lcms takes the buffer size in bytes, not characters, hence sizeof. The zeroed array reads as
    // an empty string if lcms writes nothing.
    wchar_t text[256] = {};
    cmsGetProfileInfo(p->handle(), cmsInfoDescription, "en", "US", text, sizeof(text));
    return QString::fromWCharArray(text);
}

} // namespace

TEST(ColorManager, GammaByWorkingSpace)
{
    // Space 1003 has its gamma without any profile bytes. The spaces in the loop below all give
    // 2.2 when the bytes are null, 5000 among them.
    EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(1003, nullptr), 1.8f);
    for (int space : {1000, 1002, 9999, 1234, 5000})
        EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(space, nullptr), 2.2f) << space;
    EXPECT_NEAR(ColorManager::gammaForFormat(5000, profileFile("gamma18.icc")), 1.8f, 0.01f);
    // A curve that is no power law falls back to 2.2.
    EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(5000, profileFile("table.icc")), 2.2f);
    EXPECT_NEAR(ColorManager::gammaForFormat(5000, profileFile("big.icc")), 2.2f, 0.02f);
    // 300 bytes are more than the 128-byte ICC header, so the content and not just a short length
    // has to lead to the fallback.
    auto junk = std::make_shared<IccProfileBytes>(300, uint8_t(7));
    EXPECT_FLOAT_EQ(ColorManager::gammaForFormat(5000, junk), 2.2f);
}

TEST(ColorManager, WorkingSpaceNames)
{
    struct Case
    {
        int space;
        const char* file;
        const char* name;
    };
    // Spaces 1000, 1002 and 1003 are named from the number alone. 5000 is named from the profile
    // bytes, so the same number gives four different names here, and "Unknown" when there are no
    // bytes.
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
        EXPECT_EQ(ColorManager::workingSpaceName(c.space, bytes), QString::fromUtf8(c.name))
            << c.space << " " << (c.file ? c.file : "");
    }
}

TEST(ColorManager, GreenCurveTest)
{
    EXPECT_TRUE(ColorManager::hasGreenCurve(profileFile("big.icc")));
    // A grey profile is valid but has no green channel; the cases after it are null, empty and
    // unreadable bytes, which must give false rather than fail.
    EXPECT_FALSE(ColorManager::hasGreenCurve(profileFile("gray.icc")));
    EXPECT_FALSE(ColorManager::hasGreenCurve(nullptr));
    EXPECT_FALSE(ColorManager::hasGreenCurve(std::make_shared<IccProfileBytes>()));
    EXPECT_FALSE(ColorManager::hasGreenCurve(std::make_shared<IccProfileBytes>(1000, uint8_t(0xAB))));
}

TEST(ColorManager, ProfileForFormat)
{
    // The sixth argument is the working space. The test reuses this one format and changes its
    // workingSpace and iccProfile between checks.
    PixelFormat f(0, 3, false, 2.2f, 0, 1000, 1, 1);
    EXPECT_FALSE(ColorManager::getProfileForFormat(f)->isEmpty());
    // The wide working spaces have profiles of their own, so their images
    // are converted for the display like any other.
    for (auto space : {std::make_pair(1002, "Adobe RGB (1998)"), std::make_pair(1003, "ProPhoto RGB")}) {
        f.workingSpace = space.first;
        auto p = ColorManager::getProfileForFormat(f);
        ASSERT_TRUE(p && !p->isEmpty()) << space.first;
        // This is the description stored in the profile, "Adobe RGB (1998)" with a space, while
        // workingSpaceName gives "AdobeRGB (1998)". The two strings are separate and must not be
        // merged.
        EXPECT_EQ(profileDescription(p), QString::fromLatin1(space.second));
        EXPECT_EQ(cmsGetColorSpace(p->handle()), cmsSigRgbData);
    }
    // Space 5000 relies on the format's own iccProfile. Without one the result is an empty
    // wrapper, not a null pointer, so callers test isEmpty().
    f.workingSpace = 5000;
    f.iccProfile.reset();
    EXPECT_TRUE(ColorManager::getProfileForFormat(f)->isEmpty());
    f.iccProfile = profileFile("p3-named.icc");
    auto p = ColorManager::getProfileForFormat(f);
    ASSERT_FALSE(p->isEmpty());
    EXPECT_EQ(profileDescription(p), QStringLiteral("Display P3"));
    // The Display P3 bytes are still attached to the format here; the check is only that an
    // unknown space gets a usable profile.
    f.workingSpace = 9999;
    EXPECT_FALSE(ColorManager::getProfileForFormat(f)->isEmpty());
}

// Our Adobe RGB (1998) and ProPhoto RGB profiles convert as the standard
// profiles Debian ships (colord-data) do, to within a count at 8 bits, and
// the conversion is far from the identity on saturated colours.
TEST(ColorManager, WideWorkingSpacesConvertAsTheStandardProfiles)
{
    struct Case
    {
        int space;
        const char* file;
    };
    const Case cases[] = {{1002, "/usr/share/color/icc/colord/AdobeRGB1998.icc"},
                          {1003, "/usr/share/color/icc/colord/ProPhotoRGB.icc"}};
    std::vector<uint8_t> colours;
    // Steps of 17 reach both ends, since 15 * 17 = 255. That makes 16 levels per channel, 16 * 16
    // * 16 = 4096 colours and 12288 bytes.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
                colours.insert(colours.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    // cmsDoTransform counts pixels, not bytes: 12288 / 3 = 4096.
    const cmsUInt32Number n = cmsUInt32Number(colours.size() / 3);
    for (const Case& c : cases) {
        // lcms gives a null handle when the file cannot be opened, which the assertion below sees
        // as an empty wrapper.
        auto reference = std::make_shared<ColorManager::ColorProfileWrapper>(cmsOpenProfileFromFile(c.file, "r"));
        ASSERT_FALSE(reference->isEmpty()) << c.file << " (Debian package colord-data)";
        PixelFormat format(0, 3, false, 2.2f, 0, c.space, 1, 1);
        auto ours = ColorManager::getProfileForFormat(format);
        auto srgb = std::make_shared<ColorManager::ColorProfileWrapper>(cmsCreate_sRGBProfile());
        // Both transforms have the same target, sample size and alpha setting, so a difference in
        // their output comes from the source profiles.
        auto mine = ColorManager::createTransform(ours, srgb, 1, 0);
        auto theirs = ColorManager::createTransform(reference, srgb, 1, 0);
        ASSERT_FALSE(mine->isEmpty() || theirs->isEmpty()) << c.space;
        std::vector<uint8_t> a(colours.size()), b(colours.size());
        cmsDoTransform(mine->handle(), colours.data(), a.data(), n);
        cmsDoTransform(theirs->handle(), colours.data(), b.data(), n);
        // Both are maxima over single channel values: worst is the largest gap between the two
        // results, moved the largest change from the input.
        int worst = 0, moved = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
            moved = std::max(moved, std::abs(int(a[i]) - int(colours[i])));
        }
        EXPECT_LE(worst, 1) << c.space;
        // Without this, two transforms that both left the colours unchanged would agree perfectly
        // and pass.
        EXPECT_GT(moved, 40) << c.space;
    }
}

TEST(ColorManager, TransformsByLayout)
{
    auto srgb = std::make_shared<ColorManager::ColorProfileWrapper>(cmsCreate_sRGBProfile());
    auto other = std::make_shared<ColorManager::ColorProfileWrapper>(cmsCreate_sRGBProfile());
    for (int bps : {1, 2})
        for (char alpha : {char(0), char(1)})
            EXPECT_FALSE(ColorManager::createTransform(srgb, other, bps, alpha)->isEmpty()) << bps << int(alpha);
    // Four bytes per sample, an alpha value of 2 and an empty source profile are each turned down
    // with an empty wrapper, so the caller has something to test before using the handle.
    EXPECT_TRUE(ColorManager::createTransform(srgb, other, 4, 0)->isEmpty());
    EXPECT_TRUE(ColorManager::createTransform(srgb, other, 1, 2)->isEmpty());
    EXPECT_TRUE(
        ColorManager::createTransform(std::make_shared<ColorManager::ColorProfileWrapper>(), other, 1, 0)->isEmpty());

    // sRGB to sRGB keeps colours, and alpha passes through.
    auto t = ColorManager::createTransform(srgb, other, 1, 1);
    // Two RGBA pixels, with alpha 77 and 201. The output starts at zero, so alpha that was not
    // copied would show as 0.
    const uint8_t in[8] = {10, 128, 250, 77, 0, 0, 0, 201};
    uint8_t out[8] = {};
    cmsDoTransform(t->handle(), in, out, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], in[i], 1) << i;
}

namespace {

// An X server of the test's own; it keeps the root window's properties
// when its last client leaves.
class OwnXServer
{
public:
    OwnXServer()
    {
        // If the server does not start, display stays empty, and the test checks that before it
        // goes on.
        if (m_server.start())
            display = QByteArray::fromStdString(m_server.display());
    }

    // Sets (or, with empty bytes, deletes) the root window's _ICC_PROFILE.
    bool setRootProfile(const QByteArray& bytes)
    {
        xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
        // xcb_connect reports failure through the connection's error state, and a failed
        // connection must still be disconnected to free it.
        if (!c || xcb_connection_has_error(c)) {
            if (c)
                xcb_disconnect(c);
            return false;
        }
        // The setup data belongs to the connection, so the root id is copied out while it is open.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // The 0 asks the server to create the atom if it does not exist yet; 12 is the length of
        // the name without its terminator.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_ICC_PROFILE"), nullptr);
        // The property has 8-bit elements, so its element count equals the byte count.
        if (bytes.isEmpty())
            xcb_delete_property(c, root, atom->atom);
        else
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                                uint32_t(bytes.size()), bytes.constData());
        std::free(atom);
        // A round trip, so the server has taken the change before we go on.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        return true;
    }

    QByteArray display;

private:
    TestXServer m_server;
};

// Sets an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        // A null value unsets the variable, while an empty but non-null one sets it to an empty
        // string. The old state is already saved in the initialisers.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // The flag is needed because an unset variable and one set to nothing both read back as
        // empty bytes.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(ColorManager, MonitorProfileFollowsPreferences)
{
    // The display's own profile would come first; this is about the rest.
    ScopedEnvironment noDisplay("DISPLAY", QByteArray());
    QSettings settings;
    settings.remove(QStringLiteral("Monitor Profile"));
    settings.setValue(QStringLiteral("Force sRGB Default Color Space"), false);
    // getMonitorProfile takes no arguments, so each change of preference is written and synced
    // before the next call.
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
    // The preference still names the Display P3 file, so an sRGB description shows that forcing
    // overrides the file too.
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

// The display's own profile comes first, then the preference's file, then
// sRGB; forcing sRGB wins over all. Without a display nothing is asked.
TEST(ColorManager, MonitorProfileComesFromTheXDisplay)
{
    OwnXServer server;
    ASSERT_FALSE(server.display.isEmpty()) << "Xvfb (Debian package xvfb) did not start";
    const QByteArray displayProfile = fileBytes(corpusPath("p3-named.icc"));
    ASSERT_TRUE(server.setRootProfile(displayProfile));

    QSettings settings;
    settings.setValue(QStringLiteral("Force sRGB Default Color Space"), false);
    // The preference names a different profile from the one on the display, so the description
    // tells which source was used.
    settings.setValue(QStringLiteral("Monitor Profile"), corpusPath("adobe-named.icc"));
    settings.sync();
    {
        ScopedEnvironment display("DISPLAY", server.display);
        EXPECT_EQ(readX11DisplayProfile(), displayProfile);
        EXPECT_EQ(profileDescription(ColorManager::getMonitorProfile()), QStringLiteral("Display P3"));

        settings.setValue(QStringLiteral("Force sRGB Default Color Space"), true);
        settings.sync();
        EXPECT_TRUE(profileDescription(ColorManager::getMonitorProfile()).startsWith(QLatin1String("sRGB")));
        settings.setValue(QStringLiteral("Force sRGB Default Color Space"), false);
        settings.sync();

        // Bytes that are no profile count as none.
        ASSERT_TRUE(server.setRootProfile(QByteArray(300, 'x')));
        // DISPLAY has not changed since the earlier call, only the property has, so a result
        // cached per display would fail here.
        EXPECT_EQ(profileDescription(ColorManager::getMonitorProfile()), QStringLiteral("Adobe RGB (1998)"));
        ASSERT_TRUE(server.setRootProfile(QByteArray()));
        EXPECT_TRUE(readX11DisplayProfile().isEmpty());
        EXPECT_EQ(profileDescription(ColorManager::getMonitorProfile()), QStringLiteral("Adobe RGB (1998)"));
        // With the profile back on the server, the result in the next block can only come from the
        // missing DISPLAY.
        ASSERT_TRUE(server.setRootProfile(displayProfile));
    }
    {
        ScopedEnvironment noDisplay("DISPLAY", QByteArray());
        EXPECT_TRUE(readX11DisplayProfile().isEmpty());
        EXPECT_EQ(profileDescription(ColorManager::getMonitorProfile()), QStringLiteral("Adobe RGB (1998)"));
    }
    settings.remove(QStringLiteral("Monitor Profile"));
    settings.remove(QStringLiteral("Force sRGB Default Color Space"));
}

TEST(ColorManager, ConvertColorModel)
{
    struct Case
    {
        int from;
        short in[4];
        int to;
        short expected[4];
    };
    // Model 2 holds inverted ink: 255 is none and 0 is full. In the 0 to 4 row, (10 + 20 + 31) / 3
    // = 20 in whole numbers, where a luma weighting would give about 18; the fourth input, 99,
    // does not count and its slot is overwritten.
    const Case cases[] = {
        {2, {255, 255, 255, 255}, 0, {255, 255, 255, 255}},                                     // no ink
        {2, {0, 255, 255, 255}, 0, {0, 255, 255, 255}},                                         // full cyan
        {2, {255, 255, 255, 0}, 0, {0, 0, 0, 255}},                                             // full black
        {0, {10, 20, 31, 99}, 4, {20, 20, 20, 20}},         {3, {1, 2, 3, 4}, 3, {1, 2, 3, 4}}, // same model copies
    };
    for (const Case& c : cases) {
        // -1 is no expected value, so a component that was not written shows up.
        short out[4] = {-1, -1, -1, -1};
        ColorManager::convertColorModel(c.from, c.in, c.to, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.from << "->" << c.to << " component " << i;
    }
    // Pairs without a rule leave the output alone (RGB to CMYK among them).
    short out[4] = {7, 7, 7, 7};
    // The inputs differ from the 7s in the output, so a plain copy would be noticed as well as a
    // conversion.
    const short rgb[4] = {1, 2, 3, 4};
    ColorManager::convertColorModel(0, rgb, 2, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[3], 7);
}
