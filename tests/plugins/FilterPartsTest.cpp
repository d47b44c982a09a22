// The plug-in's parts on their own: its resources, the parameter blob, the
// record accessors, the selection reader, progress and the wait layout.

#include "HostSimulator.h"
#include "plugins/filter/FilterGlobals.h"
#include "plugins/filter/FilterRecordAccess.h"
#include "plugins/filter/HostPixelReaders.h"
#include "plugins/filter/ParameterMap.h"
#include "plugins/filter/PluginResources.h"
#include "plugins/filter/PluginState.h"
#include "plugins/filter/ScriptParameters.h"
#include "plugins/filter/WaitDialogLayout.h"
#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> fromHex(const std::string& hex)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Written out by hand from the resource tables, independently of the code.
const char* const expectedPropertyList =
    "0100000000000c0000004d494238646e696b00000000040000004d4642384d494238656d616e00000000100000000c4c"
    "756d6574726120362e2e2e0000004d4942386774616300000000080000000751756172726f774d494238737265760000"
    "000004000000000004004d4942383436363800000000140000004c756d65747261456e747279506f696e740000004d49"
    "42386f62616e0000000004000000010000004d4942386d747368000000002000000000000000533369664663346cad3f"
    "4c756d6574726120362051756172726f77004d49423865646f6d0000000004000000500000004d4942386c626e650000"
    "00002c000000696e28205053484f505f496d6167654d6f64652c205247424d6f64652c2052474234384d6f6465202900"
    "00004d494238796c6c660000000004000000800000004d4942383233736d0000000008000000c0c62d00c0c62d004d49"
    "423869636966000000001c00000001010a0001010a0001010a0001010a0001010a0001010a0001010a00";
const char* const expectedTerminology =
    "010001000000000001000751756172726f771151756172726f77204c756d65747261203653336966010001000100104c"
    "756d6574726120362046696c74657200533369664663346c6c6c756e000000526d49230000b006001043726561746520"
    "4e6577204c617965726c6e4c4e6c6f6f62000000114f766572616c6c20496e74656e736974796e746e49676e6f6c0000"
    "000753657474696e67616e4553545845540000000843617465676f72796163455354584554000000084d6f6469666965"
    "646f6d45536c6f6f620000000c557365722053657474696e67737545536c6f6f62000000000000000000";

// Returns only what the command prints to stdout, so callers that also want errors add 2>&1. The
// exit status is dropped, and a shell that could not be started looks the same as a silent
// command: both give "". Callers therefore assert that the text is not empty before searching it.
std::string runAndCapture(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    ::pclose(p);
    return out;
}

} // namespace

TEST(FilterResources, PropertyListAndTerminologyMatchByteForByte)
{
    EXPECT_EQ(PluginResources::propertyList(), fromHex(expectedPropertyList));
    EXPECT_EQ(PluginResources::terminology(), fromHex(expectedTerminology));
}

TEST(FilterResources, SharedLibraryExportsTheResourcesAndTheEntryOnly)
{
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails this line
    // and not a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
    // afterwards.
    void* library = ::dlopen(LUMETRA_FILTER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // dlsym returns the address of the exported variable. For the two tables that variable is
    // itself a pointer, so the bytes are one dereference further on; the sizes are read directly.
    auto* pipl = static_cast<const std::uint8_t* const*>(::dlsym(library, "LumetraPiPL"));
    auto* piplSize = static_cast<const std::size_t*>(::dlsym(library, "LumetraPiPLSize"));
    auto* aete = static_cast<const std::uint8_t* const*>(::dlsym(library, "LumetraAETE"));
    auto* aeteSize = static_cast<const std::size_t*>(::dlsym(library, "LumetraAETESize"));
    // All four are dereferenced below, so a missing symbol has to end the test here.
    ASSERT_TRUE(pipl && piplSize && aete && aeteSize);
    EXPECT_EQ(std::vector<std::uint8_t>(*pipl, *pipl + *piplSize), fromHex(expectedPropertyList));
    EXPECT_EQ(std::vector<std::uint8_t>(*aete, *aete + *aeteSize), fromHex(expectedTerminology));
    EXPECT_NE(::dlsym(library, "LumetraEntryPoint"), nullptr);

    LUMETRA_REQUIRE_TOOLS("nm");
    const std::string exports = runAndCapture(std::string("nm -D --defined-only '") + LUMETRA_FILTER_PLUGIN + "'");
    ASSERT_FALSE(exports.empty());
    int count = 0;
    // nm prints one symbol per line, so newlines are counted. The ++pos steps past the newline
    // just found; without it find would return the same position forever.
    for (std::size_t pos = 0; (pos = exports.find('\n', pos)) != std::string::npos; ++pos)
        ++count;
    // Two tables, their two sizes and the entry point make five. Any further symbol that becomes
    // visible in the dynamic table breaks this, and the list is printed to show which.
    EXPECT_EQ(count, 5) << exports;
}

TEST(FilterResources, SharedLibraryPullsNoQt)
{
    LUMETRA_REQUIRE_TOOLS("ldd", "nm");
    const std::string libs = runAndCapture(std::string("ldd '") + LUMETRA_FILTER_PLUGIN + "' 2>&1");
    const std::string symbols =
        runAndCapture(std::string("nm -D --undefined-only '") + LUMETRA_FILTER_PLUGIN + "' 2>&1");
    // With empty output the "not found" checks below would pass without having looked at anything.
    ASSERT_FALSE(libs.empty());
    ASSERT_FALSE(symbols.empty());
    EXPECT_EQ(libs.find("Qt"), std::string::npos) << libs;
    EXPECT_EQ(symbols.find("Qt"), std::string::npos);
    // Searched for separately because a mangled name such as _ZN7QStringD1Ev does not contain
    // "Qt".
    EXPECT_EQ(symbols.find("QString"), std::string::npos);
}

TEST(FilterParameterBlob, RecordsAsWritten)
{
    ParameterMap text{{hostCode("SEna"), ParameterValue::fromText("ab")}};
    const std::vector<std::uint8_t> blob = writeParameterBlob(text);
    // One record is the key with its four characters reversed, a little-endian 32-bit length, a
    // type byte (0 for text) and the payload. The length 3 counts "ab" and its terminator, so the
    // record takes 9 + 3 = 12 bytes.
    const std::vector<std::uint8_t> expected{'a', 'n', 'E', 'S', 3, 0, 0, 0, 0, 'a', 'b', 0};
    EXPECT_EQ(blob, expected);

    // One value of each kind in a single blob, including a negative int and text beyond ASCII.
    // 0.25 is exact in binary, so the maps can be compared for plain equality.
    ParameterMap mixed{{hostCode("SEmo"), ParameterValue::fromBool(true)},
                       {hostCode("Intn"), ParameterValue::fromInt(-1)},
                       {hostCode("Ssps"), ParameterValue::fromDouble(0.25)},
                       {hostCode("SEna"), ParameterValue::fromText("Ekta \xe6\x97\xa5\xe6\x9c\xac")}};
    EXPECT_EQ(readParameterBlob(writeParameterBlob(mixed)), mixed);
    // The blob has no header or end mark of its own: no entries means no bytes, and zero bytes
    // read back as no entries.
    EXPECT_TRUE(writeParameterBlob(ParameterMap()).empty());
    EXPECT_TRUE(readParameterBlob({}).empty());

    // A long reads back as an int: the blob has one integer type.
    ParameterMap longs{{hostCode("NLri"), ParameterValue::fromLong(42)}};
    EXPECT_EQ(readParameterBlob(writeParameterBlob(longs)).at(hostCode("NLri")), ParameterValue::fromInt(42));

    // Growing past the first 4096 bytes keeps exactly what was written.
    ParameterMap big{{hostCode("SEna"), ParameterValue::fromText(std::string(5000, 'x'))},
                     {hostCode("SEca"), ParameterValue::fromText(std::string(3000, 'y'))}};
    const std::vector<std::uint8_t> bigBlob = writeParameterBlob(big);
    // Each record is a 9-byte header, the text and its terminator: 5010 + 3010 = 8020 bytes. The
    // first record alone already crosses the 4096 mark.
    EXPECT_EQ(bigBlob.size(), 9u + 5001u + 9u + 3001u);
    EXPECT_EQ(readParameterBlob(bigBlob), big);
}

TEST(FilterParameterBlob, ReaderStaysInsideTheBuffer)
{
    ParameterMap twice;
    std::vector<std::uint8_t> a = writeParameterBlob({{hostCode("Intn"), ParameterValue::fromInt(1)}});
    std::vector<std::uint8_t> b = writeParameterBlob({{hostCode("Intn"), ParameterValue::fromInt(2)}});
    // Blobs are plain runs of records, so joining two gives a valid blob, here with the same key
    // twice.
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(readParameterBlob(a).at(hostCode("Intn")).integer, 2); // the later record wins

    // Damaged records are dropped without an error. The lengths 100 and 0xFFFFFFFF (-1 when
    // signed) do not fit the buffer, an int needs its 4 bytes, and type 9 is not known. Text that
    // lacks its terminator is still accepted, because the length already bounds it.
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t entries;
    } cases[] = {
        {"header cut", {'a', 'n', 'E', 'S', 3, 0}, 0},
        {"length past the end", {'a', 'n', 'E', 'S', 100, 0, 0, 0, 0, 'a', 'b'}, 0},
        {"negative length", {'a', 'n', 'E', 'S', 0xFF, 0xFF, 0xFF, 0xFF, 0}, 0},
        {"int shorter than 4", {'n', 't', 'n', 'I', 2, 0, 0, 0, 2, 1, 0}, 0},
        {"unknown type", {'n', 't', 'n', 'I', 4, 0, 0, 0, 9, 1, 0, 0, 0}, 0},
        {"text without terminator", {'a', 'n', 'E', 'S', 2, 0, 0, 0, 0, 'a', 'b'}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readParameterBlob(c.bytes).size(), c.entries) << c.name;
}

TEST(FilterText, Utf8AndUtf16RoundTrip)
{
    // The samples cover UTF-8 sequences of one to four bytes. The last is U+1F39E, which needs the
    // surrogate pair D83C DF9E in UTF-16.
    const std::string texts[] = {"", "Ekta", "Caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x8e\x9e"};
    for (const std::string& t : texts)
        EXPECT_EQ(wideToUtf8(utf8ToWide(t)), t);
    EXPECT_EQ(utf8ToWide("\xc3"), std::u16string(1, char16_t(0xFFFD))); // cut sequence: replaced, not read past
}

namespace {

// A record with the fields the accessors read; nothing is called through it.
struct RecordFixture
{
    FilterRecord record{};
    HostBigDocumentData big{};
    RecordFixture()
    {
        // Host points give the vertical value first: this image is 100 high and 200 wide.
        record.imageSize = HostPoint16{100, 200};
        record.wholeSize = record.imageSize;
        // Host rectangles run top, left, bottom, right, while IntRect takes left, top, right,
        // bottom. This one therefore reads back as IntRect(20, 10, 180, 90).
        record.filterRect = HostRect16{10, 20, 90, 180};
        record.planes = 3;
        record.depth = 8;
        // The accessors take no record argument and read this global, so only one fixture may be
        // alive at a time.
        filterRecord = &record;
    }
    // Clears the global so that it does not point at a destroyed record after the test.
    ~RecordFixture() { filterRecord = nullptr; }
};

} // namespace

TEST(FilterRecordAccess, CoordinatesPlanesDepthAndColours)
{
    RecordFixture f;
    EXPECT_EQ(filterRect(), IntRect(20, 10, 180, 90));
    EXPECT_EQ(imageRect(), IntRect(0, 0, 200, 100));

    f.big.PluginUsing32BitCoordinates = 1;
    // 40000 does not fit a signed 16-bit field (at most 32767), so a correct answer below can only
    // come from the 32-bit fields.
    f.big.imageSize32 = HostPoint32{8, 40000};
    f.big.filterRect32 = HostRect32{0, 35000, 8, 40000};
    f.record.bigDocumentData = &f.big;
    EXPECT_EQ(imageSize().width, 40000);
    EXPECT_EQ(filterRect(), IntRect(35000, 0, 40000, 8));
    setInRect(IntRect(35000, 2, 39000, 6));
    EXPECT_EQ(f.big.inRect32.left, 35000);
    EXPECT_EQ(inRect(), IntRect(35000, 2, 39000, 6));
    resetRequests();
    EXPECT_TRUE(inRect().isEmpty());
    // The mask corner always comes from the 16-bit filter rectangle.
    EXPECT_EQ(f.big.maskRect32.left, 20);
    EXPECT_EQ(f.big.maskRect32.top, 10);
    f.record.bigDocumentData = nullptr;

    EXPECT_EQ(inputPlaneCount(), 3); // counts left at 0: planes
    f.record.inLayerPlanes = 3;
    f.record.inTransparencyMask = 1;
    // Once inLayerPlanes is set it replaces planes, and the transparency mask adds one: 3 + 1.
    EXPECT_EQ(inputPlaneCount(), 4);

    // A depth of 0, as in a record where it was not filled in, counts as 8 bits.
    const std::pair<int, int> depths[] = {{0, 1}, {8, 1}, {16, 2}, {32, 4}};
    for (auto d : depths) {
        f.record.depth = d.first;
        EXPECT_EQ(bytesPerSample(), d.second) << d.first;
    }
    // Host colours are 16 bits per component: 65535 becomes 255 and the midpoint 32768 becomes
    // 128.
    f.record.foreground = HostColor{65535, 32768, 0};
    std::uint8_t rgb[3];
    foregroundColor8(rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 128);
    EXPECT_EQ(rgb[2], 0);
}

namespace {

// One host mask of width × 1, read through the accessors.
struct MaskFixture : RecordFixture
{
    // Owns the samples that record.maskData points to, so they live as long as the record. It has
    // to be filled before data() is taken and must not be resized afterwards.
    std::vector<std::uint8_t> hostMask;
    // Reports success and does nothing else, since the constructor has already put the whole mask
    // in place.
    static std::int16_t advance() { return 0; }
    // wholeImage decides whether the filter rectangle covers the image. If false, the image is
    // made 10 pixels wider than the mask, which the reader treats differently.
    MaskFixture(const std::vector<std::uint8_t>& samples, int depth, bool wholeImage)
    {
        hostMask = samples;
        const int w = int(samples.size());
        record.imageSize = HostPoint16{1, std::int16_t(wholeImage ? w : w + 10)};
        record.filterRect = HostRect16{0, 0, 1, std::int16_t(w)};
        record.haveMask = true;
        record.maskData = hostMask.data();
        record.maskRowBytes = w;
        record.depth = depth;
        record.advanceState = &MaskFixture::advance;
    }
};

} // namespace

TEST(FilterSelection, HostMaskConvertedToTheDocumentDepth)
{
    // Host masks have 8 bits whatever the document's depth. They are scaled to 0..32768 for 16-bit
    // documents and to 0..1 for 32-bit ones: 255 lands exactly on 32768, and 51 becomes 51 / 255 =
    // 0.2.
    struct Case
    {
        int depth;
        std::uint8_t host;
        double expected;
    } cases[] = {{8, 200, 200},    {16, 1, 129},     {16, 127, 16320}, {16, 128, 16448},
                 {16, 254, 32640}, {16, 255, 32768}, {32, 51, 0.2},    {32, 255, 1.0}};
    for (const Case& c : cases) {
        // The second sample is always fully selected, so whether the mask counts as full depends
        // on c.host alone.
        MaskFixture f({c.host, 255}, c.depth, false);
        std::unique_ptr<VxImageBuffer> mask;
        bool full = true, fromTransparency = true;
        ASSERT_EQ(readSelectionMask(mask, full, fromTransparency), 0);
        ASSERT_NE(mask, nullptr);
        EXPECT_FALSE(fromTransparency);
        double v = c.depth == 8    ? *mask->samplesAt<std::uint8_t>(0, 0)
                   : c.depth == 16 ? *mask->samplesAt<std::uint16_t>(0, 0)
                                   : *mask->samplesAt<float>(0, 0);
        // The tolerance is for the float case: 0.2 stored as a float is not quite the double 0.2.
        EXPECT_NEAR(v, c.expected, 1e-6) << c.depth << " " << int(c.host);
        EXPECT_EQ(full, c.host == 255);
    }
}

TEST(FilterSelection, WholeImageMaskShrinksToItsSelectedPixels)
{
    {
        MaskFixture f({0, 0, 9, 255, 0, 0}, 8, true);
        std::unique_ptr<VxImageBuffer> mask;
        bool full = true, t = false;
        ASSERT_EQ(readSelectionMask(mask, full, t), 0);
        // Only x = 2 and x = 3 are non-zero, and the right edge is exclusive, hence 2 to 4. The 9
        // is a partial selection, so the mask is not full.
        EXPECT_EQ(mask->rect, IntRect(2, 0, 4, 1));
        EXPECT_FALSE(full);
    }
    {
        MaskFixture f({0, 0, 0}, 8, true);
        std::unique_ptr<VxImageBuffer> mask;
        bool full = false, t = false;
        ASSERT_EQ(readSelectionMask(mask, full, t), 0);
        // With nothing selected the call still succeeds and returns a buffer, with an empty
        // rectangle and full set to true.
        EXPECT_EQ(mask->rect, IntRect(0, 0, 0, 0));
        EXPECT_TRUE(full);
    }
    {
        // Smaller filter rectangle: zeros included.
        MaskFixture f({0, 0, 255}, 8, false);
        std::unique_ptr<VxImageBuffer> mask;
        bool full = true, t = false;
        ASSERT_EQ(readSelectionMask(mask, full, t), 0);
        // Two of the three samples are 0, yet the rectangle stays whole: trimming happens only
        // when the filter rectangle covers the image.
        EXPECT_EQ(mask->rect, IntRect(0, 0, 3, 1));
    }
}

TEST(FilterSelection, NoHostMaskAndFailedReads)
{
    {
        RecordFixture f;
        std::unique_ptr<VxImageBuffer> mask;
        bool full = false, t = true;
        ASSERT_EQ(readSelectionMask(mask, full, t), 0);
        ASSERT_NE(mask, nullptr); // a rectangular selection
        EXPECT_EQ(mask->rect, IntRect(20, 10, 180, 90));
        // The rectangle ends at 180 and 90 exclusive, so this is its last pixel.
        EXPECT_EQ(*mask->samplesAt<std::uint8_t>(179, 89), 255);
        EXPECT_TRUE(full);
        // The rectangle now covers the whole 200 × 100 image. The next call must also release the
        // buffer that mask still holds from the first one.
        f.record.filterRect = HostRect16{0, 0, 100, 200};
        ASSERT_EQ(readSelectionMask(mask, full, t), 0);
        EXPECT_EQ(mask, nullptr); // nothing to mask
    }
    // A host cancel (-128) becomes 1 and -12100 is folded into -108, which itself passes
    // unchanged. The positive code 2 becomes -1, so it cannot be mistaken for a cancel.
    struct Case
    {
        std::int16_t host;
        int result;
    } cases[] = {{-128, 1}, {-12100, -108}, {2, -1}, {-108, -108}};
    for (const Case& c : cases) {
        // Static because the callback is a plain function pointer: only a lambda without captures
        // converts to one, and it can still read a static. The value is assigned separately since
        // a static initializer would run only for the first case.
        static std::int16_t code;
        code = c.host;
        MaskFixture f({255}, 8, false);
        f.record.advanceState = []() -> std::int16_t { return code; };
        std::unique_ptr<VxImageBuffer> mask;
        bool full = false, t = false;
        EXPECT_EQ(readSelectionMask(mask, full, t), c.result) << c.host;
        EXPECT_EQ(mask, nullptr);
    }
}

TEST(FilterSelection, HostPixelFormat)
{
    RecordFixture f;
    f.record.imageMode = ImageModeRGB;
    f.record.inLayerPlanes = 3;
    f.record.outTransparencyMask = 1;
    PixelFormat p = hostPixelFormat();
    EXPECT_EQ(p.colorModel, PixelFormat::ModelRGB);
    EXPECT_EQ(p.channels, 3);
    EXPECT_TRUE(p.hasAlpha);
    EXPECT_EQ(p.samplesPerPixel, 4);
    EXPECT_EQ(p.workingSpace, PixelFormat::SpaceUnset);
    f.record.imageMode = ImageModeMultichannel;
    // With the layer count at 0 the channel count falls back to planes, as inputPlaneCount() does.
    f.record.inLayerPlanes = 0;
    f.record.planes = 5;
    EXPECT_EQ(hostPixelFormat().channels, 5);
    f.record.imageMode = ImageModeLab48;
    EXPECT_EQ(hostPixelFormat().colorModel, PixelFormat::ModelLab);
}

namespace {
// The callback is a plain function without a context argument, so it reports through these. -1
// means that it was not called.
std::int32_t lastDone = -1, lastTotal = -1;
void recordProgress(std::int32_t done, std::int32_t total)
{
    lastDone = done;
    lastTotal = total;
}
bool noAbort()
{
    return false;
}
} // namespace

TEST(FilterGlobals, ProgressIsMappedIntoTheScriptedRange)
{
    RecordFixture f;
    f.record.progressProc = recordProgress;
    f.record.abortProc = noAbort;
    FilterGlobals g;
    struct Case
    {
        double start, end;
        int value, maximum;
        // Progress goes to the host on a scale of 10000, placed inside the range: (0.5 + 0.5 * 500
        // / 1000) * 10000 = 7500. A maximum of 0 must not reach the host at all, so lastDone keeps
        // its -1.
        int expected;
    } cases[] = {
        {0.0, 1.0, 500, 1000, 5000}, {0.5, 1.0, 500, 1000, 7500}, {0.0, 1.0, 1000, 1000, 10000}, {0.0, 1.0, 10, 0, -1}};
    for (const Case& c : cases) {
        progressRangeStart = c.start;
        progressRangeEnd = c.end;
        lastDone = -1;
        msgProgress p;
        p.value = c.value;
        p.maximum = c.maximum;
        msgBase m = p.write();
        g.onProgress(&m);
        EXPECT_EQ(lastDone, c.expected) << c.start << " " << c.value << "/" << c.maximum;
    }
    // The range is global state; later tests in this process expect the full 0 to 1.
    progressRangeStart = 0.0;
    progressRangeEnd = 1.0;
    // An abort poll the host answers with no: nothing is sent (no link here,
    // so a send would throw).
    msgProgress poll;
    poll.value = -1;
    msgBase m = poll.write();
    EXPECT_NO_THROW(g.onProgress(&m));
}

TEST(FilterGlobals, FinishedRenderingResultsAreMapped)
{
    FilterGlobals g;
    // The codes map as they do for a failed mask read, while 0, 1 and -1 pass through unchanged.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {-1, -1}, {-108, -108}, {-128, 1}, {-12100, -108}, {2, -1}};
    for (auto c : cases) {
        msgFinishedRendering f;
        f.result = c.first;
        msgBase m = f.write();
        // Set before each message so that the check below shows the handler itself ended the loop.
        g.loopRunning = true;
        g.onFinishedRendering(&m);
        EXPECT_EQ(sessionResult, c.second) << c.first;
        EXPECT_FALSE(g.loopRunning);
    }
}

TEST(FilterWaitDialog, LayoutAndTexts)
{
    // 120 characters, w = 7: two full 50-character lines plus one.
    WaitDialogLayout l = WaitDialogLayout::compute(120, 7, 13, IntRect(100, 50, 900, 650));
    // The text starts 4 characters (28) in and one line (13) down. It is 50 * 7 = 350 wide and 3 *
    // 13 = 39 high.
    EXPECT_EQ(l.control, IntRect(28, 13, 28 + 350, 13 + 39));
    EXPECT_EQ(l.dialog.width(), 58 * 7);
    EXPECT_EQ(l.dialog.height(), 39 + 26);
    // The 406 × 65 dialog is centred on the 800 × 600 parent, offset by the parent's own corner:
    // left 297 and, after integer division, top 317.
    EXPECT_EQ(l.dialog.left, 100 + (800 - 406) / 2);
    EXPECT_EQ(l.dialog.top, 50 + (600 - 65) / 2);
    EXPECT_EQ(WaitDialogLayout::message("en").find("The Quarrow plug-in is running in a different window.\nTo return"),
              0u);
    // An unknown language code falls back to the English text.
    EXPECT_EQ(WaitDialogLayout::message("xx"), WaitDialogLayout::message("en"));
    EXPECT_EQ(WaitDialogLayout::message("ja").rfind("Quarrow ", 0), 0u);
    EXPECT_EQ(WaitDialogLayout::caption(), "Lumetra 6");
}

// The wait window speaks the language of the first locale variable set.
TEST(FilterWaitDialog, InterfaceLanguageFollowsTheFirstLocaleVariableSet)
{
    // Listed in order of precedence; the values of each case below follow the same order.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // The flag keeps "unset" apart from "set but empty". The text is copied because a later setenv
    // may invalidate what getenv returned.
    std::vector<std::pair<bool, std::string>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved.emplace_back(v != nullptr, v ? v : "");
    }
    // nullptr leaves a variable unset and "" sets it empty, which counts as not set: in the second
    // case LC_ALL decides, not LANGUAGE or LANG. A language other than Japanese, such as de_DE,
    // gives "en".
    const struct
    {
        const char* values[4];
        const char* language;
    } cases[] = {
        {{"ja_JP", nullptr, nullptr, nullptr}, "ja"}, {{"", "ja_JP.UTF-8", nullptr, "en_US"}, "ja"},
        {{nullptr, nullptr, "en_GB", "ja_JP"}, "en"}, {{nullptr, nullptr, nullptr, "ja"}, "ja"},
        {{"de_DE", nullptr, nullptr, nullptr}, "en"}, {{nullptr, nullptr, nullptr, nullptr}, "en"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) {
            if (c.values[i])
                ::setenv(names[i], c.values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        EXPECT_EQ(WaitDialogLayout::interfaceLanguage(), c.language)
            << (c.values[0] ? c.values[0] : "-") << " " << (c.values[1] ? c.values[1] : "-") << " "
            << (c.values[2] ? c.values[2] : "-") << " " << (c.values[3] ? c.values[3] : "-");
    }
    // The environment belongs to the whole process, so without this later tests would run with the
    // last case's settings. A failed EXPECT above does not skip it.
    for (int i = 0; i < 4; ++i) {
        if (saved[std::size_t(i)].first)
            ::setenv(names[i], saved[std::size_t(i)].second.c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}
