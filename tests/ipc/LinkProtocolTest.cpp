/*
 * Checks the link's records against a Python script that decodes and encodes the same layouts on
 * its own, then against spoilt, oversized and random input. Records travel to and from the script
 * through a scratch file, with a four-byte length before each of them. What the script decodes
 * comes back as one line of text per record, and what it encodes is parsed from full 768-byte
 * slots. Results are matched by position, so the lists here and the script's order must agree. The
 * later tests work without Python: they patch fields at fixed offsets or fill slots from a seeded
 * generator.
 */
#include "ipc/core/LinkProtocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

const std::string script = std::string(LUMETRA_SOURCE_DIR) + "/tests/ipc/link_records.py";

// Only the exit status of a do-nothing command counts, so a path that is set but does not run is
// also reported as missing.
bool havePython()
{
    return std::string(LUMETRA_PYTHON).size() > 0 &&
           std::system((std::string(LUMETRA_PYTHON) + " -c pass >/dev/null 2>&1").c_str()) == 0;
}

std::string scratch(const char* tag)
{
    // The process id keeps test processes that run at the same time from overwriting each other's
    // files.
    return std::string(LUMETRA_TEST_BINARY_DIR) + "/" + tag + "-" + std::to_string(::getpid());
}

// Writes the records to one file, lets the script print them and returns its output line by line.
// A failing script is recorded as a test failure here, but the caller still gets whatever lines
// there were and must check their number.
std::vector<std::string> runDecoder(const std::vector<msgBase>& records)
{
    const std::string in = scratch("records.bin"), out = scratch("records.txt");
    {
        // The stream lives only in this block, so its destructor has flushed and closed the file
        // before the script opens it.
        std::ofstream f(in, std::ios::binary);
        for (const msgBase& m : records) {
            // Records differ in size, so the script needs the length to find where the next one
            // starts.
            std::uint32_t n = static_cast<std::uint32_t>(m.length());
            f.write(reinterpret_cast<const char*>(&n), 4);
            f.write(reinterpret_cast<const char*>(m.data()), m.length());
        }
    }
    std::string cmd = std::string(LUMETRA_PYTHON) + " " + script + " decode " + in + " > " + out;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> lines;
    std::ifstream f(out);
    for (std::string line; std::getline(f, line);)
        lines.push_back(line);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return lines;
}

// The opposite of runDecoder: the script writes a file of length-prefixed records and this cuts it
// into messages.
std::vector<msgBase> runEncoder()
{
    const std::string path = scratch("encoded.bin");
    std::string cmd = std::string(LUMETRA_PYTHON) + " " + script + " encode " + path;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::vector<msgBase> records;
    std::size_t off = 0;
    // Stops when fewer than four bytes are left for a length. A 36-byte record moves `off` on by
    // 40, to the length of the next one.
    while (off + 4 <= bytes.size()) {
        std::uint32_t n;
        std::memcpy(&n, bytes.data() + off, 4);
        // The receiver always takes a whole slot: pad as the queue would.
        unsigned char slot[768] = {};
        std::memcpy(slot, bytes.data() + off + 4, n);
        records.emplace_back(slot, 768);
        off += 4 + n;
    }
    return records;
}

// One record type serves several selectors, so the selector is part of the value and has to be set
// before write().
msgIntValue intValue(std::int32_t selector, std::int32_t value)
{
    msgIntValue m;
    m.selector = selector;
    m.value = value;
    return m;
}

// Overwrites a field in a finished record, past whatever the writers check, to make input that a
// well-behaved peer would not send. memcpy makes offsets of any alignment usable.
void set32(msgBase& m, int offset, std::int32_t v)
{
    std::memcpy(m.data() + offset, &v, 4);
}

} // namespace

// Pairs each record with the exact line the script must print for it. Fields that are not set
// below appear in that line too, so the defaults are checked along with the layout.
TEST(LinkProtocol, EveryRecordMatchesAnIndependentDecoder)
{
    ASSERT_TRUE(havePython()) << "python3 is missing (scripts/install-deps.sh installs it)";
    std::vector<std::pair<msgBase, std::string>> cases;
    // A line starts with selector/length: a ping is selector 0 and four bytes long, which is the
    // selector alone.
    cases.emplace_back(msgBase(LinkSelector::Ping, 4), "0/4");
    cases.emplace_back(msgBase(LinkSelector::GetParametersSize, 4), "14/4");
    {
        msgHostInfo m;
        m.newLayerPossible = true;
        m.fullySelected = true;
        m.inSmartLayer = true;
        m.playedInAction = true;
        m.background = {{12, 34, 56, 255}};
        m.foreground = {{1, 2, 3, 255}};
        // Four flags are set above but eight ones are expected: the others are what the writer
        // sends for a host record left at its defaults.
        cases.emplace_back(m.write(), "2/36 flags=01101001010111 bg=12,34,56,255 fg=1,2,3,255");
    }
    {
        msgSessionInfo m;
        m.bytesPerSample = 2;
        m.hasSelectionMask = true;
        // The script prints UTF-16 units in hex, so this name must come out as 0041:00e9.
        m.documentName = u"A\u00e9";
        m.imageRect = IntRect(0, 0, 1200, 700);
        m.wholeRect = IntRect(0, 0, 1500, 900);
        m.selectionBounds = IntRect(100, 50, 600, 400);
        m.alpha = true;
        m.profileBlockName = "12345";
        cases.emplace_back(m.write(), "3/608 id=1 bps=2 mask=1 case=0 doc=0041:00e9 image=0,0,1200,700 "
                                      "whole=0,0,1500,900 sel=100,50,600,400 model=0 channels=3 alpha=1 icc=12345");
    }
    {
        msgParameterBlock m;
        m.selector = LinkSelector::GetParameters;
        m.blockName = "GetParams123450";
        cases.emplace_back(m.write(), "12/36 block=GetParams123450");
    }
    cases.emplace_back(intValue(LinkSelector::SetParametersResponse, 0).write(), "11/8 value=0");
    // A negative value shows that the field is read as signed on both sides.
    cases.emplace_back(intValue(LinkSelector::WriteOutputPixelsResult, -128).write(), "21/8 value=-128");
    cases.emplace_back(intValue(LinkSelector::KeepAlive, 600).write(), "27/8 value=600");
    {
        msgReadScaledInputPixels m;
        m.band = IntRect(0, 500, 1200, 700);
        m.firstBand = true;
        // 1200 pixels of three samples with two bytes each make exactly 7200 bytes.
        m.rowBytes = 7200;
        m.bytesPerSample = 2;
        m.blockName = "Inab12cd0";
        cases.emplace_back(m.write(), "16/76 band=0,500,1200,700 rate=1 b24=0 first=1 rowbytes=7200 bps=2 spp=3 "
                                      "model=0 channels=3 alpha=0 block=Inab12cd0");
    }
    {
        msgReadScaledMaskPixels m;
        m.band = IntRect(500, 0, 1000, 500);
        m.firstBand = true;
        m.rowBytes = 500;
        m.blockName = "MaskBufferab12cd0";
        cases.emplace_back(
            m.write(), "18/76 band=500,0,1000,500 nomask=0 first=1 rowbytes=500 bps=1 spp=1 block=MaskBufferab12cd0");
    }
    {
        msgReadScaledMaskPixelsResponse m;
        m.hasMask = true;
        cases.emplace_back(m.write(), "19/12 result=0 hasmask=1");
    }
    {
        msgWriteOutputPixels m;
        m.band = IntRect(0, 0, 1200, 500);
        // Four bytes per sample double the row of the two-byte case: 1200 * 3 * 4 = 14400.
        m.rowBytes = 14400;
        m.bytesPerSample = 4;
        m.blockName = "OutDataab12cd1";
        m.recreated = true;
        cases.emplace_back(m.write(), "20/76 band=0,0,1200,500 rowbytes=14400 bps=4 spp=3 model=0 channels=3 alpha=0 "
                                      "block=OutDataab12cd1 recreated=1");
    }
    {
        msgSetApplyDirectly m;
        m.applyDirectly = true;
        cases.emplace_back(m.write(), "22/8 apply=1");
    }
    {
        msgFinishedRendering m;
        m.result = -1;
        cases.emplace_back(m.write(), "24/12 id=1 result=-1");
    }
    {
        msgGetNewLayerParametersResponse m;
        m.filterName = "Lumetra Film";
        m.uniqueName = "com.lumetra.film";
        m.notMode2 = true;
        m.mode4 = true;
        m.settingName = u"S\u00f3";
        // The middle flag, mode3, is left unset, so 101 would show a swap with either neighbour.
        cases.emplace_back(m.write(), "29/204 filter=Lumetra Film unique=com.lumetra.film flags=101 setting=0053:00f3");
    }
    {
        msgProgress m;
        m.value = 999;
        cases.emplace_back(m.write(), "36/16 value=999 max=1000");
    }
    {
        msgRenderFailure m;
        // The two UTF-8 bytes are one character, which the script prints escaped as \xe9. The
        // record takes the whole 768-byte slot however short the reason is.
        m.reason = "Cannot read \xc3\xa9: no data.";
        cases.emplace_back(m.write(), "37/768 reason=Cannot read \\xe9: no data.");
    }

    // The records are copied in the order of the cases, which makes lines[i] the answer to
    // cases[i].
    std::vector<msgBase> records;
    for (auto& c : cases)
        records.push_back(c.first);
    std::vector<std::string> lines = runDecoder(records);
    // A script that stopped early would leave fewer lines, and the loop below would index past the
    // end.
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The length a writer produced must also agree with the table that recordSize answers
        // from.
        EXPECT_EQ(cases[i].first.length(), LinkSelector::recordSize(cases[i].first.selector()));
        EXPECT_EQ(lines[i], cases[i].second);
    }
}

// Reads records the script has built, so an error made alike in a writer and its reader cannot
// hide. The values differ from the defaults in many places, to show that they really come from the
// record.
TEST(LinkProtocol, RecordsWrittenIndependentlyReadBack)
{
    ASSERT_TRUE(havePython()) << "python3 is missing (scripts/install-deps.sh installs it)";
    std::vector<msgBase> r = runEncoder();
    // The indexes below rely on the script's fixed order; a different number of records must end
    // the test here.
    ASSERT_EQ(r.size(), 13u);
    EXPECT_EQ(r[0].selector(), LinkSelector::Ping);

    msgHostInfo host;
    ASSERT_TRUE(msgHostInfo::read(r[1], host));
    EXPECT_TRUE(host.newLayerPossible);
    EXPECT_FALSE(host.transparencyMask);
    EXPECT_TRUE(host.fullySelected);
    EXPECT_TRUE(host.scriptParameters);
    EXPECT_FALSE(host.inSmartLayer);
    EXPECT_TRUE(host.playedInAction);
    EXPECT_EQ(host.background, (std::array<std::uint16_t, 4>{{10, 20, 30, 255}}));
    EXPECT_EQ(host.foreground, (std::array<std::uint16_t, 4>{{200, 150, 100, 255}}));
    EXPECT_EQ(host.flagBytes[1], 1);

    msgSessionInfo s;
    ASSERT_TRUE(msgSessionInfo::read(r[2], s));
    // One reader takes both the start and the update record, and `selector` tells the caller which
    // of them came.
    EXPECT_EQ(s.selector, LinkSelector::SessionInfoUpdate);
    EXPECT_EQ(s.bytesPerSample, 4);
    EXPECT_TRUE(s.hasSelectionMask);
    EXPECT_EQ(s.documentName, u"A\u00f1b");
    EXPECT_EQ(s.imageRect, IntRect(0, 0, 1200, 700));
    EXPECT_EQ(s.wholeRect, IntRect(0, 0, 1300, 800));
    EXPECT_EQ(s.selectionBounds, IntRect(10, 20, 30, 40));
    EXPECT_EQ(s.colorModel, 3);
    EXPECT_TRUE(s.alpha);
    EXPECT_EQ(s.profileBlockName, "4711");

    msgParameterBlock p;
    ASSERT_TRUE(msgParameterBlock::read(r[3], p));
    EXPECT_EQ(p.selector, LinkSelector::SetParameters);
    EXPECT_EQ(p.blockName, "SetParams47110");

    msgIntValue size;
    ASSERT_TRUE(msgIntValue::read(r[4], LinkSelector::GetParametersSizeResponse, size));
    EXPECT_EQ(size.value, 1234);
    // The same bytes are refused when another selector is expected, though both replies carry a
    // single integer.
    EXPECT_FALSE(msgIntValue::read(r[4], LinkSelector::GetParametersResponse, size));

    msgReadScaledInputPixels in;
    ASSERT_TRUE(msgReadScaledInputPixels::read(r[5], in));
    EXPECT_EQ(in.band, IntRect(0, 500, 1200, 700));
    EXPECT_TRUE(in.firstBand);
    EXPECT_EQ(in.rowBytes, 7200);
    EXPECT_EQ(in.bytesPerSample, 2);
    EXPECT_EQ(in.samplesPerPixel, 3);
    EXPECT_EQ(in.channelCount, 3);
    EXPECT_EQ(in.blockName, "Inabc0");

    msgReadScaledMaskPixels mask;
    ASSERT_TRUE(msgReadScaledMaskPixels::read(r[6], mask));
    EXPECT_EQ(mask.band, IntRect(5, 6, 7, 8));
    EXPECT_TRUE(mask.firstBand);
    // The band is 7 - 5 = 2 pixels wide with two bytes per sample, so four bytes are the shortest
    // row that holds it.
    EXPECT_EQ(mask.rowBytes, 4);
    EXPECT_EQ(mask.bytesPerSample, 2);
    EXPECT_EQ(mask.blockName, "MaskBufferabc0");

    msgWriteOutputPixels out;
    ASSERT_TRUE(msgWriteOutputPixels::read(r[7], out));
    EXPECT_EQ(out.band, IntRect(0, 0, 100, 50));
    EXPECT_EQ(out.rowBytes, 400);
    // Three colour channels and alpha make four samples; 100 such pixels fill the 400 row bytes at
    // one byte per sample.
    EXPECT_EQ(out.samplesPerPixel, 4);
    EXPECT_TRUE(out.alpha);
    EXPECT_TRUE(out.recreated);
    EXPECT_EQ(out.blockName, "OutDataabc1");

    msgSetApplyDirectly apply;
    ASSERT_TRUE(msgSetApplyDirectly::read(r[8], apply));
    EXPECT_TRUE(apply.applyDirectly);

    msgFinishedRendering fin;
    ASSERT_TRUE(msgFinishedRendering::read(r[9], fin));
    EXPECT_EQ(fin.result, -108);

    msgGetNewLayerParametersResponse nl;
    ASSERT_TRUE(msgGetNewLayerParametersResponse::read(r[10], nl));
    EXPECT_EQ(nl.filterName, "Film");
    EXPECT_EQ(nl.uniqueName, "lumetra.film");
    EXPECT_TRUE(nl.notMode2);
    EXPECT_FALSE(nl.mode3);
    EXPECT_TRUE(nl.mode4);
    EXPECT_EQ(nl.settingName, u"\u03a9x");

    msgProgress progress;
    ASSERT_TRUE(msgProgress::read(r[11], progress));
    // A progress value below zero passes the reader, so whoever uses it has to expect one.
    EXPECT_EQ(progress.value, -1);
    EXPECT_EQ(progress.maximum, 1000);

    msgRenderFailure failure;
    ASSERT_TRUE(msgRenderFailure::read(r[12], failure));
    // Two three-byte characters, compared as raw UTF-8 bytes.
    EXPECT_EQ(failure.reason, "Cannot read \xe7\x94\xbb\xe5\x83\x8f.");
}

// The reason of a failed render crosses in the user's words, whole
// characters only, and a length beyond the record is refused.
TEST(LinkProtocol, RenderFailureKeepsWholeCharacters)
{
    const std::string ja = "\xe7\x94\xbb"; // one three-byte character
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // One byte short of the limit: one more letter fills the record exactly, while a three-byte
    // character would run two bytes over.
    const std::string fill(msgRenderFailure::maxTextBytes - 1, 'a');
    const Case cases[] = {
        {"", ""},
        {"Cannot read the image from the host: pixel data unreadable.",
         "Cannot read the image from the host: pixel data unreadable."},
        {fill + "b", fill + "b"},  // exactly full
        {fill + ja, fill},         // the character would not fit whole
        {fill + "bc", fill + "b"}, // cut to the record
        {std::string(300, 'x') + ja + ja, std::string(300, 'x') + ja + ja},
    };
    // write() does the cutting, so an overlong reason is shortened without an error and read()
    // accepts the result.
    for (const Case& c : cases) {
        msgRenderFailure m;
        m.reason = c.text;
        msgRenderFailure back;
        ASSERT_TRUE(msgRenderFailure::read(m.write(), back));
        EXPECT_EQ(back.reason, c.expected) << c.text.size();
    }

    msgRenderFailure m;
    m.reason = "x";
    msgBase bytes = m.write();
    msgRenderFailure back;
    // The length stands at offset 4 and the text starts at 8. Tried are a negative length, one
    // byte too many and the largest int32, which would overflow if a check added to it before
    // comparing.
    for (std::int32_t length : {-1, msgRenderFailure::maxTextBytes + 1, 0x7fffffff}) {
        std::memcpy(bytes.data() + 4, &length, 4);
        EXPECT_FALSE(msgRenderFailure::read(bytes, back)) << length;
    }
    // A peer that cut a character leaves no half of it behind.
    const std::int32_t two = 2;
    // The record now claims two bytes, and those are the first two of a three-byte character. The
    // reader accepts the record but drops the fragment, which leaves an empty reason.
    std::memcpy(bytes.data() + 4, &two, 4);
    std::memcpy(bytes.data() + 8, ja.data(), 2);
    ASSERT_TRUE(msgRenderFailure::read(bytes, back));
    EXPECT_EQ(back.reason, "");
}

// Every field that later sizes or addresses memory is checked on arrival.
TEST(LinkProtocol, HostileRecordsAreRefused)
{
    msgReadScaledInputPixels good;
    good.band = IntRect(0, 0, 100, 10);
    // The exact minimum for 100 pixels of three one-byte samples, so that 299 in the cases below
    // is too small by just one.
    good.rowBytes = 300;
    good.blockName = "Inabc0";
    const msgBase base = good.write();
    msgReadScaledInputPixels parsed;
    // The unspoilt record has to pass first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(msgReadScaledInputPixels::read(base, parsed));

    struct Case
    {
        const char* what;
        std::function<void(msgBase&)> spoil;
    };
    // Offsets in the record: left 4, right 8, top 12, sampling rate 20, row bytes 28, bytes per
    // sample 32, samples per pixel 36 and the block name from 43. The name field has 33 bytes and
    // ends with the record at 76, so filling all of it leaves no terminator. The path case copies
    // 12 bytes, its terminator included, so only its characters can be the reason for refusal.
    const Case cases[] = {
        {"3 bytes per sample", [](msgBase& m) { set32(m, 32, 3); }},
        {"0 bytes per sample", [](msgBase& m) { set32(m, 32, 0); }},
        {"no samples", [](msgBase& m) { set32(m, 36, 0); }},
        {"absurd samples", [](msgBase& m) { set32(m, 36, 100000); }},
        {"rows narrower than the pixels", [](msgBase& m) { set32(m, 28, 299); }},
        {"negative row bytes", [](msgBase& m) { set32(m, 28, -300); }},
        {"negative left", [](msgBase& m) { set32(m, 4, -1); }},
        {"negative top", [](msgBase& m) { set32(m, 12, -5); }},
        {"empty band", [](msgBase& m) { set32(m, 8, 0); }},
        {"width overflowing int32", [](msgBase& m) { set32(m, 8, 0x7fffffff); }},
        {"sampling rate 0", [](msgBase& m) { set32(m, 20, 0); }},
        {"unterminated name", [](msgBase& m) { std::memset(m.data() + 43, 'A', 33); }},
        {"path in the name", [](msgBase& m) { std::memcpy(m.data() + 43, "../../etc/x", 12); }},
        {"empty name", [](msgBase& m) { m.data()[43] = 0; }},
        {"wrong selector", [](msgBase& m) { set32(m, 0, 18); }},
        {"short record", [](msgBase& m) { m = msgBase(m.data(), 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one spoilt field from hiding the effect of the next.
        msgBase m = base;
        c.spoil(m);
        EXPECT_FALSE(msgReadScaledInputPixels::read(m, parsed));
    }

    msgWriteOutputPixels out;
    out.band = IntRect(0, 0, 10, 10);
    // Ten pixels of three one-byte samples just fit; with alpha the same row would need 40 bytes.
    out.rowBytes = 30;
    out.blockName = "OutData0";
    msgWriteOutputPixels back;
    EXPECT_TRUE(msgWriteOutputPixels::read(out.write(), back));
    out.alpha = true; // the receiver's own pixel is four samples: 30 row bytes are too few
    EXPECT_FALSE(msgWriteOutputPixels::read(out.write(), back));
    // Found by the fuzz suite: the largest channel count with alpha
    // overflowed the receiver's pixel size (refused now, without UB).
    out.rowBytes = 400;
    out.channelCount = 0x7fffffff;
    EXPECT_FALSE(msgWriteOutputPixels::read(out.write(), back));

    msgSessionInfo s;
    s.imageRect = IntRect(0, 0, 10, 10);
    msgSessionInfo sBack;
    EXPECT_TRUE(msgSessionInfo::read(s.write(), sBack));
    s.bytesPerSample = 3;
    EXPECT_FALSE(msgSessionInfo::read(s.write(), sBack));
    // Set back to a valid value, so that the next refusal can only come from the empty image.
    s.bytesPerSample = 1;
    s.imageRect = IntRect(0, 0, 0, 10);
    EXPECT_FALSE(msgSessionInfo::read(s.write(), sBack));
    s.imageRect = IntRect(0, 0, 10, 10);
    msgBase longIcc = s.write();
    // The 33 bytes from 575 reach the end of the 608-byte record, which leaves the profile name
    // without a terminator.
    std::memset(longIcc.data() + 575, '7', 33);
    EXPECT_FALSE(msgSessionInfo::read(longIcc, sBack));

    // Selector and size are right for this record, but no block name has been written into it.
    msgBase emptyParams = msgBase(LinkSelector::SetParameters, 36);
    msgParameterBlock pBack;
    EXPECT_FALSE(msgParameterBlock::read(emptyParams, pBack));
}

TEST(LinkProtocol, WritersKeepFieldsInsideTheirRecords)
{
    msgParameterBlock p;
    // Of the record's 36 bytes the selector takes four, and the remaining 32 hold 31 characters
    // and the terminator. A longer block name throws instead of being cut, since a shortened name
    // would mean a different block.
    p.blockName = std::string(31, 'a');
    EXPECT_NO_THROW(p.write());
    p.blockName = std::string(32, 'a'); // no room for a terminator
    EXPECT_THROW(p.write(), std::length_error);

    msgSessionInfo s;
    s.imageRect = IntRect(0, 0, 1, 1);
    // An overlong document name neither throws nor is cut: the receiver gets an empty one. 255
    // units, or 510 bytes, still arrive whole.
    s.documentName = std::u16string(256, u'x'); // 512 bytes: sent as no name
    msgSessionInfo back;
    ASSERT_TRUE(msgSessionInfo::read(s.write(), back));
    EXPECT_TRUE(back.documentName.empty());
    s.documentName = std::u16string(255, u'x');
    ASSERT_TRUE(msgSessionInfo::read(s.write(), back));
    EXPECT_EQ(back.documentName.size(), 255u);

    msgGetNewLayerParametersResponse nl;
    // These texts are cut to their fields, unlike block names: 40 characters become 32 and 80
    // units become 64. They may fill a field completely, so the reader has to stop at the field's
    // end without a terminator.
    nl.filterName = std::string(40, 'f');
    nl.settingName = std::u16string(80, u's');
    msgBase m = nl.write();
    // Offset 36 is the first byte after the selector and the 32-byte filter name. It must still be
    // zero, as the unique name that follows is empty.
    EXPECT_EQ(m.data()[36], 0); // the filter name stops at its 32 bytes
    msgGetNewLayerParametersResponse nlBack;
    ASSERT_TRUE(msgGetNewLayerParametersResponse::read(m, nlBack));
    EXPECT_EQ(nlBack.filterName, std::string(32, 'f'));
    EXPECT_EQ(nlBack.settingName.size(), 64u);
}

TEST(LinkProtocol, BandsMustFitTheirBlock)
{
    struct Case
    {
        IntRect band;
        std::int32_t rowBytes, bytesPerSample, samplesPerPixel;
        // The block's size in bytes, kept in 64 bits like the products it is compared with.
        std::int64_t payload;
        bool fits;
    };
    // The first band fills its block exactly: 1200 * 3 * 2 = 7200 bytes a row, times 500 rows =
    // 3600000. One more row needs 3607200 and is refused. In the int32 case rows times row bytes
    // come to about 4.6e18, which still fits in 64 bits but would wrap in 32. The last case is
    // again an exact fit, 10 * 4 = 40 bytes a row.
    const Case cases[] = {
        {IntRect(0, 0, 1200, 500), 7200, 2, 3, 7200 * 500, true},
        {IntRect(0, 0, 1200, 501), 7200, 2, 3, 7200 * 500, false}, // one row too many
        {IntRect(0, 0, 1200, 500), 7199, 2, 3, 7200 * 500, false}, // row shorter than its pixels
        {IntRect(0, 0, 1200, 500), 7200, 3, 3, 7200 * 500, false},
        {IntRect(0, 0, 0, 500), 7200, 2, 3, 7200 * 500, false},
        {IntRect(0, 0, 1200, 0x7fffffff), 0x7fffffff, 1, 1, 1 << 30, false}, // product beyond int32
        {IntRect(0, 0, 10, 10), 40, 4, 1, 400, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkBand::fitsBlock(c.band, c.rowBytes, c.bytesPerSample, c.samplesPerPixel, c.payload), c.fits)
            << c.band.right << "x" << c.band.bottom << " row " << c.rowBytes;
    // The band ends exactly on the image's right and bottom edges, which still counts as inside;
    // one row further does not.
    EXPECT_TRUE(LinkBand::insideImage(IntRect(0, 500, 1200, 700), IntRect(0, 0, 1200, 700)));
    EXPECT_FALSE(LinkBand::insideImage(IntRect(0, 500, 1200, 701), IntRect(0, 0, 1200, 700)));
    // A negative left edge is refused even where the image itself reaches further left.
    EXPECT_FALSE(LinkBand::insideImage(IntRect(-1, 0, 10, 10), IntRect(-5, 0, 1200, 700)));
}

// Garbage and half-spoilt records through every reader: refused or read,
// never a read outside the slot (the sanitizer build watches).
TEST(LinkProtocol, RandomSlotsNeverCrashTheReaders)
{
    // A fixed seed repeats the same slots in every run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    msgReadScaledInputPixels good;
    good.band = IntRect(0, 0, 100, 10);
    good.rowBytes = 300;
    good.blockName = "Inabc0";
    const msgBase valid = good.write();
    const std::int32_t selectors[] = {2, 3, 4, 10, 12, 16, 18, 19, 20, 22, 24, 29, 36, 37};
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        unsigned char slot[768];
        // Even rounds are pure noise and test the first checks. Odd rounds start from a valid
        // record, because noise would seldom get as far as the later ones.
        if (round % 2 == 0) {
            for (unsigned char& b : slot)
                b = static_cast<unsigned char>(rng());
        } else {
            std::memcpy(slot, valid.data(), 768);
            // Up to four bytes change, at offsets 4 to 75: the fields of the 76-byte record, with
            // its selector left intact.
            for (int k = 0; k < 4; ++k)
                slot[4 + rng() % 72] = static_cast<unsigned char>(rng());
        }
        // Drawn in odd rounds too, where it is only the selector that msgIntValue::read is told to
        // expect.
        std::int32_t sel = selectors[rng() % (sizeof selectors / sizeof selectors[0])];
        // Noise alone would hardly ever hit a known selector, and the readers would turn it away
        // before looking at a field.
        if (round % 2 == 0)
            std::memcpy(slot, &sel, 4);
        // In every seventh round the message is shorter than a slot, from 0 to 767 bytes, to reach
        // the length checks.
        msgBase m(slot, round % 7 == 0 ? static_cast<int>(rng() % 768) : 768);
        msgHostInfo a;
        msgSessionInfo b;
        msgParameterBlock c;
        msgIntValue d;
        msgReadScaledInputPixels e;
        msgReadScaledMaskPixels f;
        msgReadScaledMaskPixelsResponse g;
        msgWriteOutputPixels h;
        msgSetApplyDirectly i;
        msgFinishedRendering j;
        msgGetNewLayerParametersResponse k;
        msgProgress l;
        msgRenderFailure n;
        if (msgRenderFailure::read(m, n)) {
            ++accepted;
            EXPECT_LE(n.reason.size(), std::size_t(msgRenderFailure::maxTextBytes));
        }
        // A bool adds 0 or 1. With + all of these readers run on the slot, whereas || would stop
        // at the first that accepts it.
        accepted += msgHostInfo::read(m, a) + msgSessionInfo::read(m, b) + msgParameterBlock::read(m, c) +
                    msgIntValue::read(m, sel, d) + msgReadScaledMaskPixelsResponse::read(m, g) +
                    msgSetApplyDirectly::read(m, i) + msgFinishedRendering::read(m, j) +
                    msgGetNewLayerParametersResponse::read(m, k) + msgProgress::read(m, l);
        // What a band reader accepts can be used to address a block as it is.
        if (msgReadScaledInputPixels::read(m, e)) {
            ++accepted;
            EXPECT_LE(e.blockName.size(), 31u);
            EXPECT_TRUE(LinkBand::validBytesPerSample(e.bytesPerSample));
            // Both sides are widened first, so the product cannot overflow in the test itself and
            // hide a row that is too short.
            EXPECT_GE(std::int64_t(e.rowBytes), std::int64_t(e.band.width()) * e.bytesPerSample * e.samplesPerPixel);
        }
        if (msgReadScaledMaskPixels::read(m, f)) {
            ++accepted;
            EXPECT_LE(f.blockName.size(), 31u);
        }
        if (msgWriteOutputPixels::read(m, h)) {
            ++accepted;
            EXPECT_LE(h.blockName.size(), 31u);
            EXPECT_GE(h.band.left, 0);
        }
    }
    // Readers that refused everything would pass all the checks above, so at least one record must
    // have been accepted.
    EXPECT_GT(accepted, 0);
}
