// A scripted stand-in for the filter plug-in, built on the message library
// alone as the real plug-in is. It starts the program in server mode, plays
// one scenario over the link and exits 0 when everything it checked held.
//
//   fake_plugin <program> <scenario> <work folder>
//
// Scenarios: road (the whole filter run, compared with the program's own
// render of the same file), kill (waits to be killed once the session is
// up), keepalive (hands the channel over and waits for the program to leave
// on its own), hostile (malformed messages, then a normal exit).

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/ProxyBase.h"
#include "ipc/core/ProxyChannel.h"

#include <lcms2.h>
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr int kChannels = 3;

int g_failures = 0;

void check(bool ok, const std::string& what)
{
    std::fprintf(stderr, "fake_plugin: %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++g_failures;
}

std::uint8_t documentSample(int x, int y, int c)
{
    return std::uint8_t((x * (3 + c) + y * (5 - c) + (x ^ y) % 37) & 0xff);
}

std::vector<std::uint8_t> srgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// The look of the run: the same values travel in the blob and in the
// setting document of the comparison render.
struct LookValue
{
    int key;
    enum { Int, Bool } type;
    int value;
};
const std::vector<LookValue>& look()
{
    static const std::vector<LookValue> values{
        {1128691298, LookValue::Int, 15},         // vibrance
        {1128691553, LookValue::Int, 35},         // warming
        {1128752487, LookValue::Bool, 0},         // grain off: its seed is the clock's
        {1181306191, LookValue::Int, 1815372646}, // colour film
    };
    return values;
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

std::vector<std::uint8_t> lookBlob()
{
    std::vector<std::uint8_t> blob;
    for (const LookValue& v : look()) {
        put32(blob, std::uint32_t(v.key));
        put32(blob, 4);
        blob.push_back(v.type == LookValue::Int ? 2 : 3);
        put32(blob, std::uint32_t(v.value));
    }
    return blob;
}

// Key to (type, first four value bytes) of a blob, or false when malformed.
bool parseBlob(const std::uint8_t* p, std::size_t size, std::map<int, std::pair<int, std::int32_t>>& out)
{
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < 9)
            return false;
        std::int32_t key, length;
        std::memcpy(&key, p + pos, 4);
        std::memcpy(&length, p + pos + 4, 4);
        const int type = p[pos + 8];
        pos += 9;
        if (length < 0 || std::size_t(length) > size - pos)
            return false;
        std::int32_t first = 0;
        std::memcpy(&first, p + pos, std::min<std::size_t>(4, std::size_t(length)));
        out[key] = {type, first};
        pos += std::size_t(length);
    }
    return true;
}

class FakePlugin : public ProxyBase
{
public:
    FakePlugin()
    {
        m_session = IpcPlatform::makeSessionName();
        const std::int32_t self = std::int32_t(::getpid());
        setSessionName(m_session);
        setOwnChannel(std::make_shared<ProxyChannel>(requestQueueName(m_session, self),
                                                     responseQueueName(m_session, self), true));
        setTimeouts(10000, 500);
        m_output.assign(std::size_t(kWidth) * kHeight * kChannels, 0);
        registerHandler(LinkSelector::ReadScaledInputPixels, [this](const msgBase* m) { onReadInput(m); });
        registerHandler(LinkSelector::ReadScaledMaskPixels, [this](const msgBase* m) { onReadMask(m); });
        registerHandler(LinkSelector::WriteOutputPixels, [this](const msgBase* m) { onWriteOutput(m); });
        registerHandler(LinkSelector::FinishedRendering, [this](const msgBase* m) {
            msgFinishedRendering f;
            if (msgFinishedRendering::read(*m, f))
                m_finished = f.result;
        });
        registerHandler(LinkSelector::RenderFailure, [this](const msgBase* m) {
            msgRenderFailure f;
            if (msgRenderFailure::read(*m, f))
                m_failureReason = f.reason;
        });
        registerHandler(LinkSelector::Progress, [](const msgBase*) {});
        registerHandler(LinkSelector::OK, [](const msgBase*) {});
        registerHandler(LinkSelector::Cancel, [](const msgBase*) {});
    }

    const std::string& session() const { return m_session; }

    bool launch(const std::string& program)
    {
        const std::string server = "-server:" + m_session;
        const std::string client = "-clientpid:" + std::to_string(::getpid());
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(server.c_str()),
                        const_cast<char*>(client.c_str()), nullptr};
        if (posix_spawn(&m_program, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            return false;
        setPeerProcess(m_program);
        return true;
    }

    bool connect()
    {
        try {
            postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
            setPeerChannel(std::make_shared<ProxyChannel>(requestQueueName(m_session, m_program),
                                                          responseQueueName(m_session, m_program), false));
            return true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fake_plugin: no answer to the ping: %s\n", e.what());
            return false;
        }
    }

    void sendHostInfo()
    {
        msgHostInfo info;
        info.fullySelected = true;
        info.background = {{10, 20, 30, 255}};
        info.foreground = {{200, 210, 220, 255}};
        sendMessage(info.write());
    }

    msgSessionInfo sessionInfo() const
    {
        msgSessionInfo info;
        info.bytesPerSample = 1;
        info.documentName = u"fake document";
        info.imageRect = IntRect(0, 0, kWidth, kHeight);
        info.wholeRect = info.imageRect;
        info.selectionBounds = info.imageRect;
        info.colorModel = 0;
        info.channelCount = kChannels;
        return info;
    }

    void sendSessionWithProfile()
    {
        const std::vector<std::uint8_t> profile = srgbProfile();
        m_profileBlock =
            std::make_shared<IPCMemoryBuffer>(std::to_string(::getpid()), "", std::int32_t(profile.size()), true);
        std::memcpy(m_profileBlock->data(), profile.data(), profile.size());
        msgSessionInfo info = sessionInfo();
        info.profileBlockName = m_profileBlock->name();
        sendMessage(info.write());
        unlinkAfterNextReply(m_profileBlock);
    }

    std::int32_t setParameters(const std::vector<std::uint8_t>& blob, const std::string& nameOverride = "")
    {
        IPCMemoryBuffer block(LinkConstants::setParamsBlockPrefix, std::to_string(::getpid()),
                              std::int32_t(blob.size()), true);
        if (!blob.empty())
            std::memcpy(block.data(), blob.data(), blob.size());
        msgParameterBlock request;
        request.selector = LinkSelector::SetParameters;
        request.blockName = nameOverride.empty() ? block.name() : nameOverride;
        msgIntValue reply;
        msgIntValue::read(*postMessage(request.write(), LinkSelector::SetParametersResponse, 8),
                          LinkSelector::SetParametersResponse, reply);
        return reply.value;
    }

    // Status of msgGetParameters into a block of `size` bytes (the reported
    // size when negative); the blob in `blob`.
    std::int32_t getParameters(std::vector<std::uint8_t>& blob, std::int32_t size = -1)
    {
        msgIntValue sizeReply;
        msgIntValue::read(
            *postMessage(msgBase(LinkSelector::GetParametersSize, 4), LinkSelector::GetParametersSizeResponse, 8),
            LinkSelector::GetParametersSizeResponse, sizeReply);
        if (size < 0)
            size = sizeReply.value;
        IPCMemoryBuffer block(LinkConstants::getParamsBlockPrefix, std::to_string(::getpid()), size, true);
        msgParameterBlock request;
        request.selector = LinkSelector::GetParameters;
        request.blockName = block.name();
        msgIntValue reply;
        msgIntValue::read(*postMessage(request.write(), LinkSelector::GetParametersResponse, 8),
                          LinkSelector::GetParametersResponse, reply);
        blob.assign(block.data(), block.data() + std::min(size, sizeReply.value));
        return reply.value;
    }

    // Serves the program until `done` holds or the time is up.
    bool pumpUntil(const std::function<bool()>& done, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            try {
                processOne(10);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "fake_plugin: %s\n", e.what());
                return false;
            }
        }
        return true;
    }

    // Exit code of the program, or -1 when it is still running after the
    // time; the time it took in `ms`.
    int waitForProgram(int seconds, long* ms = nullptr)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(m_program, &status, WNOHANG);
            if (r == m_program) {
                if (ms)
                    *ms = long(
                        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                            .count());
                m_program = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end)
                return -1;
            try {
                processOne(10);
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }

    pid_t program() const { return m_program; }
    std::vector<IntRect> inputBands;
    int outputBands = 0;
    bool outputRecreated = false;
    std::int32_t finished() const { return m_finished; }
    const std::string& failureReason() const { return m_failureReason; }
    const std::vector<std::uint8_t>& output() const { return m_output; }

private:
    void onReadInput(const msgBase* m)
    {
        msgReadScaledInputPixels request;
        msgIntValue reply;
        reply.selector = LinkSelector::ReadScaledInputPixelsResponse;
        reply.value = -1;
        if (msgReadScaledInputPixels::read(*m, request)) {
            inputBands.push_back(request.band);
            try {
                if (request.firstBand || !m_input || m_input->name() != request.blockName) {
                    m_input = std::make_unique<IPCMemoryBuffer>(false);
                    m_input->open(request.blockName);
                }
                const int pixel = request.bytesPerSample * request.samplesPerPixel;
                if (LinkBand::fitsBlock(request.band, request.rowBytes, request.bytesPerSample, request.samplesPerPixel,
                                        m_input->size()) &&
                    LinkBand::insideImage(request.band, IntRect(0, 0, kWidth, kHeight)) && pixel == kChannels) {
                    for (int y = request.band.top; y < request.band.bottom; ++y) {
                        unsigned char* row = m_input->data() + std::int64_t(y - request.band.top) * request.rowBytes;
                        for (int x = request.band.left; x < request.band.right; ++x)
                            for (int c = 0; c < kChannels; ++c)
                                row[(x - request.band.left) * kChannels + c] = documentSample(x, y, c);
                    }
                    reply.value = 0;
                }
            } catch (const InterProcessException&) {
            }
        }
        sendResponse(reply.write());
    }

    void onReadMask(const msgBase*)
    {
        msgReadScaledMaskPixelsResponse reply;
        reply.hasMask = false;
        sendResponse(reply.write());
    }

    void onWriteOutput(const msgBase* m)
    {
        msgWriteOutputPixels request;
        msgIntValue result;
        result.selector = LinkSelector::WriteOutputPixelsResult;
        result.value = -1;
        if (msgWriteOutputPixels::read(*m, request)) {
            try {
                if (request.recreated || !m_outputBlock || m_outputBlock->name() != request.blockName) {
                    m_outputBlock = std::make_unique<IPCMemoryBuffer>(false);
                    m_outputBlock->open(request.blockName);
                }
                outputRecreated = outputRecreated || request.recreated;
                if (LinkBand::fitsBlock(request.band, request.rowBytes, request.bytesPerSample, request.samplesPerPixel,
                                        m_outputBlock->size()) &&
                    LinkBand::insideImage(request.band, IntRect(0, 0, kWidth, kHeight)) &&
                    request.bytesPerSample == 1 && request.samplesPerPixel == kChannels) {
                    for (int y = request.band.top; y < request.band.bottom; ++y)
                        std::memcpy(&m_output[(std::size_t(y) * kWidth + request.band.left) * kChannels],
                                    m_outputBlock->data() + std::int64_t(y - request.band.top) * request.rowBytes,
                                    std::size_t(request.band.width()) * kChannels);
                    result.value = 0;
                    ++outputBands;
                }
            } catch (const InterProcessException&) {
            }
        }
        sendMessage(result.write());
    }

    std::string m_session;
    pid_t m_program = 0;
    std::shared_ptr<IPCMemoryBuffer> m_profileBlock;
    std::unique_ptr<IPCMemoryBuffer> m_input;
    std::unique_ptr<IPCMemoryBuffer> m_outputBlock;
    std::vector<std::uint8_t> m_output;
    std::int32_t m_finished = 999;
    std::string m_failureReason;
};

bool writeDocumentTiff(const std::string& path, const std::vector<std::uint8_t>& profile)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, kChannels);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(profile.size()), profile.data());
    std::vector<std::uint8_t> row(std::size_t(kWidth) * kChannels);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < kChannels; ++c)
                row[std::size_t(x) * kChannels + c] = documentSample(x, y, c);
        if (TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) < 0) {
            TIFFClose(tif);
            return false;
        }
    }
    TIFFClose(tif);
    return true;
}

bool readRgbTiff(const std::string& path, std::vector<std::uint8_t>& pixels)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return false;
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 0, bits = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    bool ok = w == std::uint32_t(kWidth) && h == std::uint32_t(kHeight) && spp == kChannels && bits == 8;
    pixels.assign(std::size_t(kWidth) * kHeight * kChannels, 0);
    for (std::uint32_t y = 0; ok && y < h; ++y)
        ok = TIFFReadScanline(tif, &pixels[std::size_t(y) * kWidth * kChannels], y, 0) >= 0;
    TIFFClose(tif);
    return ok;
}

int runProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int road(FakePlugin& plugin, const std::string& programPath, const std::string& folder)
{
    plugin.sendHostInfo();
    plugin.sendSessionWithProfile();
    check(plugin.setParameters(lookBlob()) == 0, "parameters taken by the program");
    std::vector<std::uint8_t> blob;
    check(plugin.getParameters(blob) == 0, "parameters given back");
    std::map<int, std::pair<int, std::int32_t>> back;
    check(parseBlob(blob.data(), blob.size(), back), "returned blob is well-formed");
    check(back.count(1128691553) && back[1128691553] == std::make_pair(2, 35), "returned blob keeps the warming");
    check(back.count(('N' << 24) | ('L' << 16) | ('n' << 8) | 'l'), "returned blob holds the new-layer choice");

    plugin.sendMessage(msgBase(LinkSelector::Render, 4));
    check(plugin.pumpUntil([&] { return plugin.finished() != 999; }, 120), "finished rendering arrived");
    check(plugin.finished() == 0, "finished rendering with 0 (got " + std::to_string(plugin.finished()) + ")");

    const std::vector<IntRect> expected{IntRect(0, 200, 500, 700),     IntRect(500, 200, 1000, 700),
                                        IntRect(1000, 200, 1200, 700), IntRect(0, 0, 500, 200),
                                        IntRect(500, 0, 1000, 200),    IntRect(1000, 0, 1200, 200)};
    bool order = plugin.inputBands.size() == expected.size();
    for (std::size_t i = 0; order && i < expected.size(); ++i)
        order = plugin.inputBands[i] == expected[i];
    check(order, "document read once in six tiles, bottom row first (" + std::to_string(plugin.inputBands.size()) +
                     " requests)");
    check(plugin.outputBands >= 1, "rendered bands written back");
    check(plugin.outputRecreated, "output block grown for a band larger than 2 MiB");

    plugin.sendMessage(msgBase(LinkSelector::Exit, 4));
    const int code = plugin.waitForProgram(30);
    check(code == 0, "program exits with 0 after msgExit (got " + std::to_string(code) + ")");

    // The program's own render of the same pixels, profile and look.
    const std::string tiff = folder + "/document.tif";
    const std::string lookPath = folder + "/look.f1s";
    if (FILE* f = std::fopen(lookPath.c_str(), "w")) {
        std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting set=\"Lumetra 6\" filter=\"Lumetra\" "
                        "vxxml_version=\"1\">\n<languages>\n<lang locale=\"en_us\" name=\"Road\" category=\"Tests\" "
                        "desc=\"The look of the plug-in run.\"/>\n</languages>\n<parameters>\n");
        for (const LookValue& v : look())
            std::fprintf(f, "<param keyid=\"%d\">%s</param>\n", v.key,
                         v.type == LookValue::Bool ? (v.value ? "true" : "false") : std::to_string(v.value).c_str());
        std::fprintf(f, "</parameters>\n</setting>\n");
        std::fclose(f);
    }
    check(writeDocumentTiff(tiff, srgbProfile()), "comparison document written");
    const int headless = runProgram({programPath, "-no-ui", "-s:" + lookPath, tiff});
    check(headless == 0, "program renders the same document headless");
    std::vector<std::uint8_t> reference;
    check(readRgbTiff(folder + "/document-Lumetra.tif", reference), "headless render read back");
    int maxDiff = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < reference.size() && i < plugin.output().size(); ++i) {
        const int d = std::abs(int(reference[i]) - int(plugin.output()[i]));
        maxDiff = std::max(maxDiff, d);
        differing += d != 0;
    }
    std::size_t changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < kChannels; ++c)
                changed += plugin.output()[(std::size_t(y) * kWidth + x) * kChannels + c] != documentSample(x, y, c);
    check(changed > plugin.output().size() / 2, "the look changed the document");
    check(!reference.empty() && maxDiff == 0, "bands equal the program's own render (max difference " +
                                                  std::to_string(maxDiff) + ", " + std::to_string(differing) +
                                                  " samples differ)");
    return g_failures == 0 ? 0 : 1;
}

int killMe(FakePlugin& plugin)
{
    plugin.sendHostInfo();
    plugin.sendMessage(plugin.sessionInfo().write());
    std::printf("PROGRAM %d\n", int(plugin.program()));
    std::fflush(stdout);
    // Serve until the test kills us.
    plugin.pumpUntil([] { return false; }, 60);
    return 1;
}

int keepAlive(FakePlugin& plugin)
{
    plugin.sendHostInfo();
    plugin.sendMessage(plugin.sessionInfo().write());
    // The replay will need our channel after we are gone: hand it over.
    plugin.ownChannel()->setOwner(false);
    msgIntValue keep;
    keep.selector = LinkSelector::KeepAlive;
    keep.value = 1;
    plugin.sendMessage(keep.write());
    long ms = 0;
    const int code = plugin.waitForProgram(20, &ms);
    check(code == 0, "kept-alive program exits with 0 on its own (got " + std::to_string(code) + ")");
    check(ms >= 900 && ms < 8000, "after about the kept-alive second (" + std::to_string(ms) + " ms)");
    return g_failures == 0 ? 0 : 1;
}

int hostile(FakePlugin& plugin)
{
    plugin.sendHostInfo();
    auto stillServing = [&](const std::string& what) {
        try {
            plugin.postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
            check(true, "program still serving after " + what);
        } catch (const std::exception& e) {
            check(false, "program still serving after " + what + ": " + e.what());
        }
    };
    // Raw session records with single fields spoilt.
    auto spoiltSession = [&](const std::function<void(msgBase&)>& spoil, const std::string& what) {
        msgSessionInfo info = plugin.sessionInfo();
        msgBase m = info.write();
        spoil(m);
        plugin.sendMessage(m);
        stillServing(what);
    };
    auto put32 = [](msgBase& m, int offset, std::int32_t v) { std::memcpy(m.data() + offset, &v, 4); };
    spoiltSession([](msgBase& m) { m.data()[8] = 3; }, "3 bytes per sample");
    spoiltSession(
        [&](msgBase& m) {
            put32(m, 524 + 4, 2000000000);
            put32(m, 524 + 12, 2000000000);
        },
        "a huge document");
    spoiltSession([&](msgBase& m) { put32(m, 524, -5); }, "a negative rectangle");
    spoiltSession(
        [&](msgBase& m) {
            m.data()[9] = 1;
            put32(m, 556 + 4, 5000);
        },
        "a selection outside the image");
    spoiltSession([](msgBase& m) { std::memcpy(m.data() + 575, "../../etc/passwd", 17); }, "a path as block name");
    spoiltSession([](msgBase& m) { std::memset(m.data() + 575, 'A', 33); }, "an unterminated block name");
    spoiltSession(
        [&](msgBase& m) {
            std::string n = std::to_string(::getpid()) + "77";
            std::memcpy(m.data() + 575, n.c_str(), n.size() + 1);
        },
        "a missing profile block");
    spoiltSession([](msgBase& m) { m.data()[572] = 99; }, "an unknown colour model");

    check(plugin.setParameters(lookBlob(), "SetParams" + std::to_string(::getpid()) + "99") == 1,
          "parameters from a missing block refused");
    check(plugin.setParameters(lookBlob(), "vxipcreq" + plugin.session() + std::to_string(plugin.program())) == 1,
          "parameters from the program's own queue refused");
    std::vector<std::uint8_t> overrun = lookBlob();
    overrun[4] = 200; // first record claims more bytes than the blob has
    check(plugin.setParameters(overrun) == 1, "blob with an overrunning record refused");
    std::vector<std::uint8_t> badWidth{1, 0, 0, 0, 2, 0, 0, 0, 2, 7, 7};
    check(plugin.setParameters(badWidth) == 1, "integer record of two bytes refused");
    std::vector<std::uint8_t> unterminated{1, 0, 0, 0, 3, 0, 0, 0, 0, 'a', 'b', 'c'};
    check(plugin.setParameters(unterminated) == 1, "text without its terminator refused");
    std::vector<std::uint8_t> small;
    check(plugin.getParameters(small, 1) == 1, "blob larger than the block: status 1, nothing written");
    stillServing("parameter attacks");

    // Without a valid session nothing renders, but the end is still told.
    plugin.sendMessage(msgBase(LinkSelector::Render, 4));
    check(plugin.pumpUntil([&] { return plugin.finished() != 999; }, 10), "a render without session ends");
    check(plugin.finished() == -1,
          "a render without session ends with -1 (got " + std::to_string(plugin.finished()) + ")");
    check(plugin.failureReason() == "The filter did not receive the document to render.",
          "a render without session says why (\"" + plugin.failureReason() + "\")");

    plugin.sendMessage(msgBase(99, 4));
    stillServing("an unknown selector");
    msgIntValue ack;
    ack.selector = LinkSelector::WriteOutputPixelsResult;
    plugin.sendMessage(ack.write());
    stillServing("an unasked acknowledgment");

    plugin.sendMessage(msgBase(LinkSelector::Exit, 4));
    const int code = plugin.waitForProgram(30);
    check(code == 0, "program exits with 0 after the attacks (got " + std::to_string(code) + ")");
    return g_failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fake_plugin <program> road|kill|keepalive|hostile <folder>\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string scenario = argv[2];
    const std::string folder = argv[3];
    try {
        FakePlugin plugin;
        if (!plugin.launch(program)) {
            std::fprintf(stderr, "fake_plugin: cannot start %s\n", program.c_str());
            return 2;
        }
        if (!plugin.connect())
            return 2;
        check(true, "ping answered");
        int code = 2;
        if (scenario == "road")
            code = road(plugin, program, folder);
        else if (scenario == "kill")
            code = killMe(plugin);
        else if (scenario == "keepalive")
            code = keepAlive(plugin);
        else if (scenario == "hostile")
            code = hostile(plugin);
        if (plugin.program() > 0) {
            ::kill(plugin.program(), SIGKILL);
            plugin.waitForProgram(5);
        }
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fake_plugin: %s\n", e.what());
        return 2;
    }
}
