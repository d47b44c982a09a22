// The new-layer road with both plug-ins in one simulated host: the user runs
// the filter, its recorded event reaches the automation plug-in, which
// prepares the layer (or keeps the smart object) and replays the filter; the
// replayed filter finds the marker, rejoins the program that the first run
// kept alive, and renders onto the prepared target.

#include "HostSimulator.h"
#include "SimActionHost.h"
#include "SimTestSupport.h"
#include "plugins/filter/ParameterMap.h"
#include "tests/TestXServer.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace simtest;

namespace {

int count(const std::string& haystack, const std::string& needle)
{
    int n = 0;
    for (std::size_t pos = 0; (pos = haystack.find(needle, pos)) != std::string::npos; ++pos)
        ++n;
    return n;
}

std::string utf8Of(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(char(c)); // the tests' names are ASCII
    return out;
}

bool processGone(pid_t pid, int ms)
{
    return processEndsWithin(pid, ms);
}

// `text` as a value of the settings file: quoted, with its quotes,
// backslashes and line ends escaped.
std::string settingsText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

const std::string REPLAY = "play \"Lumetra 6 Quarrow\" {'NLap': true}";
std::string rename(const std::string& name)
{
    return "play 'setd' {'null': ref(enum 'Lyr ' 'Ordn' 'Trgt'), 'T   ': 'Lyr ' {'Nm  ': \"" + name + "\"}}";
}
std::string opacity(std::int64_t percent)
{
    return "play 'setd' {'null': ref(enum 'Lyr ' 'Ordn' 'Trgt'), 'T   ': 'Lyr ' {'Opct': " + std::to_string(percent) +
           " '#Prc'}}";
}

class AutomationRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeFixtures());
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        logPath = fixtureDir() + "/" + name + ".log";
        std::remove(logPath.c_str());
        ::setenv("LUMETRA_SERVER_PATH", LUMETRA_FAKE_PROGRAM, 1);
        ::setenv("LUMETRA_FAKE_LOG", logPath.c_str(), 1);
        ::setenv("LUMETRA_FAKE_MODE", "new-layer", 1);
        host = std::make_unique<HostSimulator>();
        actions = std::make_unique<SimActionHost>(*host);
        std::string error;
        ASSERT_TRUE(host->loadPlugin(LUMETRA_FILTER_PLUGIN, error)) << error;
        copy = actions->loadCopy(LUMETRA_AUTOMATION_PLUGIN, error);
        ASSERT_GE(copy, 0) << error;
        // The automation plug-in starts with the host, before any filter.
        ASSERT_EQ(actions->startup(copy), 0);
        ASSERT_TRUE(readTiffDocument(fixtureDir() + "/rgb8.tif", doc, error)) << error;
    }
    void TearDown() override
    {
        if (actions && copy >= 0) {
            actions->shutdown(copy);
            actions->unloadCopy(copy);
            EXPECT_EQ(actions->danglingNotifiers, 0);
        }
        actions.reset();
        host.reset();
        ::unsetenv("LUMETRA_FAKE_MODE");
        ::unsetenv("LUMETRA_FAKE_LOG");
    }

    bool logShows(const std::string& line, int ms = 3000)
    {
        for (int waited = 0; waited <= ms; waited += 50) {
            if (readAll(logPath).find(line) != std::string::npos)
                return true;
            ::usleep(50000);
        }
        return false;
    }

    // The plays the recorded flags ask for after the layer is prepared.
    std::vector<std::string> namingPlays() const
    {
        std::vector<std::string> out;
        if (const SimValue* name = actions->recorded.find(hostCode("NLln")))
            out.push_back(rename(utf8Of(name->text)));
        if (const SimValue* percent = actions->recorded.find(hostCode("NLlo")))
            out.push_back(opacity(percent->integer));
        return out;
    }

    // How the look reaches the program's window.
    enum class LookFrom {
        Host,    // the parameters the plug-in kept from the last run
        LastUsed // none from the host: the window keeps the last-used look
    };
    // The real program's new-layer road, its look checked on the duplicate
    // and on the flattened document (selection: none, or the user's), the
    // new layer named after the look.
    // `language` is the program's LANGUAGE; null runs it in the C locale.
    void renderLookOntoTheDuplicate(const SimMask* selection, LookFrom from = LookFrom::Host,
                                    const char* language = "en_US");

    std::unique_ptr<HostSimulator> host;
    std::unique_ptr<SimActionHost> actions;
    int copy = -1;
    SimDocument doc;
    std::string logPath;
};

} // namespace

// The stand-in program asks for a new layer above (no copy, no
// duplicate): an empty layer is made, named, faded and rendered into.
TEST_F(AutomationRoad, RecordedEventRendersOntoANewLayer)
{
    actions->setBackgroundDocument(doc);
    ASSERT_EQ(actions->runFilterAsUser(), 0);

    ASSERT_NE(actions->recorded.find(hostCode("NLav")), nullptr) << "the filter recorded no new-layer event";
    std::vector<std::string> expected{"play 'Mk  ' {'null': ref(class 'Lyr '), \"below\": false}"};
    for (const std::string& p : namingPlays())
        expected.push_back(p);
    expected.push_back(REPLAY);
    EXPECT_EQ(actions->plays(), expected);
    EXPECT_EQ(actions->historyStates, 1);
    EXPECT_EQ(actions->lastHistoryStatus, 0);

    // One program served both runs; the replay joined it.
    EXPECT_TRUE(logShows("keepalive"));
    EXPECT_TRUE(logShows("session 4"));
    EXPECT_TRUE(logShows("finished 0"));
    EXPECT_EQ(count(readAll(logPath), "start "), 1);

    ASSERT_EQ(actions->layers.size(), 2u);
    EXPECT_EQ(actions->layers[0].pixels.samples, doc.samples) << "the background must stay as it was";
    const SimLayer& made = actions->layers[1];
    EXPECT_EQ(made.name, "Ekta");
    if (const SimValue* percent = actions->recorded.find(hostCode("NLlo"))) {
        EXPECT_EQ(made.opacity, double(percent->integer));
    }
    // The stand-in negates: the empty layer's colours became white, its
    // transparency stayed.
    ASSERT_TRUE(made.pixels.alpha);
    SimDocument pixels = made.pixels;
    long wrong = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint8_t* p = pixels.pixel(x, y);
            wrong += p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(host->registry().count("Running from Lumetra 6 Stratofix"), 0u);
    EXPECT_EQ(host->leakedHandleCount(), 0);
}

// On a smart object nothing is prepared: the replay lands as a smart
// filter and the entry of the recorded run goes.
TEST_F(AutomationRoad, SmartObjectKeepsOneSmartFilterWithTheRender)
{
    actions->setBackgroundDocument(doc);
    SimLayer smart;
    smart.name = "Photo";
    smart.smartObject = true;
    smart.pixels = doc;
    actions->layers.push_back(smart);
    actions->target = 1;
    ASSERT_EQ(actions->runFilterAsUser(), 0);

    // Named and faded like a new layer, then the filter, then the oldest
    // smart filter goes.
    std::vector<std::string> expected = namingPlays();
    expected.push_back("play \"Lumetra 6 Quarrow\" {'NLap': false, 'NLsl': true}");
    expected.push_back("play 'Dlt ' {'null': ref(index \"filterFX\" 2, enum 'Lyr ' 'Ordn' 'Trgt')}");
    expected.push_back("play 'setd' {'null': ref(prop 'Chnl' 'fsel'), 'T   ': 'Ordn' 'None'}");
    EXPECT_EQ(actions->plays(), expected);
    EXPECT_EQ(actions->lastHistoryStatus, 0);
    ASSERT_EQ(actions->layers.size(), 2u);
    const SimLayer& after = actions->layers[1];
    EXPECT_EQ(after.pixels.samples, doc.samples) << "the smart object's content stays";
    ASSERT_EQ(after.smartFilters.size(), 1u);
    SimDocument negated = doc;
    for (std::uint8_t& s : negated.samples)
        s = std::uint8_t(255 - s);
    EXPECT_EQ(after.smartFilters[0].rendered.samples, negated.samples);
    EXPECT_EQ(count(readAll(logPath), "start "), 1);
}

#ifdef LUMETRA_PROGRAM
// The real program, its window applied with Enter: it asks for a
// duplicate of the target; the duplicate ends up holding exactly the
// program's own headless render of the look, the background untouched.
void AutomationRoad::renderLookOntoTheDuplicate(const SimMask* selection, LookFrom from, const char* language)
{
    const char* overridden = std::getenv("LUMETRA_TEST_PROGRAM");
    const std::string program = overridden && *overridden ? overridden : LUMETRA_PROGRAM;
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "program not built at " << program;
    ASSERT_TRUE(haveTool("convert")) << "ImageMagick is needed";
    // A folder of the test's own: the program never overwrites a render it
    // finds there, and a home used before would hold that run's last look.
    const std::string dir = fixtureDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string home = dir + "/home";
    // The window's first start asks whether usage reports may be collected:
    // this home holds the answer (declined).
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + home + "/.config/Quarrow'").c_str()), 0);
    const std::int32_t modeKey = 1181306191, modeValue = 1815372407; // a black-and-white look
    writeLookDocument(dir + "/look.f1s", modeKey, modeValue);
    std::ofstream conf(home + "/.config/Quarrow/Lumetra 6.conf");
    conf << "[FilterDialog]\nAnalyticsEnabled=false\n";
    if (from == LookFrom::LastUsed)
        conf << "Lumetra\\last%20used=" << settingsText(readAll(dir + "/look.f1s")) << "\n";
    conf.close();
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldLanguage = std::getenv("LANGUAGE");
    const std::string savedLanguage = oldLanguage ? oldLanguage : "";
    const char* oldLcAll = std::getenv("LC_ALL");
    const std::string savedLcAll = oldLcAll ? oldLcAll : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The look's names are English ones; in another language the English
    // name still names the layer.
    if (language) {
        ::setenv("LANGUAGE", language, 1);
        ::setenv("LC_ALL", (std::string(language) + ".UTF-8").c_str(), 1);
    } else {
        ::unsetenv("LANGUAGE");
        ::setenv("LC_ALL", "C", 1);
    }
    auto restoreLanguage = [&] {
        if (oldLanguage)
            ::setenv("LANGUAGE", savedLanguage.c_str(), 1);
        else
            ::unsetenv("LANGUAGE");
        if (oldLcAll)
            ::setenv("LC_ALL", savedLcAll.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    };
    std::string error;
    ASSERT_TRUE(writeTiffDocument(dir + "/doc.tif", doc, error)) << error;
    ASSERT_EQ(std::system(("cd '" + dir + "' && '" + program + "' -no-ui -s:look.f1s doc.tif >/dev/null 2>&1").c_str()),
              0);
    SimDocument rendered;
    ASSERT_TRUE(readTiffDocument(dir + "/doc-Lumetra.tif", rendered, error)) << error;
    ASSERT_NE(rendered.samples, doc.samples) << "the look must change the photograph";

    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    x.useForPrograms();
    // The program hands the look's name over with its values, so the host
    // keeps it for the next run.
    const std::int32_t nameKey = 1397059169, categoryKey = 1397056353; // 'SEna', 'SEca'
    if (from == LookFrom::Host)
        host->setParametersBytes(writeParameterBlob({{modeKey, ParameterValue::fromInt(modeValue)},
                                                     {nameKey, ParameterValue::fromText("Test Look")},
                                                     {categoryKey, ParameterValue::fromText("Tests")}}));
    actions->setBackgroundDocument(doc);
    if (selection)
        actions->selection = *selection;
    WindowKeyPress enter(x, "Quarrow Lumetra 6", "Return");
    const int result = actions->runFilterAsUser();
    EXPECT_TRUE(enter.pressed()) << "the window never appeared";
    ::setenv("HOME", savedHome.c_str(), 1);
    restoreLanguage();
    ASSERT_EQ(result, 0);

    const SimValue* kept = actions->recorded.find(hostCode("NLri"));
    ASSERT_NE(kept, nullptr) << "the filter recorded no new-layer event";
    std::vector<std::string> expected{"play 'Dplc' {'null': ref(enum 'Lyr ' 'Ordn' 'Trgt'), 'Vrsn': 2}"};
    for (const std::string& p : namingPlays())
        expected.push_back(p);
    expected.push_back(REPLAY);
    EXPECT_EQ(actions->plays(), expected);
    EXPECT_EQ(actions->lastHistoryStatus, 0);

    ASSERT_EQ(actions->layers.size(), 2u);
    EXPECT_EQ(actions->target, 1);
    EXPECT_EQ(actions->layers[0].pixels.samples, doc.samples) << "the background must stay as it was";
    const SimLayer& made = actions->layers[1];
    EXPECT_FALSE(made.background);
    const SimValue* name = actions->recorded.find(hostCode("NLln"));
    ASSERT_NE(name, nullptr) << "the filter recorded no layer name";
    EXPECT_EQ(utf8Of(name->text), "Lumetra 6 - Tests - Test Look");
    EXPECT_EQ(made.name, utf8Of(name->text));
    if (const SimValue* percent = actions->recorded.find(hostCode("NLlo"))) {
        EXPECT_EQ(made.opacity, double(percent->integer));
    }
    // The replay works on the duplicate within the selection: inside it the
    // headless render, outside it the duplicate's own (the document's) bytes;
    // so the flattened document changes inside the selection only.
    SimDocument out = made.pixels, flat = actions->flattened();
    long wrong = 0, changedOutside = 0, flatChangedOutside = 0, flatWrongInside = 0;
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) {
            const bool selected = !selection || selection->samples[std::size_t(y) * selection->width + x] != 0;
            SimDocument& want = selected ? rendered : doc;
            wrong += std::memcmp(out.pixel(x, y), want.pixel(x, y), 3) != 0;
            if (!selected) {
                changedOutside += std::memcmp(out.pixel(x, y), doc.pixel(x, y), 3) != 0;
                flatChangedOutside += std::memcmp(flat.pixel(x, y), doc.pixel(x, y), 3) != 0;
            } else {
                flatWrongInside += std::memcmp(flat.pixel(x, y), rendered.pixel(x, y), 3) != 0;
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels of the new layer that differ from the headless render or the document";
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(flatChangedOutside, 0);
    if (made.opacity == 100.0) {
        EXPECT_EQ(flatWrongInside, 0);
    }
    EXPECT_TRUE(processGone(pid_t(kept->integer), 8000)) << "the program did not exit after the replay";
}

TEST_F(AutomationRoad, RealProgramRendersTheLookOntoTheDuplicate)
{
    renderLookOntoTheDuplicate(nullptr);
}

// A run whose host hands over no parameters keeps the look the window
// applied last; the new layer is named after that look.
TEST_F(AutomationRoad, RealProgramNamesTheLayerAfterTheLastUsedLook)
{
    renderLookOntoTheDuplicate(nullptr, LookFrom::LastUsed);
}

// The window's own set holds the factory default's names in the language it
// started in; the stored look, named in English only, must not take the
// factory default's name there (C, and a language the product does not
// speak).
TEST_F(AutomationRoad, RealProgramNamesTheLayerAfterTheLastUsedLookInTheCLocale)
{
    renderLookOntoTheDuplicate(nullptr, LookFrom::LastUsed, nullptr);
}

TEST_F(AutomationRoad, RealProgramNamesTheLayerAfterTheLastUsedLookInGerman)
{
    renderLookOntoTheDuplicate(nullptr, LookFrom::LastUsed, "de_DE");
}

// The user's own run with a hard-edged square selected: the new layer (a
// duplicate of the target) keeps everything the selection leaves alone.
TEST_F(AutomationRoad, RealProgramKeepsTheOutsideOfASquareSelectionOnTheDuplicate)
{
    SimMask square;
    std::string error;
    ASSERT_TRUE(readTiffMask(fixtureDir() + "/square.tif", square, error)) << error;
    renderLookOntoTheDuplicate(&square);
}
#endif
