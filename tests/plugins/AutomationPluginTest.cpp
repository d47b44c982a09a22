// The automation plug-in in the host simulator: its entry point, start-up
// on the host kinds, a second copy, the replay of the filter's recorded
// event onto a new layer or a smart object, and its resources. The replay
// tests compare the exact list of plays the plug-in made.

#include "HostSimulator.h"
#include "SimActionHost.h"
#include "SimTestSupport.h"
#include "plugins/filter/ParameterMap.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace simtest;

namespace {

// Registry id a successful start-up stores with 'NLal' set and the matching shutdown erases. The
// second-copy test expects another copy's start-up to be refused while the first copy's entry
// stands.
const std::string kPresence = "13EA872F-9089-Lumetra 6-4cda-B2A0-C3E62A4EF52B";
// Second registry id, expected next to kPresence on a limited host: one whose flag says so, or one
// without the flag whose major version is 1 or 2.
const std::string kLimited = "1111z5uz-2u42-4ve0-80de-r15azo04551z";
// Registry id that stands while a replay runs. Tests also search the log for it, so the store and
// erase lines can be matched by this text alone.
const std::string kMarker = "Running from Lumetra 6 Stratofix";

// Result expected from the entry point for a caller and selector pair it does not route.
constexpr std::int32_t kBadMessage = 0x214D5347; // '!MSG'

// The plays of the replay, as the simulator prints them.
const std::string COPY = "play 'CpTL' none";
// Turns the target's transparency into the selection. In the flag table each list with this play
// ends with DESELECT, so the selection does not outlast the replay.
const std::string TRANSPARENCY =
    "play 'setd' {'null': ref(prop 'Chnl' 'fsel'), 'T   ': ref(enum 'Chnl' 'Chnl' 'Trsp')}";
// "below" places the new layer under the target, NEW_ABOVE over it. The new layer becomes the
// target, so the filter then renders on it.
const std::string NEW_BELOW = "play 'Mk  ' {'null': ref(class 'Lyr '), \"below\": true}";
const std::string NEW_ABOVE = "play 'Mk  ' {'null': ref(class 'Lyr '), \"below\": false}";
// Copies the target layer as a whole. The simulator names the result after its source, so "Layer
// 0" gives "Layer 0 copy", while COPY makes a numbered "Layer 1".
const std::string DUPLICATE = "play 'Dplc' {'null': ref(enum 'Lyr ' 'Ordn' 'Trgt'), 'Vrsn': 2}";
// The filter's own play on a pixel layer. The smart-object form below differs in its flags: 'NLap'
// is false and 'NLsl' is added.
const std::string REPLAY = "play \"Lumetra 6 Quarrow\" {'NLap': true}";
const std::string REPLAY_SMART = "play \"Lumetra 6 Quarrow\" {'NLap': false, 'NLsl': true}";
const std::string DESELECT = "play 'setd' {'null': ref(prop 'Chnl' 'fsel'), 'T   ': 'Ordn' 'None'}";
// Expected play that names the target layer. The name is inserted as it is, between the quotes the
// simulator prints around text.
std::string rename(const std::string& name)
{
    return "play 'setd' {'null': ref(enum 'Lyr ' 'Ordn' 'Trgt'), 'T   ': 'Lyr ' {'Nm  ': \"" + name + "\"}}";
}
// Expected play that sets the target's opacity in whole percent: opacity(75) ends in {'Opct': 75
// '#Prc'}.
std::string opacity(int percent)
{
    return "play 'setd' {'null': ref(enum 'Lyr ' 'Ordn' 'Trgt'), 'T   ': 'Lyr ' {'Opct': " + std::to_string(percent) +
           " '#Prc'}}";
}

// Builds a text value with one element per byte of s and no terminator. The zstring mark keeps its
// default, so a test that wants that form sets it afterwards.
SimValue text(const std::string& s)
{
    SimValue v;
    v.type = HostTypeText;
    v.text.assign(s.begin(), s.end());
    return v;
}
// A boolean shares the integer field, so true reads back as 1. The start-up test compares 'NLal'
// in just that way.
SimValue flag(bool b)
{
    SimValue v;
    v.type = HostTypeBoolean;
    v.integer = b;
    return v;
}
SimValue integer(int i)
{
    SimValue v;
    v.type = HostTypeInteger;
    v.integer = i;
    return v;
}

// The filter's recorded event descriptor with the given flags.
SimDescriptorData recordedEvent(bool above, bool isolated, std::optional<bool> copyAgain = {},
                                std::optional<bool> duplicate = {})
{
    // 'NLav' goes in first. EventsThatAreNotTheFiltersAreIgnored erases the first entry to get an
    // event without a version, so it counts on this order.
    SimDescriptorData d;
    d.put(hostCode("NLav"), text("6"));
    d.put(hostCode("NLab"), flag(above));
    // An empty optional leaves the key out altogether, which is a different event from one that
    // carries false. The replay tests use both forms.
    if (copyAgain)
        d.put(hostCode("NLdu"), flag(*copyAgain));
    if (duplicate)
        d.put(hostCode("NLde"), flag(*duplicate));
    d.put(hostCode("NLis"), flag(isolated));
    d.put(hostCode("NLfn"), text("Lumetra 6"));
    d.put(hostCode("NLfi"), text("Lumetra 6 Quarrow"));
    return d;
}

// A small layer with a transparency plane, every sample distinct enough to
// see an inversion.
SimDocument smallLayer(bool alpha)
{
    // Width and height must be set before the buffer is sized, and alpha too, since the row size
    // is taken from the document itself.
    SimDocument d;
    d.width = 8;
    d.height = 4;
    d.alpha = alpha;
    d.samples.resize(d.rowBytes() * std::size_t(d.height));
    // The cast wraps at 256: sample 35 is 255 and sample 36 is 6. As 7 is odd, no value comes back
    // within 256 samples, so a shifted or swapped sample shows up in a comparison.
    for (std::size_t i = 0; i < d.samples.size(); ++i)
        d.samples[i] = std::uint8_t(10 + 7 * i);
    // Overwrites the pattern in the fourth sample of each pixel, which makes the layer fully
    // opaque.
    if (alpha)
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                d.pixel(x, y)[3] = 255;
    return d;
}

// Keeps the order of the simulator's list, bottom layer first, so the expected lists in the tests
// read from the background upwards.
std::vector<std::string> names(const std::vector<SimLayer>& layers)
{
    std::vector<std::string> out;
    for (const SimLayer& l : layers)
        out.push_back(l.name);
    return out;
}

// A copy of the module in a folder of its own: dlopen loads one module per
// path.
std::string secondCopyPath()
{
    // The quotes let both paths hold spaces. If the folder or the copy cannot be made, the result
    // is an empty string, which the caller must check before loading.
    const std::string folder = fixtureDir() + "/second-copy";
    const std::string path = folder + "/LumetraStratofix.so";
    if (std::system(("mkdir -p '" + folder + "' && cp '" + std::string(LUMETRA_AUTOMATION_PLUGIN) + "' '" + path + "'")
                        .c_str()) != 0)
        return std::string();
    return path;
}

// Fixture with a fresh simulator and one loaded copy of the plug-in. The copy is loaded but not
// started: each test calls startup itself, so it can first inject errors or change the host's
// version and flags.
class Automation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The action host is built on the simulator and uses it from then on, so the simulator has
        // to exist first.
        host = std::make_unique<HostSimulator>();
        actions = std::make_unique<SimActionHost>(*host);
        std::string error;
        // A negative result means the module did not load, with the reason in error. The assertion
        // here ends the set-up, and the test body is then not run.
        copy = actions->loadCopy(LUMETRA_AUTOMATION_PLUGIN, error);
        ASSERT_GE(copy, 0) << error;
    }
    void TearDown() override
    {
        // Reverse of the set-up order: the action host refers to the simulator and must go before
        // it.
        actions.reset();
        host.reset();
    }

    // The invert filter stands in for the filter plug-in when only the
    // automation side is judged.
    void useInvertFilter()
    {
        std::string error;
        ASSERT_TRUE(host->loadPlugin(LUMETRA_INVERT_PLUGIN, error)) << error;
    }

    // Background plus one ordinary layer, which is the target.
    void twoLayers()
    {
        // Starts from a new background, then puts the ordinary layer at index 1 and targets it.
        // Tests with a table call this for each row, so the layers made by one row do not reach
        // the next.
        actions->setBackgroundDocument(smallLayer(false));
        SimLayer layer;
        layer.name = "Layer 0";
        layer.pixels = smallLayer(true);
        actions->layers.push_back(layer);
        actions->target = 1;
    }

    // Sends an event as if the host had just recorded it. The id string is first turned into the
    // host's numeric event id, and the default is the filter's own name.
    void sendRecorded(const SimDescriptorData& d, const std::string& id = "Lumetra 6 Quarrow")
    {
        actions->sendEvent(actions->typeId(id), &d);
    }

    // Declared before actions so that member destruction, which runs backwards, also ends the
    // action host first.
    std::unique_ptr<HostSimulator> host;
    std::unique_ptr<SimActionHost> actions;
    // Index the simulator gave the loaded module; it names the copy in sends, notifier counts and
    // globals.
    int copy = -1;
};

} // namespace

// --- entry point -----------------------------------------------------------

TEST_F(Automation, EntryRoutesOnlyKnownCallerAndSelectorPairs)
{
    // The pair is judged as a whole. "About" succeeds from "SP Interface" but not from "Someone",
    // and "Startup" is refused from "SP Access" although start-up itself is a known request.
    const struct
    {
        const char* caller;
        const char* selector;
        std::int32_t result;
    } cases[] = {
        {"SP Interface", "Do It", kBadMessage},
        {"SP Access", "Startup", kBadMessage},
        {"PS Photoshop", "Startup", kBadMessage},
        {"Someone", "About", kBadMessage},
        {"SP Interface", "About", 0},
        {"SP Access", "Reload", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(actions->send(copy, c.caller, c.selector), c.result) << c.caller << "/" << c.selector;
        EXPECT_NE(actions->globalsOf(copy), nullptr) << "the object must stay";
    }
    // None of the pairs may start the plug-in by accident: a start-up would have registered
    // notifiers and left "notify+" lines.
    EXPECT_TRUE(actions->entries("notify+").empty());
}

// Follows one object through start-up, shutdown and unload. Unload is what clears the globals, and
// after it the acquire and release counts of the suites must be level.
TEST_F(Automation, UnloadDeletesTheObjectAndReleasesTheSuites)
{
    ASSERT_EQ(actions->startup(copy), 0);
    // AddNotify twice and Get in one call: the suite was acquired once.
    EXPECT_EQ(actions->suiteBalance[HOST_ACTION_CONTROL_SUITE "/2"], 1);
    ASSERT_EQ(actions->shutdown(copy), 0);
    EXPECT_EQ(actions->send(copy, "SP Access", "Unload"), 0);
    EXPECT_EQ(actions->globalsOf(copy), nullptr);
    EXPECT_TRUE(actions->suitesBalanced());

    // A fresh object registers its notifiers again and acquires again.
    actions->log.clear();
    // Starting again without reloading the module shows that nothing from the deleted object makes
    // the new one believe it is already started.
    EXPECT_EQ(actions->startup(copy), 0);
    EXPECT_NE(actions->globalsOf(copy), nullptr);
    EXPECT_EQ(actions->notifierCount(copy, hostCode("All ")), 1);
    EXPECT_EQ(actions->notifierCount(copy, hostCode("Idle")), 1);
    EXPECT_EQ(actions->suiteBalance[HOST_ACTION_CONTROL_SUITE "/2"], 1);
}

// The address of the deleted object is handed back as the globals. The call must answer with an
// error code and leave the pointer as it was, neither cleared nor replaced by a new object.
TEST_F(Automation, StalePointerAfterUnloadIsRefusedUntouched)
{
    ASSERT_EQ(actions->startup(copy), 0);
    void* old = actions->globalsOf(copy);
    ASSERT_EQ(actions->send(copy, "SP Access", "Unload"), 0);
    actions->setGlobals(copy, old);
    EXPECT_EQ(actions->send(copy, "SP Interface", "Shutdown"), 0x5041524D); // 'PARM'
    EXPECT_EQ(actions->globalsOf(copy), old);
    // Emptied so that the dead address does not stay in the host after the check.
    actions->setGlobals(copy, nullptr);
}

// The second call succeeds without doing anything again: one registration of each notifier and one
// store in the log.
TEST_F(Automation, StartupTwiceRegistersOnce)
{
    ASSERT_EQ(actions->startup(copy), 0);
    ASSERT_EQ(actions->startup(copy), 0);
    // The order matters to other tests: the idle notifier is registered before 'All ', so a
    // refusal of 'All ' comes when the idle one already exists.
    EXPECT_EQ(actions->entries("notify+"), (std::vector<std::string>{"notify+ 0 'Idle'", "notify+ 0 'All '"}));
    EXPECT_EQ(actions->entries("store"), (std::vector<std::string>{"store " + kPresence + " {'NLal': true}"}));
}

// The host's error code must come back unchanged, and the presence id must not be stored by a
// start-up that failed.
TEST_F(Automation, HostWithoutTheActionControlSuiteFailsTheStartup)
{
    actions->errors.push_back({"suite " HOST_ACTION_CONTROL_SUITE, -30000});
    EXPECT_EQ(actions->startup(copy), -30000);
    EXPECT_EQ(host->registry().count(kPresence), 0u);
}

// An injected error is used up by the call it hits. The first start-up therefore fails at 'All '
// with -108, and the second runs through without the list being cleared.
TEST_F(Automation, RefusedAllNotifierIsTheStartupResultAndStoresNothing)
{
    actions->errors.push_back({"AddNotify 'All '", -108});
    EXPECT_EQ(actions->startup(copy), -108);
    EXPECT_EQ(host->registry().count(kPresence), 0u);
    // Not started: the next start-up tries again, without a second idle
    // notifier.
    EXPECT_EQ(actions->startup(copy), 0);
    EXPECT_EQ(host->registry().count(kPresence), 1u);
    EXPECT_EQ(actions->notifierCount(copy, hostCode("Idle")), 1);
    EXPECT_EQ(actions->notifierCount(copy, hostCode("All ")), 1);
}

// The store comes after both notifiers, so this covers a failure in the last step of the start-up.
TEST_F(Automation, RefusedStoreIsTheStartupResult)
{
    actions->errors.push_back({"store " + kPresence, -42});
    EXPECT_EQ(actions->startup(copy), -42);
}

// Each row is a host kind; the memoised idle answer lives as long as the
// module, so every row loads the module afresh.
TEST(AutomationStartup, HostKindsDecidePresenceIdsAndTheIdleSelfPlay)
{
    // The play by which the plug-in runs itself from an idle event. Rows that expect it expect it
    // once, although more idle events follow.
    const std::string selfPlay = "play \"Lumetra 6 Stratofix\" {'boom': true}";
    // The flag decides if it is present: false with version 2 still counts as not limited. Without
    // it, versions 1 and 2 are limited. The self-play is expected for versions 0 and 11 but not
    // for 12, and not on a limited host.
    const struct
    {
        std::optional<bool> limited;
        int major;
        bool limitedIdStored;
        std::vector<std::string> plays;
    } rows[] = {
        {true, 11, true, {}},          {std::nullopt, 2, true, {}},
        {std::nullopt, 1, true, {}},   {std::nullopt, 11, false, {selfPlay}},
        {std::nullopt, 12, false, {}}, {std::nullopt, 0, false, {selfPlay}}, // a host that tells nothing
        {false, 2, false, {selfPlay}},                                       // the flag wins over the version
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("limited " + std::string(row.limited ? (*row.limited ? "true" : "false") : "absent") + " major " +
                     std::to_string(row.major));
        HostSimulator host;
        SimActionHost actions(host);
        // Flag and version must be in place before start-up, which decides from them whether the
        // second id is stored.
        actions.limited = row.limited;
        actions.majorVersion = row.major;
        std::string error;
        const int copy = actions.loadCopy(LUMETRA_AUTOMATION_PLUGIN, error);
        ASSERT_GE(copy, 0) << error;
        ASSERT_EQ(actions.startup(copy), 0);
        EXPECT_EQ(host.registry().count(kPresence), 1u);
        EXPECT_EQ(host.registry().count(kLimited), row.limitedIdStored ? 1u : 0u);
        // EXPECT_EQ lets the row go on after a missing id, and the result of find is dereferenced
        // unchecked, so the entry has to be there first.
        if (host.registry().count(kPresence)) {
            EXPECT_EQ(host.registry()[kPresence].find(hostCode("NLal"))->integer, 1);
        }
        // Eight events, two more than the plug-in listens for. The surplus shows that it plays no
        // second time and has really removed its idle notifier.
        for (int i = 0; i < 8; ++i)
            actions.sendIdle();
        EXPECT_EQ(actions.plays(), row.plays);
        // The self-play's Do It is silent: nothing shown.
        EXPECT_TRUE(actions.messages.empty());
        // The sixth idle event was the last one heard.
        EXPECT_EQ(actions.notifierCount(copy, hostCode("Idle")), 0);
        // Shutdown must come before the module is unloaded: it erases the ids and removes the
        // notifiers, which would otherwise point into code that is gone.
        ASSERT_EQ(actions.shutdown(copy), 0);
        EXPECT_EQ(host.registry().count(kPresence), 0u);
        EXPECT_EQ(host.registry().count(kLimited), 0u);
        actions.unloadCopy(copy);
        EXPECT_EQ(actions.danglingNotifiers, 0);
    }
}

// Six idle events are sent and the first play is refused, so five are counted and the notifier
// stays. The seventh event is the sixth counted one and removes it.
TEST_F(Automation, FailedSelfPlayIsTriedAgainAtTheNextIdleEvent)
{
    // A version for which the self-play is expected; without a self-play there would be nothing to
    // refuse.
    actions->majorVersion = 11;
    ASSERT_EQ(actions->startup(copy), 0);
    actions->errors.push_back({"play \"Lumetra 6 Stratofix\"", -1});
    for (int i = 0; i < 6; ++i)
        actions->sendIdle();
    // The log holds attempts, so the refused play counts here as well as the successful one.
    EXPECT_EQ(actions->plays().size(), 2u); // refused once, then played
    // The refused tick was not counted: one idle notifier still listens.
    EXPECT_EQ(actions->notifierCount(copy, hostCode("Idle")), 1);
    actions->sendIdle();
    EXPECT_EQ(actions->notifierCount(copy, hostCode("Idle")), 0);
}

// The same request is sent twice and differs only in the dialog mode. Both calls must succeed, but
// the silent one, which is also how the self-play runs, must show nothing.
TEST_F(Automation, DoItExplainsItselfOnlyWithDialogs)
{
    EXPECT_EQ(actions->doIt(copy, HostPlaySilent), 0);
    EXPECT_TRUE(actions->messages.empty());
    EXPECT_EQ(actions->doIt(copy, HostPlayDisplayDialogs), 0);
    ASSERT_EQ(actions->messages.size(), 1u);
    EXPECT_EQ(actions->messages[0].first, "Lumetra 6 Stratofix");
    EXPECT_EQ(actions->messages[0].second, "This automation plug-in provides support for Quarrow filter plug-ins. "
                                           "It is not meant to be run directly.");
}

// --- shutdown and a second copy ---------------------------------------------

TEST_F(Automation, ShutdownRemovesBothNotifiersAndBothIds)
{
    // Puts the second id in the registry, so that the shutdown has both ids to erase.
    actions->limited = true;
    ASSERT_EQ(actions->startup(copy), 0);
    ASSERT_EQ(host->registry().count(kLimited), 1u);
    // Drops the start-up lines so that the whole remaining log can be compared, which fixes the
    // order too: notifiers first, then the ids. The send line comes last as it carries the result.
    actions->log.clear();
    ASSERT_EQ(actions->shutdown(copy), 0);
    EXPECT_EQ(actions->log, (std::vector<std::string>{"notify- 0 'All '", "notify- 0 'Idle'", "erase " + kPresence,
                                                      "erase " + kLimited, "send 0 SP Interface/Shutdown -> 0"}));
    EXPECT_TRUE(host->registry().empty());
    actions->unloadCopy(copy);
    EXPECT_EQ(actions->danglingNotifiers, 0);
}

// Two modules share one host. The loser must refuse without registering anything, and neither its
// refusal nor its shutdown may disturb the copy that started first.
TEST_F(Automation, SecondCopyRefusesAndLeavesTheFirstCopyWorking)
{
    useInvertFilter();
    const std::string path = secondCopyPath();
    ASSERT_FALSE(path.empty());
    std::string error;
    const int second = actions->loadCopy(path, error);
    ASSERT_GE(second, 0) << error;

    // Start order decides which copy wins. The fixture's copy stores the presence id here, and the
    // second one then meets it.
    ASSERT_EQ(actions->startup(copy), 0);
    EXPECT_EQ(actions->startup(second), -1);
    ASSERT_EQ(actions->messages.size(), 1u);
    EXPECT_EQ(actions->messages[0].second,
              "Error loading the Quarrow Stratofix module.  There is already a copy of Stratofix loaded.  Please check "
              "your plug-in folders for multiple copies of 'Quarrow Stratofix' and remove the oldest one.");
    EXPECT_EQ(actions->notifierCount(second, hostCode("All ")), 0);
    EXPECT_EQ(actions->notifierCount(second, hostCode("Idle")), 0);
    // It did not count itself started: asked again, it refuses again.
    EXPECT_EQ(actions->startup(second), -1);
    EXPECT_EQ(actions->notifierCount(second, hostCode("All ")), 0);

    // Its shutdown leaves the first copy's presence alone.
    ASSERT_EQ(actions->shutdown(second), 0);
    // Had the second shutdown erased the id, a further copy could start next to the first and each
    // recorded event would be replayed twice.
    EXPECT_EQ(host->registry().count(kPresence), 1u);

    // A recorded event is replayed once, by the first copy.
    twoLayers();
    actions->log.clear();
    sendRecorded(recordedEvent(true, false, false, true));
    EXPECT_EQ(actions->plays(), (std::vector<std::string>{DUPLICATE, REPLAY}));
    // Both modules are still loaded, but a single history state shows that just one of them acted
    // on the event.
    EXPECT_EQ(actions->historyStates, 1);

    // The copy that stored the id is the one that removes it, so the registry is empty only after
    // this shutdown.
    ASSERT_EQ(actions->shutdown(copy), 0);
    EXPECT_TRUE(host->registry().empty());
    actions->unloadCopy(second);
    actions->unloadCopy(copy);
    EXPECT_EQ(actions->danglingNotifiers, 0);
}

// --- the replay --------------------------------------------------------------

TEST_F(Automation, ReplayFlagTable)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    // A leading COPY is expected just where above and isolated are both false. Without the last
    // two flags a new layer is made, and TRANSPARENCY comes first unless above is set and isolated
    // is not. In the first row the copy becomes "Layer 1", its transparency is selected, "Layer 2"
    // is made beneath it and the filter renders there.
    const struct
    {
        // Fill the event's keys 'NLab', 'NLis', 'NLdu' and 'NLde' in this order. All four are sent
        // in each row, so a missing key is not covered here.
        bool above, isolated, copyAgain, duplicate;
        std::vector<std::string> plays;
        std::vector<std::string> layers; // bottom first
        // Name of the layer that must be the target after the replay. It is the one the filter
        // rendered on, not the layer on top: in the first row "Layer 2" lies under "Layer 1".
        std::string target;
    } rows[] = {
        {false,
         false,
         false,
         false,
         {COPY, TRANSPARENCY, NEW_BELOW, REPLAY, DESELECT},
         {"Background", "Layer 0", "Layer 2", "Layer 1"},
         "Layer 2"},
        {false,
         true,
         false,
         false,
         {TRANSPARENCY, NEW_BELOW, REPLAY, DESELECT},
         {"Background", "Layer 1", "Layer 0"},
         "Layer 1"},
        {true, false, false, false, {NEW_ABOVE, REPLAY}, {"Background", "Layer 0", "Layer 1"}, "Layer 1"},
        {true,
         true,
         false,
         false,
         {TRANSPARENCY, NEW_ABOVE, REPLAY, DESELECT},
         {"Background", "Layer 0", "Layer 1"},
         "Layer 1"},
        {false, false, true, false, {COPY, COPY, REPLAY}, {"Background", "Layer 0", "Layer 1", "Layer 2"}, "Layer 2"},
        {true, false, true, false, {COPY, REPLAY}, {"Background", "Layer 0", "Layer 1"}, "Layer 1"},
        {false,
         false,
         false,
         true,
         {COPY, DUPLICATE, REPLAY},
         {"Background", "Layer 0", "Layer 1", "Layer 1 copy"},
         "Layer 1 copy"},
        {true, false, false, true, {DUPLICATE, REPLAY}, {"Background", "Layer 0", "Layer 0 copy"}, "Layer 0 copy"},
        {false, true, true, false, {COPY, REPLAY}, {"Background", "Layer 0", "Layer 1"}, "Layer 1"},
        {false, true, false, true, {DUPLICATE, REPLAY}, {"Background", "Layer 0", "Layer 0 copy"}, "Layer 0 copy"},
        // 'NLdu' wins over 'NLde'.
        {true, false, true, true, {COPY, REPLAY}, {"Background", "Layer 0", "Layer 1"}, "Layer 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("NLab ") + (row.above ? "1" : "0") + " NLis " + (row.isolated ? "1" : "0") + " NLdu " +
                     (row.copyAgain ? "1" : "0") + " NLde " + (row.duplicate ? "1" : "0"));
        // Layers, log and history count are reset for each row; the started plug-in is kept, so
        // the rows also show that one replay leaves nothing behind for the next.
        twoLayers();
        actions->log.clear();
        actions->historyStates = 0;
        sendRecorded(recordedEvent(row.above, row.isolated, row.copyAgain, row.duplicate));
        EXPECT_EQ(actions->plays(), row.plays);
        EXPECT_EQ(names(actions->layers), row.layers);
        // The target is an index into the layer list, so this checks the position and the name
        // together.
        EXPECT_EQ(actions->layers[std::size_t(actions->target)].name, row.target);
        EXPECT_EQ(actions->historyStates, 1);
        EXPECT_EQ(actions->lastHistoryStatus, 0);
        // The marker lives exactly around the replay.
        const std::vector<std::string> markerCalls = [&] {
            std::vector<std::string> out;
            // Keeps the lines that name the marker and those that start with a play of a Lumetra
            // action or with "history". The layer plays differ from row to row and are left out,
            // so one expected list serves the whole table.
            for (const std::string& line : actions->log)
                if (line.find(kMarker) != std::string::npos || line.rfind("play \"Lumetra", 0) == 0 ||
                    line.rfind("history", 0) == 0)
                    out.push_back(line);
            return out;
        }();
        // Nesting is the point: the marker is stored before the history state opens and erased
        // after it has ended, with the filter's play inside both.
        EXPECT_EQ(markerCalls,
                  (std::vector<std::string>{"store " + kMarker + " {'1234': true}", "history Apply Filter in New Layer",
                                            REPLAY, "history end 0", "erase " + kMarker}));
        EXPECT_EQ(host->registry().count(kMarker), 0u);
        EXPECT_EQ(host->leakedHandleCount(), 0);
    }
}

// The event is isolated, which on an ordinary layer needs no COPY, yet one is expected here
// because the target is the background. Name and opacity are set on the new layer before the
// filter is played.
TEST_F(Automation, BackgroundTargetIsCopiedFirstThenNamedAndFaded)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    actions->setBackgroundDocument(smallLayer(false));
    SimDescriptorData d = recordedEvent(false, true);
    SimValue name = text("Ekta 100");
    // The layer name is sent in the zstring form, while the filter's names in recordedEvent stay
    // plain text, so both forms of text are read.
    name.zstring = true;
    d.put(hostCode("NLln"), name);
    d.put(hostCode("NLlo"), integer(75));
    sendRecorded(d);
    EXPECT_EQ(actions->plays(), (std::vector<std::string>{COPY, TRANSPARENCY, NEW_BELOW, rename("Ekta 100"),
                                                          opacity(75), REPLAY, DESELECT}));
    // "Layer 1" is the copy of the background. The new layer was made below it and renamed, so it
    // sits in the middle and is the target.
    ASSERT_EQ(names(actions->layers), (std::vector<std::string>{"Background", "Ekta 100", "Layer 1"}));
    EXPECT_EQ(actions->layers[1].opacity, 75.0);
    EXPECT_EQ(actions->target, 1);
    // DESELECT must have removed the selection made from the transparency.
    EXPECT_FALSE(actions->selection.has_value());
    // The background keeps its pixels; the replay rendered on the new,
    // empty layer: inverted colours, still transparent.
    EXPECT_EQ(actions->layers[0].pixels.samples, smallLayer(false).samples);
    const SimDocument& made = actions->layers[1].pixels;
    ASSERT_TRUE(made.alpha);
    long wrong = 0;
    for (int y = 0; y < made.height; ++y)
        for (int x = 0; x < made.width; ++x) {
            // The cast is there to call pixel on a const document; the samples are only read.
            const std::uint8_t* p = const_cast<SimDocument&>(made).pixel(x, y);
            // The new layer starts empty. Inverting turns zero colours into 255 and leaves the
            // transparency sample at 0. Bad pixels are counted, so a broken replay gives one
            // failure and not one for each of the 32 pixels.
            wrong += p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != 0;
        }
    EXPECT_EQ(wrong, 0);
}

// A smart object needs no new layer, as the filter becomes an entry in its list. The replay adds a
// second entry beside the recorded one, and entry 2 is then deleted. What is left must be the
// replay's, so the older entry is the one with the higher index.
TEST_F(Automation, SmartObjectGetsTheFilterAndLosesTheOldestEntry)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    actions->setBackgroundDocument(smallLayer(false));
    SimLayer smart;
    smart.name = "Photo";
    smart.smartObject = true;
    smart.pixels = smallLayer(false);
    smart.smartFilters.push_back({"Lumetra 6 Quarrow", smallLayer(false)}); // the recorded run's entry
    actions->layers.push_back(smart);
    actions->target = 1;
    sendRecorded(recordedEvent(false, false));
    EXPECT_EQ(actions->plays(),
              (std::vector<std::string>{REPLAY_SMART,
                                        "play 'Dlt ' {'null': ref(index \"filterFX\" 2, enum 'Lyr ' 'Ordn' 'Trgt')}",
                                        DESELECT}));
    ASSERT_EQ(actions->layers.size(), 2u);
    const SimLayer& after = actions->layers[1];
    ASSERT_EQ(after.smartFilters.size(), 1u);
    // The entry left is the replay's: inverted pixels.
    SimDocument inverted = smallLayer(false);
    // The document has no transparency plane, so each sample is inverted, with no fourth one to
    // spare.
    for (std::uint8_t& s : inverted.samples)
        s = std::uint8_t(255 - s);
    EXPECT_EQ(after.smartFilters[0].rendered.samples, inverted.samples);
    // The filter's result belongs to the list entry; the layer's own pixels must stay as they
    // were.
    EXPECT_EQ(after.pixels.samples, smallLayer(false).samples);
}

// The filter has already been played when the suite turns out to be missing. The replay stops
// there, with neither a delete nor a deselect, reports 'fbar' as the status of the history state,
// and still erases the marker.
TEST_F(Automation, SuiteMissingDuringTheReplayGivesFbar)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    actions->setBackgroundDocument(smallLayer(false));
    SimLayer smart;
    smart.name = "Photo";
    smart.smartObject = true;
    smart.pixels = smallLayer(false);
    actions->layers.push_back(smart);
    actions->target = 1;
    // The list suite is first needed to count the smart filters.
    actions->errors.push_back({"suite " HOST_ACTION_LIST_SUITE, -1});
    sendRecorded(recordedEvent(true, false));
    EXPECT_EQ(actions->lastHistoryStatus, 0x66626172); // 'fbar'
    EXPECT_EQ(actions->plays(), (std::vector<std::string>{REPLAY_SMART}));
    EXPECT_EQ(host->registry().count(kMarker), 0u);
}

TEST_F(Automation, EventsThatAreNotTheFiltersAreIgnored)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    SimDescriptorData wrongVersion = recordedEvent(true, false);
    // "60" starts with the accepted "6", so a comparison of the beginning alone would let it
    // through.
    wrongVersion.put(hostCode("NLav"), text("60"));
    SimDescriptorData noVersion = recordedEvent(true, false);
    // Removes 'NLav', which recordedEvent puts first.
    noVersion.entries.erase(noVersion.entries.begin());
    SimDescriptorData noName = recordedEvent(true, false);
    for (auto it = noName.entries.begin(); it != noName.entries.end(); ++it)
        if (it->first == hostCode("NLfn")) {
            // Erasing may invalidate the iterator, so the loop has to end right here.
            noName.entries.erase(it);
            break;
        }
    const SimDescriptorData good = recordedEvent(true, false);
    // The event id has to begin with the filter's name, and more text may follow. One letter
    // short, or a different last letter, is refused. A matching id is still not enough without a
    // descriptor holding the right version and 'NLfn'.
    const struct
    {
        const char* what;
        std::string id;
        const SimDescriptorData* descriptor;
        bool replayed;
    } cases[] = {
        {"the filter's event", "Lumetra 6 Quarrow", &good, true},
        {"scope followed by more", "Lumetra 6 Quarrow Film", &good, true},
        {"shorter than the scope", "Lumetra 6 Quarro", &good, false},
        {"differs inside the scope", "Lumetra 6 Quarrov", &good, false},
        {"no descriptor", "Lumetra 6 Quarrow", nullptr, false},
        {"'NLav' 60", "Lumetra 6 Quarrow", &wrongVersion, false},
        {"no 'NLav'", "Lumetra 6 Quarrow", &noVersion, false},
        {"no 'NLfn'", "Lumetra 6 Quarrow", &noName, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        twoLayers();
        actions->log.clear();
        actions->historyStates = 0;
        actions->sendEvent(actions->typeId(c.id), c.descriptor);
        // A refused event must not open a history state either, so the user sees no empty step.
        EXPECT_EQ(actions->historyStates, c.replayed ? 1 : 0);
        EXPECT_EQ(actions->plays().empty(), !c.replayed);
    }
    // A four-character event with the filter's keys is never examined.
    twoLayers();
    actions->log.clear();
    actions->sendEvent(std::uint32_t(hostCode("Dplc")), &good);
    // The descriptor is a good one, so the id alone decides. An empty log means that the plug-in
    // did not even make a logged call to look at the event.
    EXPECT_TRUE(actions->log.empty());
}

TEST_F(Automation, FilterIdTooLongForItsBufferChangesNothing)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    twoLayers();
    SimDescriptorData d = recordedEvent(true, false);
    // Makes 617 characters, the 17 of the real name and 600 more. The event id itself stays valid,
    // so the event is accepted and the replay stops at this text.
    d.put(hostCode("NLfi"), text("Lumetra 6 Quarrow" + std::string(600, 'x')));
    sendRecorded(d);
    // The history state is opened and ended with status 0, but nothing is played in it and the two
    // layers stay as they are.
    EXPECT_EQ(actions->historyStates, 1);
    EXPECT_TRUE(actions->plays().empty());
    EXPECT_EQ(actions->lastHistoryStatus, 0);
    EXPECT_EQ(actions->layers.size(), 2u);
}

TEST_F(Automation, HostErrorsOfTheSteps)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    // Shown when the host answers the new-layer play with -25920. It is a notice and not a stop:
    // the filter is then played on the current target.
    const std::string cannotMakeLayer =
        "Unable to create a new layer.  If you are working with a 32-bit image in Photoshop CS2, there is no support "
        "for 32-bit layers.  The 'Create Output in New Layer' check box should be turned off in this situation.";
    // The code matters, not just the failure. -25920 for 'Mk  ' leads to a message and a replay on
    // the target, while -30 for the same play ends the replay and becomes its status. A refused
    // play still appears in plays, since attempts are logged.
    const struct
    {
        const char* what;
        SimInjectedError error;
        bool above, isolated, duplicate;
        std::vector<std::string> plays;
        std::int32_t status;
        std::string message;
    } cases[] = {
        {"layer via copy impossible: a duplicate instead",
         {"play 'CpTL'", -25570},
         false,
         false,
         false,
         {COPY, DUPLICATE, TRANSPARENCY, NEW_BELOW, REPLAY, DESELECT},
         0,
         ""},
        {"no new layer possible: told, and replayed on the target",
         {"play 'Mk  '", -25920},
         true,
         false,
         false,
         {NEW_ABOVE, REPLAY},
         0,
         cannotMakeLayer},
        {"a refused duplicate stops the replay", {"play 'Dplc'", -128}, true, false, true, {DUPLICATE}, -128, ""},
        {"a refused new layer stops the replay", {"play 'Mk  '", -30}, true, false, false, {NEW_ABOVE}, -30, ""},
        {"a refused filter play is the status",
         {"play \"Lumetra 6 Quarrow\"", -1},
         true,
         false,
         true,
         {DUPLICATE, REPLAY},
         -1,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        twoLayers();
        actions->log.clear();
        actions->messages.clear();
        // Replaces the whole list, so an error that a former row did not use up cannot strike in
        // this one.
        actions->errors = {c.error};
        // 'NLdu' is left out of the event here, and that must behave like false.
        sendRecorded(recordedEvent(c.above, c.isolated, std::nullopt, c.duplicate));
        EXPECT_EQ(actions->plays(), c.plays);
        EXPECT_EQ(actions->lastHistoryStatus, c.status);
        if (c.message.empty()) {
            EXPECT_TRUE(actions->messages.empty());
        } else {
            ASSERT_EQ(actions->messages.size(), 1u);
            // The first part is the title of the message, the second its text.
            EXPECT_EQ(actions->messages[0], std::make_pair(std::string("Lumetra 6 Stratofix"), c.message));
        }
        EXPECT_EQ(host->registry().count(kMarker), 0u) << "the marker must be erased";
        EXPECT_EQ(host->leakedHandleCount(), 0);
    }
}

// The second event must not be swallowed or merged with the first. It duplicates the layer the
// first one made and targeted, hence "Layer 0 copy copy".
TEST_F(Automation, TwoRecordedEventsGetTwoHistoryStatesAndTwoMarkers)
{
    useInvertFilter();
    ASSERT_EQ(actions->startup(copy), 0);
    twoLayers();
    sendRecorded(recordedEvent(true, false, std::nullopt, true));
    sendRecorded(recordedEvent(true, false, std::nullopt, true));
    EXPECT_EQ(actions->historyStates, 2);
    EXPECT_EQ(actions->entries("store " + kMarker).size(), 2u);
    EXPECT_EQ(actions->entries("erase " + kMarker).size(), 2u);
    EXPECT_EQ(names(actions->layers),
              (std::vector<std::string>{"Background", "Layer 0", "Layer 0 copy", "Layer 0 copy copy"}));
}

TEST_F(Automation, JapaneseInterfaceNamesTheHistoryStateInJapanese)
{
    useInvertFilter();
    const char* old = std::getenv("LANGUAGE");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string saved = old ? old : "";
    ::setenv("LANGUAGE", "ja_JP", 1);
    ASSERT_EQ(actions->startup(copy), 0);
    twoLayers();
    sendRecorded(recordedEvent(true, false, std::nullopt, true));
    actions->doIt(copy, HostPlayDisplayDialogs);
    // Put back before the results are judged, and removed if it was not set before. The
    // environment belongs to the whole process, so later tests would otherwise see the Japanese
    // setting.
    if (old)
        ::setenv("LANGUAGE", saved.c_str(), 1);
    else
        ::unsetenv("LANGUAGE");
    // The first history line is the one that opens the state and carries its name; the line that
    // ends it comes later.
    EXPECT_EQ(actions->entries("history ").front(), "history 新しいレイヤーにフィルタを適用");
    ASSERT_EQ(actions->messages.size(), 1u);
    // Comparing the beginning is enough to tell the English text from a Japanese one.
    EXPECT_EQ(actions->messages[0].second.rfind("This automation plug-in", 0), 0u) << "105 has no Japanese text";
}

// --- resources ---------------------------------------------------------------

namespace {

// Pieces of hex ("0a0b") and of text ("t:abc") joined into bytes.
std::vector<std::uint8_t> bytesOf(std::initializer_list<std::string> pieces)
{
    std::vector<std::uint8_t> out;
    for (const std::string& p : pieces) {
        // The prefix cannot be mistaken for hex, as 't' is not a hex digit. The characters after
        // it are copied without a length or a terminator, so the tables have to spell out both.
        if (p.rfind("t:", 0) == 0) {
            out.insert(out.end(), p.begin() + 2, p.end());
            continue;
        }
        // Takes two digits at a time, so "0a0b" gives the bytes 10 and 11. A single digit left at
        // the end would be dropped.
        for (std::size_t i = 0; i + 1 < p.size(); i += 2)
            out.push_back(std::uint8_t(std::stoi(p.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The data symbol is a pointer variable, so dlsym returns the address of that pointer and it is
// followed once more to reach the bytes. The result is a copy and stays valid after dlclose. If
// either symbol is missing it is empty, and the comparison fails.
std::vector<std::uint8_t> exported(void* library, const char* data, const char* size)
{
    auto* p = static_cast<const std::uint8_t* const*>(::dlsym(library, data));
    auto* n = static_cast<const std::size_t*>(::dlsym(library, size));
    if (!p || !n)
        return {};
    return std::vector<std::uint8_t>(*p, *p + *n);
}

// Collects standard output only; a caller that wants error text too adds 2>&1 to the command. The
// exit status is not looked at, and a command that could not be started gives an empty string.
std::string runAndCapture(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    std::size_t n;
    // The number of bytes read is passed on, so a short last block is added at its true length.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    ::pclose(p);
    return out;
}

} // namespace

// Compares whole resources, so lengths and padding count as much as the text. When a string
// changes, its length fields and zero bytes must follow: "AutoPluginMain" has 14 characters and
// takes two zero bytes to fill a length of 16.
TEST(AutomationResources, PropertyListAndTerminologyMatchByteForByte)
{
    // Resource header word 1, list version 0, nine properties; each is
    // vendor and key (little-endian codes), id 0, padded length, data.
    const std::vector<std::uint8_t> pipl = bytesOf({
        "0100",
        "00000000",
        "09000000",
        "t:MIB8",
        "t:dnik",
        "00000000",
        "04000000",
        "t:ZIL8",
        "t:MIB8",
        "t:eman",
        "00000000",
        "20000000",
        "1e",
        "t:Quarrow Lumetra 6 Stratofix...",
        "00",
        "t:MIB8",
        "t:gtac",
        "00000000",
        "08000000",
        "07",
        "t:Quarrow",
        "t:MIB8",
        "t:srev",
        "00000000",
        "04000000",
        "00000100",
        "t:MIB8",
        "t:4668",
        "00000000",
        "10000000",
        "t:AutoPluginMain",
        "0000",
        "t:MIB8",
        "t:oban",
        "00000000",
        "04000000",
        "01000000",
        "t:MIB8",
        "t:mtsh",
        "00000000",
        "24000000",
        "00000000",
        "t:4Kxs",
        "t:4GxS",
        "6842",
        "t:Lumetra 6 Stratofix",
        "000000",
        "t:MIB8",
        "t:tsrp",
        "00000000",
        "04000000",
        "01000000",
        "t:EBDA",
        "t:MpcA",
        "00000000",
        "04000000",
        "01000000",
    });
    // Header word, version 1.0, language and script 0, one suite with one
    // event and nothing else.
    const std::vector<std::uint8_t> aete = bytesOf({
        "0100",   "0100",         "0000",   "0000",   "0100",   "07",   "t:Quarrow",
        "00",     "t:4Kxs",       "0100",   "0100",   "0100",   "11",   "t:Automation Filter",
        "0a",     "t:No comment", "t:4Kxs", "t:4GxS", "t:llun", "00",   "0000",
        "t:RmI#", "00",           "00b0",   "0000",   "0000",   "0000", "0000",
    });
    // The module is opened directly and not through the simulator, because the resources are plain
    // exported data and can be read without calling the entry point.
    void* library = ::dlopen(LUMETRA_AUTOMATION_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_EQ(exported(library, "StratofixPiPL", "StratofixPiPLSize"), pipl);
    EXPECT_EQ(exported(library, "StratofixAETE", "StratofixAETESize"), aete);
    ::dlclose(library);
}

TEST(AutomationResources, ModuleExportsItsEntryAndResourcesAndLinksNoQt)
{
    const std::string exports = runAndCapture(std::string("nm -D --defined-only '") + LUMETRA_AUTOMATION_PLUGIN + "'");
    ASSERT_FALSE(exports.empty()) << "nm (binutils) is needed";
    std::vector<std::string> symbols;
    std::istringstream lines(exports);
    // The symbol name is the last column of a line, so the text after the last space is taken. The
    // address and type before it do not matter.
    for (std::string line; std::getline(lines, line);)
        symbols.push_back(line.substr(line.rfind(' ') + 1));
    // Sorted, so that the comparison does not depend on the order in which nm lists the symbols.
    std::sort(symbols.begin(), symbols.end());
    // The full list is compared: a helper that becomes visible by mistake fails the test just as a
    // missing entry does.
    EXPECT_EQ(symbols, (std::vector<std::string>{"AutoPluginMain", "StratofixAETE", "StratofixAETESize",
                                                 "StratofixPiPL", "StratofixPiPLSize", "StratofixSetMessageSink"}));

    // Error text is captured as well, so that a failure of ldd shows up in the message of the
    // checks below.
    const std::string libs = runAndCapture(std::string("ldd '") + LUMETRA_AUTOMATION_PLUGIN + "' 2>&1");
    // Complements the library list: symbols the module expects from elsewhere would give away a
    // use of Qt even if no Qt library were named as a dependency.
    const std::string undefined =
        runAndCapture(std::string("nm -D --undefined-only '") + LUMETRA_AUTOMATION_PLUGIN + "' 2>&1");
    ASSERT_FALSE(libs.empty());
    EXPECT_EQ(libs.find("Qt"), std::string::npos) << libs;
    EXPECT_EQ(undefined.find("Qt"), std::string::npos);
    EXPECT_EQ(undefined.find("QString"), std::string::npos);
    // It meets the filter plug-in only through the host.
    EXPECT_EQ(libs.find("LumetraFilter"), std::string::npos);
}
