/*
 * Checks ParameterRegistry in two parts: small registries built in a test show the rules for
 * look-ups, repeated registration and saving by mode, while the product's registry is compared
 * with a fixture and read from several threads. A registration puts a key into one mode's member
 * group and, when it is not to be saved, marks it in the unsaved groups; isSavedInMode weighs
 * both. Tests on the shared instance call ensureFilterModule before they read it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <QFile>
#include <QStringList>

#include "ParamsTestSupport.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"

namespace {

constexpr int kColor = kModeColorFilm;
constexpr int kBw = kModeBlackAndWhite;
constexpr int kAll = kModeAllFilters;

QString defaultText(const QVariant& v)
{
    switch (static_cast<int>(v.type())) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // 15 digits print 0.1 as "0.1"; 17 would print 0.10000000000000001, and the usual 6 would drop
    // digits from longer values.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    // QVariant::toString gives an empty string for a map, so its entries are written out, as in
    // {en-us=x}. QVariantMap iterates in key order, which keeps the text stable.
    case QMetaType::QVariantMap: {
        QStringList entries;
        const QVariantMap map = v.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            entries << it.key() + QLatin1Char('=') + it.value().toString();
        return QLatin1Char('{') + entries.join(QLatin1Char(';')) + QLatin1Char('}');
    }
    default: return v.toString();
    }
}

// key, keyid, type, default, display name, member modes, saved: one line per key.
QStringList dumpRegistry(const ParameterRegistry& registry)
{
    QStringList lines;
    for (const auto& entry : registry.parameters()) {
        QStringList modes;
        // A key can belong to several modes; their codes are joined with commas in the order of
        // the groups.
        for (const auto& group : registry.memberGroups()) {
            if (group.second.count(entry.first))
                modes << fourCharCodeText(group.first);
        }
        lines << QStringList{fourCharCodeText(entry.first),
                             QString::number(entry.first),
                             QString::number(entry.second.type),
                             defaultText(entry.second.defaultValue),
                             entry.second.name,
                             modes.join(QLatin1Char(',')),
                             registry.isSaved(entry.first) ? QStringLiteral("yes") : QStringLiteral("no")}
                     .join(QLatin1Char('\t'));
    }
    return lines;
}

} // namespace

TEST(ParameterRegistry, UnregisteredKeyGivesNeutralAnswers)
{
    ParameterRegistry registry;
    // This registration creates the colour-film group. Without a group there, isSavedInMode would
    // save the unknown key in that mode too.
    registry.registerParameter(fourCharCode("BAsa"), 2, 0, QStringLiteral("Basic Saturation"), kColor, true);
    const int key = fourCharCode("none");
    // 0 is QMetaType::UnknownType, and the threaded test below relies on it to mean unregistered.
    EXPECT_EQ(registry.type(key), 0);
    EXPECT_FALSE(registry.defaultValue(key).isValid());
    EXPECT_TRUE(registry.name(key).isNull());
    EXPECT_FALSE(registry.isRegistered(key));
    EXPECT_TRUE(registry.isSaved(key));
    EXPECT_FALSE(registry.isSavedInMode(key, kColor)); // 'l4cf' has a member group
    EXPECT_TRUE(registry.isSavedInMode(key, kBw));     // 'l4bw' has none
    // Look-ups create no entry and no group.
    EXPECT_EQ(registry.parameters().size(), 1u);
    EXPECT_EQ(registry.memberGroups().size(), 1u);
    EXPECT_TRUE(registry.unsavedGroups().empty());
}

TEST(ParameterRegistry, SecondRegistrationReplacesEntryAndKeepsUnsavedMark)
{
    ParameterRegistry registry;
    const int key = fourCharCode("RndS");
    registry.registerParameter(key, 2, 7, QStringLiteral("First"), kAll, false);
    // The later registration replaces type, default and name, but its true does not lift the mark
    // left by the false before it.
    registry.registerParameter(key, 6, 1.5, QStringLiteral("Second"), kAll, true);
    registry.registerParameter(key, 6, 2.5, QStringLiteral("Third"), kModeBase, true);
    EXPECT_EQ(registry.type(key), 6);
    EXPECT_EQ(registry.defaultValue(key), QVariant(2.5));
    EXPECT_EQ(registry.name(key), QStringLiteral("Third"));
    EXPECT_TRUE(registry.memberGroups().at(kAll).count(key));
    EXPECT_TRUE(registry.memberGroups().at(kModeBase).count(key));
    EXPECT_FALSE(registry.isSaved(key));
    // Colour film has no mark of its own for this key; the one in the all-filters group decides.
    EXPECT_FALSE(registry.isSavedInMode(key, kColor));
}

TEST(ParameterRegistry, EmptyRegistrySavesEverything)
{
    ParameterRegistry registry;
    // No group exists, so neither an odd mode nor a negative key meets anything that would stop it
    // from being saved.
    for (int mode : {kColor, kBw, kAll, 0, -1}) {
        EXPECT_TRUE(registry.isSavedInMode(fourCharCode("CGeg"), mode));
        EXPECT_TRUE(registry.isSavedInMode(-5, mode));
    }
    EXPECT_TRUE(registry.isSaved(fourCharCode("FUsC")));
}

// Each case names the step of isSavedInMode that decides it; together they
// make every one of the seven steps decide at least once.
TEST(ParameterRegistry, IsSavedInModeDecisionTable)
{
    // The steps in order: 1 unsaved in the mode itself, no; 2 unsaved in all filters, no; 3 member
    // of all filters, yes; 4 unsaved in base, no; 5 member of base, yes; 6 the mode has a group,
    // so membership in it decides; 7 the mode has no group, yes.
    ParameterRegistry registry;
    const int ownModeUnsaved = fourCharCode("Kst1");
    const int allUnsaved = fourCharCode("Kst2");
    const int allMemberBaseUnsaved = fourCharCode("Kst3");
    const int baseUnsaved = fourCharCode("Kst4");
    const int baseSaved = fourCharCode("Kst5");
    const int colorOnly = fourCharCode("Kst6");
    const int bwOnly = fourCharCode("Kbw6");
    const int unregistered = fourCharCode("Kst7");
    // Two registrations are needed: the first makes the key a member of all filters, which step 3
    // would accept, and the second marks it unsaved for colour film, where step 1 comes first.
    registry.registerParameter(ownModeUnsaved, 2, 0, QStringLiteral("a"), kAll, true);
    registry.registerParameter(ownModeUnsaved, 2, 0, QStringLiteral("a"), kColor, false);
    registry.registerParameter(allUnsaved, 2, 0, QStringLiteral("b"), kAll, false);
    registry.registerParameter(allMemberBaseUnsaved, 2, 0, QStringLiteral("c"), kModeBase, false);
    registry.registerParameter(allMemberBaseUnsaved, 2, 0, QStringLiteral("c"), kAll, true);
    registry.registerParameter(baseUnsaved, 2, 0, QStringLiteral("d"), kModeBase, false);
    registry.registerParameter(baseSaved, 2, 0, QStringLiteral("e"), kModeBase, true);
    registry.registerParameter(colorOnly, 2, 0, QStringLiteral("f"), kColor, true);
    // No case looks at this key. It gives black and white a member group; without one, colorOnly
    // in that mode would pass at step 7 instead of failing at step 6.
    registry.registerParameter(bwOnly, 2, 0, QStringLiteral("g"), kBw, true);

    const int noGroupMode = fourCharCode("zzzz");
    struct Case
    {
        int keyid;
        int mode;
        bool saved;
        // Names the step the row is meant for. The call returns only the answer, so this number
        // has to be kept in line with isSavedInMode by hand.
        int step;
    };
    const Case cases[] = {
        {ownModeUnsaved, kColor, false, 1}, // unsaved in its own mode beats the FMAF member
        {ownModeUnsaved, kBw, true, 3},     // in another mode the FMAF membership counts
        {allUnsaved, kBw, false, 2},
        {allUnsaved, noGroupMode, false, 2},
        {allMemberBaseUnsaved, kColor, true, 3}, // FMAF member before the base group's "not saved"
        {baseUnsaved, kBw, false, 4},
        {baseSaved, kBw, true, 5}, // saved in a mode whose group lacks it
        {baseSaved, noGroupMode, true, 5},
        {colorOnly, kColor, true, 6},
        {colorOnly, kBw, false, 6},
        {unregistered, kColor, false, 6},
        {colorOnly, noGroupMode, true, 7},
        {unregistered, noGroupMode, true, 7},
    };
    std::set<int> steps;
    for (const Case& c : cases) {
        EXPECT_EQ(registry.isSavedInMode(c.keyid, c.mode), c.saved)
            << fourCharCodeText(c.keyid).toStdString() << " in " << fourCharCodeText(c.mode).toStdString();
        steps.insert(c.step);
    }
    EXPECT_EQ(steps, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ParameterRegistry, IteratesInAscendingSignedOrder)
{
    ParameterRegistry registry;
    // -2147483647 - 1 spells the smallest int, since 2147483648 does not fit an int. The keys come
    // unsorted, and an unsigned comparison would put -7 after 1 << 30.
    for (int key : {5, -7, 1 << 30, -2147483647 - 1, 0})
        registry.registerParameter(key, 2, 0, QStringLiteral("k"), kAll, true);
    std::vector<int> order;
    for (const auto& entry : registry.parameters())
        order.push_back(entry.first);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.front(), -2147483647 - 1);
}

TEST(ProductRegistry, DumpEqualsTheTable)
{
    ensureFilterModule();
    QFile fixture(QStringLiteral(LUMETRA_TEST_DATA_DIR "/registry.tsv"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList actual = dumpRegistry(ParameterRegistry::instance());
    EXPECT_EQ(actual.size(), 157);
    // Runs to the end of the longer list; value(i) gives an empty string past the end, so a
    // missing or extra line shows as a difference with its number.
    for (int i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        EXPECT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
    }
    // Every default is held in the variant type its type code names.
    for (const auto& entry : ParameterRegistry::instance().parameters())
        EXPECT_EQ(entry.second.defaultValue.userType(), entry.second.type) << entry.first;
}

TEST(ProductRegistry, ModeMembershipAndTotals)
{
    ensureFilterModule();
    const ParameterRegistry& registry = ParameterRegistry::instance();
    EXPECT_EQ(registry.memberGroups().at(kColor).size(), 12u);
    EXPECT_EQ(registry.memberGroups().at(kBw).size(), 2u);
    EXPECT_EQ(registry.memberGroups().at(kAll).size(), 132u);
    for (const char* key : {"FUsC", "TxMO", "BKpm"}) {
        const int keyid = fourCharCodeFrom(key);
        for (int mode : {kColor, kBw, -1})
            EXPECT_FALSE(registry.isSavedInMode(keyid, mode)) << key;
    }
    EXPECT_TRUE(registry.isSavedInMode(fourCharCode("BAsa"), kColor));
    EXPECT_FALSE(registry.isSavedInMode(fourCharCode("BAsa"), kBw));
    EXPECT_TRUE(registry.isSaved(fourCharCode("BAsa")));
    EXPECT_FALSE(registry.isSavedInMode(fourCharCode("SEna"), kColor));
    EXPECT_TRUE(registry.isSavedInMode(fourCharCode("SEus"), kBw));
    EXPECT_FALSE(registry.isRegistered(fourCharCode("Intn")));
}

// After start-up the registry is read from many threads at once without a
// lock; run this under ThreadSanitizer (LUMETRA_TSAN=ON) to check it.
TEST(ProductRegistry, ConcurrentReadsFromEightThreads)
{
    // Registration writes to the registry, so it has to be finished before the threads start.
    ensureFilterModule();
    const ParameterRegistry& registry = ParameterRegistry::instance();
    std::vector<int> keys;
    for (const auto& entry : registry.parameters())
        keys.push_back(entry.first);
    // Looking up an unregistered key must not create an entry either, since that would be a write
    // while other threads read.
    keys.push_back(fourCharCode("none"));
    const int modes[] = {kColor, kBw, 0, -1};

    struct Answer
    {
        int type;
        QVariant def;
        QString name;
        bool saved;
        bool savedIn[4];
    };
    std::vector<Answer> expected;
    for (int key : keys) {
        Answer a{registry.type(key), registry.defaultValue(key), registry.name(key), registry.isSaved(key), {}};
        for (int m = 0; m < 4; ++m)
            a.savedIn[m] = registry.isSavedInMode(key, modes[m]);
        expected.push_back(a);
    }
    MediaParams shared;
    // The stored mode makes copyForSaving filter by the registry's groups, and the defaults filled
    // in next give it every registered key to filter.
    shared.setValue(fourCharCode("FiMO"), kBw);
    shared.completedWithDefaults();
    const int expectedSavedCount = shared.copyForSaving(true).count();

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it; the rest is captured by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            MediaParams mine = shared; // shares the value map until written
            for (int round = 0; round < 200; ++round) {
                for (size_t i = 0; i < keys.size(); ++i) {
                    const Answer& a = expected[i];
                    const int key = keys[i];
                    if (registry.type(key) != a.type || registry.defaultValue(key) != a.def ||
                        registry.name(key) != a.name || registry.isSaved(key) != a.saved ||
                        registry.isRegistered(key) != (a.type != 0))
                        ++mismatches;
                    for (int m = 0; m < 4; ++m) {
                        if (registry.isSavedInMode(key, modes[m]) != a.savedIn[m])
                            ++mismatches;
                    }
                    MediaParams empty;
                    (void)empty.getString(key);
                    (void)empty.doubleValue(key);
                }
                if (mine.copyForSaving(true).count() != expectedSavedCount)
                    ++mismatches;
                // The first write separates this thread's values from the shared ones, and the
                // saved count must stay the same in later rounds. The values differ by thread and
                // round: thread 3 in round 5 writes 3005.
                mine.setValue(fourCharCode("RndS"), t * 1000 + round);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
