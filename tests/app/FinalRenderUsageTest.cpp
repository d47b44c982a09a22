/*
 * Checks what the exporter reports about a final render, by handing it a sink that keeps the
 * events in memory. Each test builds a parameter set, attaches the sink before recording one
 * render, and then reads the values back by key. The first test covers how settings are named, the
 * second English names, picture values and the order of the events.
 */
#include "library/exchange/Exporter.h"

#include "base/core/VxImageBuffer.h"
#include "params/MediaParams.h"
#include "params/SettingKeys.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct RecordingSink : UsageReportSink
{
    void recordEvent(const QString& category, const QString& key, const QString& value) override
    {
        // Checked on each event, so one filed under another category fails the test that caused
        // it.
        EXPECT_EQ(category, "FinalRender");
        values.append(key + "=" + value);
    }
    void writeReport() override { }
    // Returns the first value recorded for the key. The "=" in the prefix keeps "Setting" from
    // matching "SettingType=NO". A missing key gives "(absent)", which differs from an event with
    // an empty value.
    QString value(const QString& key) const
    {
        for (const QString& v : values)
            if (v.startsWith(key + "="))
                return v.mid(key.size() + 1);
        return QStringLiteral("(absent)");
    }
    QStringList values;
};

MediaParams look(const char* name, const char* category, bool user, bool modified)
{
    MediaParams set;
    set.setValue(kKeySettingName, QString::fromUtf8(name));
    set.setValue(kKeySettingCategory, QString::fromUtf8(category));
    set.setValue(kKeyUserSetting, user);
    set.setValue(kKeyModified, modified);
    return set;
}

// A user's own setting shows neither its name nor its category. "Recently Used" hides the name as
// well, though the type stays FactorySetting. Characters such as / : ? and the double quote become
// a number between dashes: "a/b: c?" turns into "a-5-b-2- c-9-".
TEST(FinalRenderUsageTest, TheSettingIsNamedOnlyWhenItIsAFactoryOne)
{
    const struct
    {
        MediaParams params;
        const char* category;
        const char* setting;
        const char* type;
        const char* modified;
    } cases[] = {
        {look("Classic Pan 400", "Black and White", false, false), "Black and White", "Classic Pan 400",
         "FactorySetting", "NO"},
        {look("a/b: c?", "Mine \"x\"", false, true), "Mine -7-x-7-", "a-5-b-2- c-9-", "FactorySetting", "YES"},
        {look("My Secret Look", "Family", true, false), "User", "User", "UserSetting", "NO"},
        {look("Classic Pan 400", "Recently Used", false, false), "Recently Used", "User", "FactorySetting", "NO"},
    };
    for (const auto& c : cases) {
        // New objects for each case, since value() would otherwise find the events of the case
        // before.
        Exporter exporter;
        RecordingSink sink;
        exporter.setUsageReportSink(&sink);
        exporter.RecordFinalRenderEvent(nullptr, c.params);
        EXPECT_EQ(sink.value("Category"), QLatin1String(c.category));
        EXPECT_EQ(sink.value("Setting"), QLatin1String(c.setting));
        EXPECT_EQ(sink.value("SettingType"), QLatin1String(c.type));
        EXPECT_EQ(sink.value("SettingModified"), QLatin1String(c.modified));
        EXPECT_EQ(sink.value("MPixels"), "(absent)") << "no image, no picture values";
    }
}

// The "en-us" entry wins over the plain name.
TEST(FinalRenderUsageTest, EnglishNamesAndPictureValues)
{
    MediaParams set = look("Sakura", "Japan", false, false);
    set.setValue(kKeyLanguageNames, QVariantMap{{"en-us", "Cherry"}, {"ja-jp", "Sakura"}});
    set.setValue(kKeyLanguageCategories, QVariantMap{{"ja-jp", "Nihon"}});
    auto image = std::make_shared<VxImageBuffer>(PixelFormat(), IntRect(0, 0, 4000, 3000), 2);
    Exporter exporter;
    RecordingSink sink;
    exporter.setUsageReportSink(&sink);
    exporter.RecordFinalRenderEvent(image, set);
    EXPECT_EQ(sink.value("Setting"), "Cherry");
    EXPECT_EQ(sink.value("Category"), "Japan") << "no English category: the plain one";
    // 4000 x 3000 is 12,000,000 pixels, or 11.4 when divided by 1024 * 1024, hence 11 and not 12.
    // The ratio 1.333 is cut to one decimal.
    EXPECT_EQ(sink.value("MPixels"), "11");
    EXPECT_EQ(sink.value("ARatio"), "1.3");
    EXPECT_EQ(sink.value("ColorDepth"), "16");
    QStringList keys;
    for (const QString& v : sink.values)
        keys.append(v.section('=', 0, 0));
    // Fixes the order too. SettingType is expected twice, and value() would show only the first.
    EXPECT_EQ(keys, QStringList({"Category", "Setting", "SettingModified", "SettingType", "FilterUsed", "TimeTaken",
                                 "SettingType", "MPixels", "ARatio", "ColorDepth"}));
}

} // namespace
