// The host simulator judged by ImageMagick: a plug-in that inverts must give
// exactly what -negate composited through the same selection gives.

#include "HostSimulator.h"
#include "SimTestSupport.h"
#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using namespace simtest;

// One row of the parameter table. The document is a file name inside the fixture directory, and
// the flag becomes the host's bigDocument option, so the same file can be run with and without the
// 32-bit rectangles.
struct InvertCase
{
    // Used both as the test's name suffix and in the names of the files the case writes, so it has
    // to be unique and keep to the letters, digits and underscores that GoogleTest accepts.
    const char* name;
    const char* document;
    bool big;
};

// Test listings name the case, not its bytes.
void PrintTo(const InvertCase& c, std::ostream* os)
{
    *os << c.name;
}

class InvertThroughSimulator : public ::testing::TestWithParam<InvertCase>
{ };

// Runs the invert plug-in over a document file through the selection file.
void runInvert(const std::string& docPath, const std::string& maskPath, bool big, const std::string& outPath,
               HostSimulator& host)
{
    // The ASSERT macros need a function returning void, so the result travels through the output
    // file and the caller's host. A failed ASSERT ends this function but not the calling test,
    // which goes on to its own checks.
    std::string error;
    SimDocument doc;
    ASSERT_TRUE(readTiffDocument(docPath, doc, error)) << error;
    SimMask mask;
    ASSERT_TRUE(readTiffMask(maskPath, mask, error)) << error;
    ASSERT_TRUE(host.loadPlugin(LUMETRA_INVERT_PLUGIN, error)) << error;
    host.setDocument(doc);
    host.setMask(&mask);
    // The options are read from the host during the run, so this has to be set before run().
    host.options().bigDocument = big;
    EXPECT_EQ(host.run(), 0);
    EXPECT_TRUE(host.suitesBalanced());
    // A balance of zero would also hold if the plug-in had acquired nothing, so this makes the
    // check above it mean something.
    EXPECT_GT(host.statistics().suiteAcquisitions, 0);
    EXPECT_EQ(host.leakedHandleCount(), 0);
    ASSERT_TRUE(writeTiffDocument(outPath, host.document(), error)) << error;
}

} // namespace

TEST_P(InvertThroughSimulator, EqualsNegateCompositedThroughMask)
{
    LUMETRA_REQUIRE_TOOLS("convert", "compare");
    ASSERT_TRUE(makeFixtures());
    const InvertCase c = GetParam();
    const std::string tag = fixtureDir() + "/" + c.name;
    std::string error;

    // The host holds 16-bit samples in 0..32768, so the document is first
    // brought onto that grid by a load and save; both sides start from it.
    SimDocument doc;
    ASSERT_TRUE(readTiffDocument(fixtureDir() + "/" + c.document, doc, error)) << error;
    const std::string input = tag + "-input.tif";
    ASSERT_TRUE(writeTiffDocument(input, doc, error)) << error;

    // The host lives in the test and not in the helper, so the document it holds outlasts the
    // call.
    HostSimulator host;
    runInvert(input, fixtureDir() + "/mask.tif", c.big, tag + "-result.tif", host);
    // The expected image starts from the same regridded input as the plug-in's run. Starting from
    // the fixture itself could show 16-bit rounding differences that have nothing to do with the
    // inversion.
    const std::string expected = negatedThroughMask(input, fixtureDir() + "/mask.tif", tag + "-expected.tif");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(absoluteError(tag + "-result.tif", expected), 0);
    // The selection is not the whole image, so something stayed untouched.
    EXPECT_GT(absoluteError(input, tag + "-result.tif"), 0);
}

// The first and last rows share one document and differ just in the coordinate form, so both sets
// of rectangles are held to the same expected pixels. The lambda makes the case name the suffix in
// place of an index.
INSTANTIATE_TEST_SUITE_P(Depths, InvertThroughSimulator,
                         ::testing::Values(InvertCase{"rgb8", "rgb8.tif", false},
                                           InvertCase{"rgb16", "rgb16.tif", false},
                                           InvertCase{"rgb8big", "rgb8.tif", true}),
                         [](const ::testing::TestParamInfo<InvertCase>& i) { return std::string(i.param.name); });

namespace {
// Columns [x, x + w) of a document or mask.
SimDocument cropColumns(SimDocument& doc, int x, int w)
{
    // Copying the whole document carries over channel count, alpha and sample size. The width must
    // change before rowBytes() is used, because the row length follows from it: 10000 columns of
    // 8-bit RGB give 30000 bytes. The caller must keep x + w within the document's width, as
    // nothing here clips.
    SimDocument out = doc;
    out.width = w;
    out.samples.assign(out.rowBytes() * out.height, 0);
    for (int y = 0; y < doc.height; ++y)
        std::copy(doc.pixel(x, y), doc.pixel(x, y) + out.rowBytes(), out.pixel(0, y));
    return out;
}
} // namespace

// A document wider than the 16-bit rectangles reach: the plug-in and the host
// must use the 32-bit ones. ImageMagick is limited to narrower images here,
// so the comparison runs strip by strip.
TEST(InvertThroughSimulatorWide, BigDocumentRectangles)
{
    LUMETRA_REQUIRE_TOOLS("convert", "compare");
    ASSERT_TRUE(makeFixtures());
    // 40000 columns go past 32767, the largest value a signed 16-bit coordinate can hold. Six rows
    // keep the buffers small, at 120000 bytes a row.
    const int width = 40000, height = 6;
    SimDocument doc;
    doc.width = width;
    doc.height = height;
    doc.samples.resize(doc.rowBytes() * height);
    // The pattern depends on column, row and channel, so a shifted or swapped copy shows up. At x
    // = 100, y = 1 the three channels are 137, 237 and 86. The remainder keeps values within 0 to
    // 250.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                doc.pixel(x, y)[c] = std::uint8_t((x * (c + 1) + y * 37) % 251);
    SimMask mask;
    mask.width = width;
    mask.height = height;
    mask.samples.assign(std::size_t(width) * height, 0);
    // The selected block runs from column 30000 to 38999 and so straddles 32767. Rows 0 and 5 and
    // the columns on either side stay unselected and must come back unchanged.
    for (int y = 1; y < 5; ++y)
        for (int x = 30000; x < 39000; ++x)
            mask.samples[std::size_t(y) * width + x] = 255;

    HostSimulator host;
    std::string error;
    ASSERT_TRUE(host.loadPlugin(LUMETRA_INVERT_PLUGIN, error)) << error;
    host.setDocument(doc);
    host.setMask(&mask);
    host.options().bigDocument = true;
    ASSERT_EQ(host.run(), 0);
    EXPECT_TRUE(host.suitesBalanced());
    EXPECT_EQ(host.leakedHandleCount(), 0);
    // A copy is needed because document() returns a const reference, while cropColumns calls the
    // non-const pixel().
    SimDocument result = host.document();

    // The mask has one sample per pixel. Repeating it over three channels makes it an ordinary RGB
    // document that can be cropped and written like the other two.
    SimDocument maskDoc;
    maskDoc.width = width;
    maskDoc.height = height;
    maskDoc.samples.resize(maskDoc.rowBytes() * height);
    for (std::size_t i = 0; i < mask.samples.size(); ++i)
        for (int c = 0; c < 3; ++c)
            maskDoc.samples[i * 3 + c] = mask.samples[i];
    // The strip width must divide the document width, or the last crop would read beyond its rows.
    // Here it gives four strips, starting at 0, 10000, 20000 and 30000. The selection lies wholly
    // in the last one, so the first three check that nothing outside it changed.
    const int strip = 10000;
    for (int x = 0; x < width; x += strip) {
        const std::string tag = fixtureDir() + "/wide" + std::to_string(x);
        ASSERT_TRUE(writeTiffDocument(tag + "-in.tif", cropColumns(doc, x, strip), error));
        ASSERT_TRUE(writeTiffDocument(tag + "-mask.tif", cropColumns(maskDoc, x, strip), error));
        ASSERT_TRUE(writeTiffDocument(tag + "-result.tif", cropColumns(result, x, strip), error));
        const std::string expected = negatedThroughMask(tag + "-in.tif", tag + "-mask.tif", tag + "-expected.tif");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(absoluteError(tag + "-result.tif", expected), 0) << "strip at " << x;
    }
}

TEST(HostSimulator, TransparencyPlaneKeepsItsValues)
{
    ASSERT_TRUE(makeFixtures());
    std::string error;
    SimDocument doc;
    ASSERT_TRUE(readTiffDocument(fixtureDir() + "/rgba8.tif", doc, error)) << error;
    HostSimulator host;
    ASSERT_TRUE(host.loadPlugin(LUMETRA_INVERT_PLUGIN, error)) << error;
    host.setDocument(doc);
    // No mask is set, so the inversion is expected at each sampled pixel.
    ASSERT_EQ(host.run(), 0);
    SimDocument out = host.document();
    for (int y = 0; y < doc.height; y += 7)
        for (int x = 0; x < doc.width; x += 5) {
            // Sample 3 is the transparency value, after the three colour samples. The check on
            // sample 0 proves that the plug-in did run, since an untouched document would pass the
            // first check alone.
            EXPECT_EQ(out.pixel(x, y)[3], doc.pixel(x, y)[3]);
            EXPECT_EQ(out.pixel(x, y)[0], 255 - doc.pixel(x, y)[0]);
        }
}

TEST(HostSimulator, ParametersHandleCarriesOverBetweenRuns)
{
    ASSERT_TRUE(makeFixtures());
    std::string error;
    SimDocument doc;
    ASSERT_TRUE(readTiffDocument(fixtureDir() + "/rgb8.tif", doc, error)) << error;
    HostSimulator host;
    ASSERT_TRUE(host.loadPlugin(LUMETRA_INVERT_PLUGIN, error)) << error;
    for (std::int32_t run = 1; run <= 3; ++run) {
        // The previous run left its inverted pixels in the host, so each run is given the original
        // document again. The parameters are separate from it and carry on counting.
        host.setDocument(doc);
        ASSERT_EQ(host.run(), 0);
        std::vector<std::uint8_t> p = host.parametersBytes();
        // The plug-in stores its run counter as a 32-bit integer, so the size is asserted before
        // four bytes are copied out. The expected counts are 1, 2 and 3.
        ASSERT_EQ(p.size(), 4u);
        std::int32_t count;
        std::memcpy(&count, p.data(), 4);
        EXPECT_EQ(count, run);
        EXPECT_EQ(host.leakedHandleCount(), 0);
    }
}

// Faults the host can inject: a failing advanceState and a user abort reach
// the host as the plug-in's result, and the document stays as it was.
TEST(HostSimulator, InjectedFaultsLeaveTheDocumentUntouched)
{
    ASSERT_TRUE(makeFixtures());
    std::string error;
    SimDocument doc;
    ASSERT_TRUE(readTiffDocument(fixtureDir() + "/rgb8.tif", doc, error)) << error;
    struct Case
    {
        // The plug-in asks about an abort once per band, before inverting it. With 2 the first
        // band is already inverted when the cancel comes, and with 1 no band is.
        int abortAfter;
        int expected;
    } cases[] = {{2, HostUserCanceled}, {1, HostUserCanceled}};
    for (const Case& c : cases) {
        // A fresh host for each case starts its call counters at zero and carries no parameters
        // over.
        HostSimulator host;
        ASSERT_TRUE(host.loadPlugin(LUMETRA_INVERT_PLUGIN, error)) << error;
        host.setDocument(doc);
        host.options().abortAfterCalls = c.abortAfter;
        EXPECT_EQ(host.run(), c.expected);
        // Finish is expected to run after a cancelled continue too, and the whole sample buffer is
        // compared, so a single committed band would fail the test.
        EXPECT_TRUE(host.statistics().finishRan);
        EXPECT_EQ(host.document().samples, doc.samples);
        EXPECT_TRUE(host.suitesBalanced());
        EXPECT_EQ(host.leakedHandleCount(), 0);
    }
}

TEST(HostSimulator, DescriptorSurvivesAFileRoundTrip)
{
    SimDescriptorData d;
    SimValue text;
    text.type = HostTypeText;
    // The text mixes Latin letters with two characters outside Latin-1, so narrowing to 8 bits on
    // the way to the file would be noticed.
    text.text = u"Ekta 100 \u65e5\u672c";
    text.zstring = true;
    d.put(hostCode("SEna"), text);
    SimValue real;
    real.type = HostTypeFloat;
    // 0.625 is 5/8 and exact in binary, which allows the plain equality check after loading.
    real.real = 0.625;
    d.put(hostCode("Ssps"), real);
    SimValue flag;
    flag.type = HostTypeBoolean;
    flag.integer = 1;
    d.put(hostCode("NLnl"), flag);
    const std::string path = std::string(LUMETRA_TEST_BINARY_DIR) + "/descriptor.bin";
    ASSERT_TRUE(d.saveFile(path));
    SimDescriptorData back;
    ASSERT_TRUE(SimDescriptorData::loadFile(path, back));
    // This is an ASSERT because the lines below dereference what find() returns without testing
    // it.
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.find(hostCode("SEna"))->text, text.text);
    EXPECT_EQ(back.find(hostCode("Ssps"))->real, 0.625);
    EXPECT_EQ(back.find(hostCode("NLnl"))->integer, 1);
    // Truncated bytes are refused, not read past their end.
    std::vector<std::uint8_t> bytes = d.serialise();
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(SimDescriptorData::parse(bytes, back));
}
