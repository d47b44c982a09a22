// A 24-megapixel 16-bit RGB document travels from the plug-in side to the
// program in 500-row bands through the input block and back through the
// output block, with the link's records in both directions, as a filter run
// does it. Next to it the same bytes copied with plain memcpy.

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/MessageQueue.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Measures how fast a document crosses the process link and back, with a thread playing the
// plug-in. The benchmark thread sends one request record at a time and waits for its reply, so
// each shared block is touched by one side at a time. Input bands go host, block, program; output
// bands go program, block, host. After the timed passes an Exit record ends the thread, and the
// bytes that returned are compared with the source. A second benchmark copies the same bytes
// without link or blocks as the yardstick.
constexpr int width = 6000;
constexpr int height = 4000;
constexpr int samples = 3;
constexpr int rowBytes = width * samples * 2;
// One row is 6000 * 3 * 2 = 36000 bytes, so the document is 144000000 bytes. The size_t cast makes
// the product one of size_t, not int.
constexpr std::size_t documentBytes = std::size_t(rowBytes) * height;

std::vector<unsigned char> makeDocument()
{
    std::vector<unsigned char> d(documentBytes);
    // The cast keeps bits 24 to 31 of the product: i = 1 gives 158, i = 2 gives 316 - 256 = 60.
    // Neighbouring bytes differ, so a misplaced row shows in the final comparison.
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
    return d;
}

// The plug-in's side: answers band reads and band writes until told to stop.
void servePlugin(const std::string& requests, const std::string& responses, const unsigned char* host,
                 unsigned char* hostOutput)
{
    // Only names are given here; the benchmark constructs both queues with their sizes before it
    // starts this thread.
    MessageQueue in(requests);
    MessageQueue out(responses);
    IPCMemoryBuffer inputBlock(true), outputBlock(true);
    unsigned char slot[768];
    for (;;) {
        // A failed receive ends the thread, so the benchmark's join does not depend on the Exit
        // record alone.
        if (!in.receive(slot, 768, 10000))
            return;
        msgBase m(slot, 768);
        if (m.selector() == LinkSelector::ReadScaledInputPixels) {
            msgReadScaledInputPixels r;
            msgIntValue reply;
            reply.selector = LinkSelector::ReadScaledInputPixelsResponse;
            // The reply starts as a refusal and turns to 0 only after the record was read, the
            // band fitted and the rows were copied.
            reply.value = -1;
            if (msgReadScaledInputPixels::read(m, r)) {
                // Each pass builds a new input block, so the first band forces a reopen even if
                // the name is unchanged; later bands reuse the open block.
                if (r.firstBand || inputBlock.name() != r.blockName)
                    inputBlock.open(r.blockName);
                // The band's geometry comes from the message, so it is held against the size of
                // the opened block before a row is written.
                if (LinkBand::fitsBlock(r.band, r.rowBytes, r.bytesPerSample, r.samplesPerPixel, inputBlock.size())) {
                    // Block rows count from the band's top, host rows from the document's: for
                    // band 500 to 1000, row 500 lands at block offset 0 and comes from host offset
                    // 18000000.
                    for (int y = r.band.top; y < r.band.bottom; ++y)
                        std::memcpy(inputBlock.data() + std::size_t(y - r.band.top) * r.rowBytes,
                                    host + std::size_t(y) * rowBytes, rowBytes);
                    reply.value = 0;
                }
            }
            // A refusal is sent too, because the benchmark waits for one reply to each request.
            msgBase b = reply.write();
            out.send(b.data(), b.length(), 10000);
        } else if (m.selector() == LinkSelector::WriteOutputPixels) {
            msgWriteOutputPixels w;
            msgIntValue reply;
            reply.selector = LinkSelector::WriteOutputPixelsResult;
            reply.value = -1;
            if (msgWriteOutputPixels::read(m, w)) {
                // Growing the block can replace it, and the recreated flag makes this side open it
                // again instead of using its earlier mapping.
                if (w.recreated || outputBlock.name() != w.blockName)
                    outputBlock.open(w.blockName);
                if (LinkBand::fitsBlock(w.band, w.rowBytes, w.bytesPerSample, w.samplesPerPixel, outputBlock.size())) {
                    for (int y = w.band.top; y < w.band.bottom; ++y)
                        std::memcpy(hostOutput + std::size_t(y) * rowBytes,
                                    outputBlock.data() + std::size_t(y - w.band.top) * w.rowBytes, rowBytes);
                    reply.value = 0;
                }
            }
            msgBase b = reply.write();
            out.send(b.data(), b.length(), 10000);
        } else {
            // Exit, like any selector other than the two above, ends the thread without a reply.
            return;
        }
    }
}

void BM_DocumentThroughSharedMemory(benchmark::State& state)
{
    const std::vector<unsigned char> host = makeDocument();
    std::vector<unsigned char> hostOutput(documentBytes), program(documentBytes);
    const std::string session = IpcPlatform::makeSessionName();
    const std::string requests = "bench" + session + "req", responses = "bench" + session + "rsp";
    MessageQueue toPlugin(requests, 10, 768);
    MessageQueue fromPlugin(responses, 10, 768);
    // The thread gets raw pointers into host and hostOutput, so both vectors must stay alive and
    // unresized until the join.
    std::thread plugin(servePlugin, requests, responses, host.data(), hostOutput.data());
    unsigned char slot[768];
    bool ok = true;

    for (auto _ : state) {
        // There: the program's input block holds one band at a time.
        IPCMemoryBuffer input("In", session, rowBytes * LinkConstants::bandRows, true);
        for (int top = 0; top < height && ok; top += LinkConstants::bandRows) {
            msgReadScaledInputPixels r;
            // The minimum cuts the last band at the document's end; 4000 rows divide evenly into
            // eight bands, the last being 3500 to 4000.
            r.band = IntRect(0, top, width, std::min(height, top + LinkConstants::bandRows));
            r.firstBand = top == 0;
            r.rowBytes = rowBytes;
            r.bytesPerSample = 2;
            r.samplesPerPixel = samples;
            r.blockName = input.name();
            msgBase m = r.write();
            toPlugin.send(m.data(), m.length(), 10000);
            ok = fromPlugin.receive(slot, 768, 10000) && msgBase(slot, 8).selector() == 17;
            // The block may be read only after the reply has arrived; before that the plug-in
            // thread may still be filling it.
            std::memcpy(program.data() + std::size_t(top) * rowBytes, input.data(),
                        std::size_t(r.band.bottom - r.band.top) * rowBytes);
        }
        // And back through the output block.
        IPCMemoryBuffer output("OutData", session, LinkConstants::outputBlockInitialSize, true);
        // Growth happens before the first band is written, and its result travels with that band
        // only.
        bool recreated = output.grow(rowBytes * LinkConstants::bandRows);
        for (int top = 0; top < height && ok; top += LinkConstants::bandRows) {
            msgWriteOutputPixels w;
            w.band = IntRect(0, top, width, std::min(height, top + LinkConstants::bandRows));
            w.rowBytes = rowBytes;
            w.bytesPerSample = 2;
            w.samplesPerPixel = samples;
            w.blockName = output.name();
            w.recreated = recreated;
            recreated = false;
            // The band must be in the block before the record is sent, since the record hands the
            // block to the other side.
            std::memcpy(output.data(), program.data() + std::size_t(top) * rowBytes,
                        std::size_t(w.band.bottom - w.band.top) * rowBytes);
            msgBase m = w.write();
            toPlugin.send(m.data(), m.length(), 10000);
            ok = fromPlugin.receive(slot, 768, 10000) && msgBase(slot, 8).selector() == 21;
        }
        benchmark::ClobberMemory();
    }
    msgBase stop(LinkSelector::Exit, 4);
    toPlugin.send(stop.data(), stop.length(), 10000);
    plugin.join();
    // The join comes first, so the thread no longer writes hostOutput while it is compared.
    if (!ok || std::memcmp(host.data(), hostOutput.data(), documentBytes) != 0)
        state.SkipWithError("the document did not come back intact");
    // Bytes of the document moved, there and back.
    state.counters["MB/s"] =
        benchmark::Counter(2.0 * documentBytes / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["MP/s"] =
        benchmark::Counter(double(width) * height / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

// Two copies a pass, against four on the shared-memory path, where each direction copies into a
// block and out of it.
void BM_DocumentPlainMemcpy(benchmark::State& state)
{
    const std::vector<unsigned char> host = makeDocument();
    std::vector<unsigned char> program(documentBytes), back(documentBytes);
    for (auto _ : state) {
        std::memcpy(program.data(), host.data(), documentBytes);
        std::memcpy(back.data(), program.data(), documentBytes);
        benchmark::ClobberMemory();
    }
    state.counters["MB/s"] =
        benchmark::Counter(2.0 * documentBytes / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["MP/s"] =
        benchmark::Counter(double(width) * height / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// Wall time is needed because part of the copying runs on the plug-in thread, outside this
// thread's CPU time.
BENCHMARK(BM_DocumentThroughSharedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentPlainMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
