/*
 * Checks the built factory folder against what the tests expect of it, from file counts down to
 * single pixels. The helpers at the top list folders, build paths, load documents and measure
 * pictures, and the tests combine them and share no state of their own beyond the constant folder
 * path and the fixed table of panel keys. Counts are compared exactly, so adding or removing a
 * preset means changing numbers in several tests. Most checks in the loops use EXPECT with the
 * file name in the message, so one run reports many bad files; ASSERT guards what later lines rely
 * on.
 */
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"
#include "tests/support/OutsideTools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

const QString kFactory = QStringLiteral(LUMETRA_FACTORY_BUILD_DIR);

// Gives bare file names in name order, without the folder; path() turns one back into something
// that can be opened. A missing folder gives an empty list, which would leave a loop over it with
// nothing to check, hence the exact counts in the tests.
QStringList files(const QString& folder, const QString& pattern)
{
    return QDir(kFactory + QLatin1Char('/') + folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// Turns a key back into its four letters, highest byte first: 0x43477374 gives 0x43, 0x47, 0x73
// and 0x74, which reads "CGst".
QString keyText(int key)
{
    QString text;
    // The mask after the shift keeps one byte, also for a negative key, whose right shift fills
    // the upper bits with ones.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += QChar((key >> shift) & 0xff);
    return text;
}

QString path(const QString& folder, const QString& file)
{
    return kFactory + QLatin1Char('/') + folder + QLatin1Char('/') + file;
}

// The keys each panel's controls edit; a preset holding any other is wrong.
const std::map<QString, QStringList>& panelKeys()
{
    // The map's keys serve as folder name and as filter name in the panel test. A panel added here
    // also needs an entry in that test's table of neutral presets, as at() throws for a name it
    // lacks.
    static const std::map<QString, QStringList> keys{
        {"ColorFilter", {"CFfd", "CFfc", "CFwa", "CFpb"}},
        {"ColorConversion", {"BWcc"}},
        {"ColorSaturation", {"CSsh", "CSmi", "CShi", "CSbr", "CSby", "CSbg", "CSbc", "CSbb", "CSbm"}},
        {"Tone", {"CErg", "CEre", "CEgr", "CEbl"}},
        {"SplitToning", {"BW1s", "BW1c", "BW1p", "BW2s", "BW2c", "BW2p"}},
        {"Vignette", {"Lxva", "Lxvs", "Lxrn", "Lxvf", "Lxda", "Lxds", "Lxce"}},
        {"Focus", {"CFsa", "CFsr", "CFst", "CFsl", "CFbo", "CFbr", "CFlb"}},
        {"Grain", {"CGst", "CGsh", "CGmi", "CGhi", "CGgo", "CGgc", "BWpu", "CGau", "CGff", "CGsr", "CGsa"}},
        {"IR", {"IRco", "IRho", "IRhg"}},
        {"BokehLens", {"BKmb", "BKsf", "BKtw", "BKcr", "BKbc", "BKro", "BKas", "BKht", "BKea"}},
    };
    return keys;
}

// Loads a document and checks that it has a non-empty name under the given filter. ASSERT needs a
// function that returns void, so these are EXPECTs: after a failed load the caller still gets a
// set and goes on with it.
MediaParams loadAccepted(const QString& file, const QString& filter)
{
    MediaParams set;
    EXPECT_TRUE(MediaParams::load(file, set)) << file.toStdString();
    QString name, category, description;
    EXPECT_TRUE(set.settingInfo(filter, name, category, description)) << file.toStdString();
    EXPECT_FALSE(name.isEmpty()) << file.toStdString();
    return set;
}

// ImageMagick's view of a picture in grey, each on a scale of 0 to 1.
struct PictureStatistics
{
    // The -1 marks a picture that could not be measured. It is below each minimum the tests ask
    // for, even a minimum of 0, so such a picture fails instead of passing unnoticed.
    double mean = -1;
    double spread = -1;    // standard deviation
    double darkShare = -1; // share of the pixels under 4 %, as good as black
};

// The view arguments run right after the file is read and before the change to grey, so they can
// crop the picture, flatten it or swap it for its alpha channel first.
PictureStatistics pictureStatistics(const QString& file, const QStringList& view)
{
    QProcess magick;
    // One call prints three numbers. The first format writes mean and spread, and its closing
    // space keeps them apart from the third. The threshold then makes pixels above 4 % white and
    // the others black, so the mean becomes the share of bright pixels: with 30 % of them bright
    // it is 0.3, and 1-mean prints 0.7 as the dark share.
    magick.start("convert", QStringList{file} + view +
                                QStringList{"-colorspace", "gray", "-format", "%[fx:mean] %[fx:standard_deviation] ",
                                            "-write", "info:", "-threshold", "4%", "-format", "%[fx:1-mean]", "info:"});
    // -1 waits without a time limit; the output is read only after the process has ended.
    magick.waitForFinished(-1);
    const QStringList numbers = QString::fromLatin1(magick.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(magick.exitCode(), 0) << file.toStdString() << ": " << magick.readAllStandardError().toStdString();
    // Covers a process that printed nothing as well as one that printed too much; the defaults of
    // -1 go back to the caller.
    if (numbers.size() != 3)
        return {};
    return {numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble()};
}

} // namespace

TEST(FactoryData, FolderCountsMatchTheInstallation)
{
    const struct
    {
        const char* folder;
        int documents;
    } cases[] = {{"BokehLens", 61},   {"ColorConversion", 11}, {"ColorFilter", 10}, {"ColorSaturation", 13},
                 {"Lumetra", 476},    {"Focus", 13},           {"Grain", 17},       {"IR", 12},
                 {"SplitToning", 31}, {"Textures", 187},       {"Tone", 11},        {"Vignette", 17}};
    int entries = 0;
    for (const auto& c : cases) {
        const QStringList all =
            QDir(kFactory + "/" + c.folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(files(c.folder, "*.f1s").size(), c.documents) << c.folder;
        // One folder deep: the scans do not recurse.
        EXPECT_EQ(QDir(kFactory + "/" + c.folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0) << c.folder;
        entries += all.size();
    }
    EXPECT_EQ(files("Textures", "*_rgb.jpg").size(), 187);
    EXPECT_EQ(files("Textures", "*_thumb.png").size(), 187);
    EXPECT_EQ(files("Textures", "*_alpha.jpg").size(), 105);
    // The documents in the table add up to 859, and the texture pictures add 187 + 187 + 105 =
    // 479. A stray file in a listed folder therefore breaks this sum even when each pattern count
    // above is right.
    EXPECT_EQ(entries, 1338);
    EXPECT_TRUE(QFile::exists(kFactory + "/Lumetra 6_ja.qm"));
    EXPECT_TRUE(QFile::exists(kFactory + "/qt_ja.qm"));
}

TEST(FactoryData, EveryDocumentPassesTheValidatingReaderAndXmllint)
{
    std::shared_ptr<Filter> filter = GeneralFilter::current->filter();
    QStringList all;
    QDirIterator it(kFactory, {"*.f1s"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    // The scan starts at the root and recurses, so a document in a folder outside the list breaks
    // the sum of 859 too. It also keeps an empty list from passing the loop below.
    ASSERT_EQ(all.size(), 476 + 187 + 61 + 11 + 10 + 13 + 13 + 17 + 12 + 31 + 11 + 17);
    for (const QString& file : all) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << file.toStdString();
        // A fresh set for each document, so that no value from the one before can hide a missing
        // or bad one.
        MediaParams set;
        filter->copyDefaults(set);
        QString errors;
        EXPECT_TRUE(filter->readSettingXml(QString::fromUtf8(bytes), filter->filterName(), set, errors))
            << file.toStdString();
        // An unknown key or a value of the wrong type shows up as a message.
        EXPECT_TRUE(errors.isEmpty()) << file.toStdString() << ": " << errors.toStdString();
        // What the program writes, the generator writes byte for byte.
        MediaParams read;
        // Read into a second set, because the first was given the filter's defaults before reading
        // and could write more than the document holds.
        ASSERT_TRUE(MediaParams::fromXml(bytes, read));
        // Documents with this key are left out of the byte comparison; the texture test requires
        // the key in each texture document.
        if (!read.contains(fourCharCode("TxMO")))
            EXPECT_EQ(read.toXml(read.filterId()), bytes) << file.toStdString();
    }
    QProcess lint;
    // All documents go to a single process, which ends with a non-zero code if one of them is
    // malformed.
    lint.start("xmllint", QStringList{"--noout"} + all);
    // False after two minutes, and also when the program could not be started.
    ASSERT_TRUE(lint.waitForFinished(120000)) << "xmllint did not run";
    EXPECT_EQ(lint.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(FactoryData, LooksAreCompleteSettingsWithEnglishAndJapaneseNames)
{
    QSet<QString> names;
    for (const QString& file : files("Lumetra", "*.f1s")) {
        const MediaParams set = loadAccepted(path("Lumetra", file), "Lumetra");
        // The name is a map from language code to text, and the category below has the same form.
        const QVariantMap en = set.value(fourCharCode("SEls")).toMap();
        ASSERT_TRUE(en.contains("en-us") && en.contains("ja-jp")) << file.toStdString();
        // Looked up before the insert; the other way round each look would clash with itself.
        EXPECT_FALSE(names.contains(en.value("en-us").toString())) << "two looks named " << file.toStdString();
        names.insert(en.value("en-us").toString());
        // Category__Name.f1s, as the preset library names its files.
        EXPECT_TRUE(file.startsWith(set.value(fourCharCode("SElc")).toMap().value("en-us").toString() + "__"))
            << file.toStdString();
        const int mode = set.intValue(fourCharCode("FiMO"));
        EXPECT_TRUE(mode == fourCharCode("l4cf") || mode == fourCharCode("l4bw")) << file.toStdString();
        // One key of the Grain panel and one of the Tone panel: a look spans the panels, where a
        // panel preset keeps to its own keys.
        EXPECT_TRUE(set.contains(fourCharCode("CGst")) && set.contains(fourCharCode("CErg"))) << file.toStdString();
    }
    // Holds only if there are 476 looks and no two share an English name.
    EXPECT_EQ(names.size(), 476);
}

TEST(FactoryData, PanelPresetsHoldOnlyTheirPanelsKeysAndTheNeutralOneIsTheDefault)
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    // File names without the extension. Most start with "-8-", but ColorConversion has a plain
    // "Default".
    const std::map<QString, QString> neutral{{"ColorFilter", "-8-Off"},
                                             {"ColorConversion", "Default"},
                                             {"ColorSaturation", "-8-Neutral"},
                                             {"Tone", "-8-Neutral"},
                                             {"SplitToning", "-8-Off"},
                                             {"Vignette", "-8-Off"},
                                             {"Focus", "-8-Off"},
                                             {"Grain", "-8-Off"},
                                             {"IR", "-8-Off"},
                                             {"BokehLens", "-8-Off"}};
    for (const auto& [folder, keys] : panelKeys()) {
        QSet<int> allowed;
        for (const QString& key : keys)
            allowed.insert(fourCharCodeFrom(key.toLatin1().constData()));
        for (const QString& file : files(folder, "*.f1s")) {
            const MediaParams set = loadAccepted(path(folder, file), folder);
            for (auto it = set.values().cbegin(); it != set.values().cend(); ++it) {
                if (keyText(it.key()).startsWith("SE")) // name, category, description
                    continue;
                EXPECT_TRUE(allowed.contains(it.key())) << folder.toStdString() << "/" << file.toStdString()
                                                        << " holds " << keyText(it.key()).toStdString();
            }
        }
        const QString neutralFile = path(folder, neutral.at(folder) + ".f1s");
        ASSERT_TRUE(QFile::exists(neutralFile)) << neutralFile.toStdString();
        const MediaParams set = loadAccepted(neutralFile, folder);
        // Goes through the panel's keys, not the file's, so a key left out of the neutral preset
        // is compared as well.
        for (int key : allowed)
            EXPECT_EQ(set.value(key), registry.defaultValue(key))
                << neutralFile.toStdString() << " " << keyText(key).toStdString();
    }
}

TEST(FactoryData, TexturesFollowTheLibraryRules)
{
    const int border = fourCharCode("TBLy"), dust = fourCharCode("TDLy"), leak = fourCharCode("TLLy");
    std::map<QString, int> kinds;
    int blend0 = 0, blend2 = 0, fixedLeaks = 0, leaks07 = 0;
    for (const QString& file : files("Textures", "*.f1s")) {
        const QString base = file.chopped(4);
        MediaParams set;
        ASSERT_TRUE(MediaParams::load(path("Textures", file), set)) << file.toStdString();
        const QString kind = set.filterId();
        ++kinds[kind];
        EXPECT_EQ(set.getString(fourCharCode("TxMO")), kind);
        // Whatever is neither Border nor DustScratch is read as a leak; the kind counts at the
        // end, 105 + 28 + 54 = 187, expose an unknown kind.
        const int key = kind == "Border" ? border : kind == "DustScratch" ? dust : leak;
        // The layer is one string of 13 fields joined by "*^*". The count is asserted first
        // because the lines below index into the list.
        const QStringList fields = set.getString(key).split("*^*");
        ASSERT_EQ(fields.size(), 13) << file.toStdString();
        EXPECT_EQ(fields[0], base + "_rgb.jpg");
        // Another value raises neither counter. As 102 + 85 = 187 is the number of textures, the
        // two totals together demand "0" or "2" in each.
        fields[1] == "0" ? ++blend0 : fields[1] == "2" ? ++blend2 : 0;
        if (kind == "DustScratch") {
            EXPECT_EQ(fields[3], "0.6") << file.toStdString();
        }
        if (kind == "LightLeak") {
            fixedLeaks += fields[2] == "1";
            leaks07 += fields[3] == "0.7";
        }
        const QVariantMap names = set.value(fourCharCode("SEls")).toMap();
        EXPECT_TRUE(names.contains("en-us") && names.contains("ja-jp")) << file.toStdString();
        EXPECT_TRUE(QFile::exists(path("Textures", base + "_rgb.jpg")));
        // Compares two truths, so it fails for a border without an opacity picture and for another
        // kind that has one.
        EXPECT_EQ(QFile::exists(path("Textures", base + "_alpha.jpg")), kind == "Border") << file.toStdString();
        // A missing or unreadable file gives a null image of size 0 x 0, which fails the size
        // check.
        const QImage thumb(path("Textures", base + "_thumb.png"));
        EXPECT_EQ(thumb.size(), QSize(100, 100)) << file.toStdString();
        EXPECT_TRUE(thumb.hasAlphaChannel()) << file.toStdString();
    }
    EXPECT_EQ(kinds["Border"], 105);
    EXPECT_EQ(kinds["DustScratch"], 28);
    EXPECT_EQ(kinds["LightLeak"], 54);
    EXPECT_EQ(blend0, 102);
    EXPECT_EQ(blend2, 85);
    EXPECT_EQ(fixedLeaks, 52);
    EXPECT_EQ(leaks07, 13);
    // The registered layer defaults name factory textures.
    for (int key : {border, dust, leak}) {
        const QString name = ParameterRegistry::instance().defaultValue(key).toString().section("*^*", 0, 0);
        EXPECT_TRUE(QFile::exists(path("Textures", name))) << name.toStdString();
    }
}

// Every texture shows what its category promises, judged by ImageMagick:
// dust, fibres, scratches and light are light on black for the screen blend
// (mostly black, with enough spread to be seen; paper fibres cover the frame
// with grain well above black), a border's opacity holds both a frame and a
// window, and every thumbnail shows something. A level or threshold that
// nothing passes gives black textures; one that misses channels leaves a
// grey floor under dust that lifts the whole photograph.
TEST(FactoryData, EveryTextureHoldsItsPicture)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    const struct
    {
        const char* category;
        double mean, spread, darkShare; // the least of each
    } overlays[] = {{"Paper", 0.05, 0.08, 0.2}, {"Dust", 0, 0.03, 0.7}, {"Scratches", 0, 0.03, 0.8},
                    {"Corner", 0, 0.05, 0.5},   {"Side", 0, 0.05, 0.5}, {"Sun Flare", 0, 0.02, 0.8},
                    {"Surround", 0, 0.1, 0.2}};
    std::map<QString, int> judged;
    for (const QString& file : files("Textures", "*.f1s")) {
        const QString base = path("Textures", file.chopped(4));
        MediaParams set;
        ASSERT_TRUE(MediaParams::load(base + ".f1s", set)) << file.toStdString();
        const QString category = set.value(fourCharCode("SElc")).toMap().value("en-us").toString();
        const std::string name = file.toStdString() + " (" + category.toStdString() + ")";
        if (set.filterId() == "Border") {
            // A flat opacity has a spread of 0. For a hard-edged mask with a share p opaque it is
            // the root of p(1-p): 10 % gives 0.3 and passes, 5 % gives about 0.22 and fails.
            EXPECT_GE(pictureStatistics(base + "_alpha.jpg", {}).spread, 0.25) << name;
            // Without the transparent margin around the picture.
            EXPECT_GE(pictureStatistics(base + "_thumb.png", {"-trim", "+repage", "-alpha", "extract"}).spread, 0.2)
                << name;
            ++judged["Border"];
            continue;
        }
        const auto rule = std::find_if(std::begin(overlays), std::end(overlays),
                                       [&](const auto& r) { return category == QLatin1String(r.category); });
        // Must stop the test here, as the lines below read through the iterator. A new category
        // needs a row in the table.
        ASSERT_NE(rule, std::end(overlays)) << name;
        const PictureStatistics picture = pictureStatistics(base + "_rgb.jpg", {});
        EXPECT_GE(picture.mean, rule->mean) << name;
        EXPECT_GE(picture.spread, rule->spread) << name;
        EXPECT_GE(picture.darkShare, rule->darkShare) << name;
        // The thumbnail's transparent margin shows black, as the blend does.
        EXPECT_GE(pictureStatistics(base + "_thumb.png", {"-background", "black", "-alpha", "remove"}).spread, 0.005)
            << name;
        ++judged[category];
    }
    // Compares the whole map, so a category that is absent fails like a wrong count. Paper, Dust
    // and Scratches add up to 28 and the four light categories to 54, the same totals as the
    // DustScratch and LightLeak kinds.
    EXPECT_EQ(judged, (std::map<QString, int>{{"Border", 105},
                                              {"Corner", 16},
                                              {"Dust", 12},
                                              {"Paper", 6},
                                              {"Scratches", 10},
                                              {"Side", 14},
                                              {"Sun Flare", 12},
                                              {"Surround", 12}}));
}
