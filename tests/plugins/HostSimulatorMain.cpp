// Command-line host: loads a filter plug-in, runs it over a TIFF document
// (optionally through a selection mask) and writes the result as TIFF.
//
//   lumetra_host_sim --plugin P|none --in IN.tif --out OUT.tif [--mask M.tif]
//                    [--big] [--runs N] [--descriptor-in F] [--descriptor-out F]
//                    [--no-dialog] [--fail-advance N] [--abort-after N]
//                    [--automation A.so] [--protected-transparency]
//
// Prints one line per run: "run <n> result <code> leaks <n> suites <balanced|unbalanced>".
// With --automation the automation plug-in is started first and each run is
// the user's own (recorded) run of the filter on the document's target
// layer; a new-layer run is then replayed by the automation plug-in. Every
// play is printed as "play ..." and the layers are written next to OUT as
// OUT-layer<n>.tif, bottom first (smart objects: their newest smart filter);
// OUT is the flattened document, the layers as the user sees them.

#include "HostSimulator.h"
#include "SimActionHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string plugin, in, out, mask, descriptorIn, descriptorOut, automation;
    bool big = false, noDialog = false, protectedTransparency = false;
    int runs = 1, failAdvance = 0, abortAfter = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--plugin")
            plugin = next();
        else if (a == "--in")
            in = next();
        else if (a == "--out")
            out = next();
        else if (a == "--mask")
            mask = next();
        else if (a == "--big")
            big = true;
        else if (a == "--runs")
            runs = std::atoi(next().c_str());
        else if (a == "--descriptor-in")
            descriptorIn = next();
        else if (a == "--descriptor-out")
            descriptorOut = next();
        else if (a == "--no-dialog")
            noDialog = true;
        else if (a == "--fail-advance")
            failAdvance = std::atoi(next().c_str());
        else if (a == "--abort-after")
            abortAfter = std::atoi(next().c_str());
        else if (a == "--automation")
            automation = next();
        else if (a == "--protected-transparency")
            protectedTransparency = true;
        else {
            std::fprintf(stderr, "Unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (plugin.empty() || in.empty() || out.empty()) {
        std::fprintf(stderr, "Usage: %s --plugin P|none --in IN.tif --out OUT.tif [options]\n", argv[0]);
        return 2;
    }

    std::string error;
    SimDocument document;
    if (!readTiffDocument(in, document, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    HostSimulator host;
    host.setDocument(document);
    SimMask selection;
    if (!mask.empty()) {
        if (!readTiffMask(mask, selection, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        host.setMask(&selection);
    }
    host.options().bigDocument = big;
    host.options().failAdvanceStateAt = failAdvance;
    host.options().abortAfterCalls = abortAfter;
    host.options().protectedTransparency = protectedTransparency;
    if (!descriptorIn.empty()) {
        if (!SimDescriptorData::loadFile(descriptorIn, host.descriptorIn())) {
            std::fprintf(stderr, "Cannot read descriptor %s\n", descriptorIn.c_str());
            return 1;
        }
        host.options().withDescriptor = true;
        host.options().playInfo = noDialog ? PlayDontDisplay : PlayDisplay;
    }

    int status = 0;
    if (!automation.empty() && plugin != "none") {
        SimActionHost actions(host);
        actions.setBackgroundDocument(document);
        if (!mask.empty())
            actions.selection = selection;
        const int copy = actions.loadCopy(automation, error);
        if (copy < 0 || !host.loadPlugin(plugin, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (const std::int32_t r = actions.startup(copy)) {
            std::fprintf(stderr, "The automation plug-in did not start: %d\n", int(r));
            return 1;
        }
        for (int n = 1; n <= runs; ++n) {
            actions.log.clear();
            const int result = actions.runFilterAsUser();
            std::printf("run %d result %d history %d status %d\n", n, result, actions.historyStates,
                        int(actions.lastHistoryStatus));
            for (const std::string& line : actions.plays())
                std::printf("%s\n", line.c_str());
            for (const auto& m : actions.messages)
                std::printf("message %s: %s\n", m.first.c_str(), m.second.c_str());
            actions.messages.clear();
            std::fflush(stdout);
            if (result != 0 || actions.lastHistoryStatus != 0)
                status = 1;
        }
        const std::string base =
            out.size() > 4 && out.compare(out.size() - 4, 4, ".tif") == 0 ? out.substr(0, out.size() - 4) : out;
        for (std::size_t i = 0; i < actions.layers.size(); ++i) {
            const SimLayer& layer = actions.layers[i];
            const SimDocument& pixels =
                layer.smartObject && !layer.smartFilters.empty() ? layer.smartFilters.front().rendered : layer.pixels;
            const std::string path = base + "-layer" + std::to_string(i) + ".tif";
            if (!writeTiffDocument(path, pixels, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            std::printf("layer %zu \"%s\" opacity %g%s -> %s\n", i, layer.name.c_str(), layer.opacity,
                        int(i) == actions.target ? " target" : "", path.c_str());
        }
        actions.shutdown(copy);
        actions.unloadCopy(copy);
        host.unloadPlugin();
        if (!writeTiffDocument(out, actions.flattened(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return status;
    }
    if (plugin != "none") {
        if (!host.loadPlugin(plugin, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (int n = 1; n <= runs; ++n) {
            int result = host.run();
            std::printf("run %d result %d leaks %d suites %s\n", n, result, host.leakedHandleCount(),
                        host.suitesBalanced() ? "balanced" : "unbalanced");
            std::fflush(stdout);
            if (result != 0)
                status = 1;
        }
        if (!descriptorOut.empty() && host.hasDescriptorOut() && !host.descriptorOut().saveFile(descriptorOut)) {
            std::fprintf(stderr, "Cannot write descriptor %s\n", descriptorOut.c_str());
            status = 1;
        }
    }
    if (!writeTiffDocument(out, host.document(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return status;
}
