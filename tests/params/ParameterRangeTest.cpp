// The sliders' ranges kept by the registry: they are the table's, and every
// value the table marks as held is read within them, so a document's value
// beyond such a slider renders as the slider's end; the others read as the
// set gives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>

#include <QFile>
#include <QStringList>

#include "ParamsTestSupport.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"

namespace {

struct Range
{
    double minimum;
    double maximum;
    bool held;
};

// The min and max columns of the table file, read here on their own rather
// than through the generated rows.
std::map<int, Range> rangesOfTheTableFile()
{
    std::map<int, Range> ranges;
    QFile f(QStringLiteral(LUMETRA_SOURCE_DIR "/params/ParameterTable.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return ranges;
    QStringList header;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (header.isEmpty()) {
            header = fields;
            continue;
        }
        const int min = header.indexOf(QStringLiteral("min"));
        const int max = header.indexOf(QStringLiteral("max"));
        const int held = header.indexOf(QStringLiteral("held"));
        if (min > 0 && max > 0 && held > 0 && fields.size() > held)
            ranges[fourCharCodeFrom(fields[0].toLatin1().constData())] = {
                fields[min].toDouble(), fields[max].toDouble(), fields[held] == QLatin1String("yes")};
    }
    return ranges;
}

} // namespace

TEST(ParameterRegistry, RangesBelongToRegisteredKeysAndBoundTheirValues)
{
    ParameterRegistry registry;
    const int count = fourCharCode("iCnt"), level = fourCharCode("dLvl"), unranged = fourCharCode("dFre");
    registry.registerParameter(count, 2, 10, QStringLiteral("Count"), kModeAllFilters, true);
    registry.registerParameter(level, 6, 1.5, QStringLiteral("Level"), kModeAllFilters, true);
    registry.registerParameter(unranged, 6, 0.0, QStringLiteral("Unranged"), kModeAllFilters, true);
    registry.setRange(count, -5, 20);
    registry.setRange(level, 0.5, 3.0);
    // A range that only the slider keeps: the value reads as the set gives it.
    const int slider = fourCharCode("iSld");
    registry.registerParameter(slider, 2, 0, QStringLiteral("Slider"), kModeAllFilters, true);
    registry.setRange(slider, 0, 10, false);
    // A range for a key that is not registered is not kept: no look-up or
    // range may create an entry.
    registry.setRange(fourCharCode("none"), 0, 1);
    EXPECT_FALSE(registry.isRegistered(fourCharCode("none")));
    EXPECT_FALSE(registry.hasRange(fourCharCode("none")));
    EXPECT_EQ(registry.parameters().size(), 4u);
    EXPECT_TRUE(registry.isHeld(count));
    EXPECT_FALSE(registry.isHeld(slider));
    EXPECT_TRUE(registry.hasRange(slider));

    EXPECT_TRUE(registry.hasRange(count));
    EXPECT_EQ(registry.minimum(count), -5.0);
    EXPECT_EQ(registry.maximum(count), 20.0);
    EXPECT_FALSE(registry.hasRange(unranged));
    EXPECT_EQ(registry.minimum(unranged), 0.0);
    EXPECT_EQ(registry.maximum(unranged), 0.0);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MediaParams set;
    const struct
    {
        int key;
        QVariant stored;
        double read;
    } cases[] = {
        {count, 7, 7.0},        {count, -6, -5.0},    {count, INT_MAX, 20.0}, {count, INT_MIN, -5.0},
        {level, 2.25, 2.25},    {level, 0.4999, 0.5}, {level, 1e300, 3.0},    {level, -1e300, 0.5},
        {level, nan, 1.5},      {level, inf, 1.5},    {level, -inf, 1.5},     {unranged, 1e300, 1e300},
        {unranged, -7.0, -7.0}, {slider, 50, 50.0},   {slider, -3, -3.0},
    };
    for (const auto& c : cases) {
        set.setValue(c.key, c.stored);
        EXPECT_EQ(registry.valueInRange(set, c.key), c.read)
            << fourCharCodeText(c.key).toStdString() << " " << c.stored.toString().toStdString();
    }
}

TEST(ProductRegistry, TheSlidersRangesAreTheTablesAndBoundEveryValue)
{
    ensureFilterModule();
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const std::map<int, Range> table = rangesOfTheTableFile();
    ASSERT_FALSE(table.empty());
    int ranged = 0;
    for (const auto& entry : registry.parameters()) {
        const int key = entry.first;
        const std::string name = fourCharCodeText(key).toStdString();
        const auto row = table.find(key);
        ASSERT_EQ(registry.hasRange(key), row != table.end()) << name;
        if (row == table.end())
            continue;
        ++ranged;
        const double lo = row->second.minimum, hi = row->second.maximum;
        EXPECT_EQ(registry.minimum(key), lo) << name;
        EXPECT_EQ(registry.maximum(key), hi) << name;
        EXPECT_EQ(registry.isHeld(key), row->second.held) << name;
        const bool isInt = entry.second.type == QMetaType::Int;
        ASSERT_TRUE(isInt || entry.second.type == QMetaType::Double) << name;
        const double def = entry.second.defaultValue.toDouble();
        ASSERT_TRUE(lo <= def && def <= hi) << name;

        // A set without the key reads the default; values within the range
        // read as they are, values beyond it as its nearer end.
        EXPECT_EQ(registry.valueInRange(MediaParams(), key), def) << name;
        EXPECT_EQ(valueInRange(MediaParams(), key), def) << name << " (the shorthand)";
        const double mid = isInt ? std::floor((lo + hi) / 2) : (lo + hi) / 2;
        // A held value reads as the range's end; one that is not held, as
        // the set gives it, for its effect to compute from.
        const auto held = [&](double end, double given) { return row->second.held ? end : given; };
        const struct
        {
            QVariant stored;
            double read;
        } cases[] = {
            {isInt ? QVariant(int(lo)) : QVariant(lo), lo},
            {isInt ? QVariant(int(hi)) : QVariant(hi), hi},
            {isInt ? QVariant(int(mid)) : QVariant(mid), mid},
            {isInt ? QVariant(int(lo) - 1) : QVariant(std::nextafter(lo, -1e9)),
             held(lo, isInt ? lo - 1 : std::nextafter(lo, -1e9))},
            {isInt ? QVariant(int(hi) + 1) : QVariant(std::nextafter(hi, 1e9)),
             held(hi, isInt ? hi + 1 : std::nextafter(hi, 1e9))},
            {isInt ? QVariant(INT_MIN) : QVariant(-1e300), held(lo, isInt ? INT_MIN : -1e300)},
            {isInt ? QVariant(INT_MAX) : QVariant(1e300), held(hi, isInt ? INT_MAX : 1e300)},
            // A document that could not be read as a number of the type.
            {QStringLiteral("not a number"), held(std::clamp(0.0, lo, hi), 0.0)},
        };
        for (const auto& c : cases) {
            MediaParams set;
            set.setValue(key, c.stored);
            EXPECT_EQ(registry.valueInRange(set, key), c.read) << name << " " << c.stored.toString().toStdString();
        }
        if (!isInt && row->second.held) {
            // NaN and infinity read as the default, as the passes always took them.
            for (double hostile : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()}) {
                MediaParams set;
                set.setValue(key, hostile);
                EXPECT_EQ(registry.valueInRange(set, key), def) << name << " " << hostile;
            }
        }
    }
    EXPECT_EQ(ranged, int(table.size())) << "a ranged row of the table is not registered";
    // Texts, switches and unranged numbers read as the set gives them.
    MediaParams set;
    set.setValue(fourCharCode("CFex"), 1e300);
    EXPECT_FALSE(registry.hasRange(fourCharCode("CFex")));
    EXPECT_EQ(registry.valueInRange(set, fourCharCode("CFex")), 1e300);
}
