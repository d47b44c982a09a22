/*
 * Carries one filter run through its three selectors, which share globals, filterRecord and
 * sessionResult and must run in order. Start reads the selection mask and the stored parameters,
 * joins a program left running or starts a new one, and shows the dialog if wanted. Continue asks
 * the program to render, then turns its result and any refused write into one code and one
 * message. Finish stores the accepted parameters in the host's record, ends the program or keeps
 * it alive, and tears the shared state down. The dialog and the render turn exceptions into result
 * codes; those from starting the program pass on to the caller.
 */
#include "plugins/filter/FilterSelectors.h"

#include "ipc/core/LinkLog.h"
#include "plugins/filter/FilterGlobals.h"
#include "plugins/filter/FilterRecordAccess.h"
#include "plugins/filter/HostPixelReaders.h"
#include "plugins/filter/MessageWindow.h"
#include "plugins/filter/PluginState.h"
#include "plugins/filter/ScriptParameters.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

ParameterMap parameterMap;

namespace {

// The sink lives inside the function, so it is built on first use and does not depend on the
// initialisation order of other source files.
std::function<void(const std::string&)>& errorSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

// The null test on globals comes first, so this may be called before a run has set it up or after
// doFilterFinish has dropped it.
bool linkOpen()
{
    return globals && globals->ownChannel() && globals->peerChannel() && !globals->isBroken();
}

} // namespace

void tellProgramToGo()
{
    if (!linkOpen())
        return;
    // This runs while a failed run is being cleaned up, so an error on the link is swallowed
    // rather than allowed to stop that cleanup.
    try {
        globals->exitServer();
    } catch (...) {
    }
}

void setErrorBoxSink(std::function<void(const std::string&)> sink)
{
    errorSink() = std::move(sink);
}

// Why the plug-in shows its messages in a window of its own: none of them
// can go through the program's window. They arise before that window opens
// (the transparency check), after it has closed (the render), in a replay
// that shows none, or because the program is gone. The host's interface
// here carries only a result code, and a host shows nothing in words for
// it. So the plug-in's own box tells the user, on the host's thread, as the
// host waits for the filter.
void showErrorBox(const std::string& message)
{
    // A sink replaces both the box and the log line, so a test neither blocks on a window nor
    // writes to the log.
    if (errorSink()) {
        errorSink()(message);
        return;
    }
    linkLog("Error: %s", message.c_str());
    runErrorBox(message);
}

// Sorts the link's error text into three messages. A null or empty reason gives the
// lost-connection text without brackets. A reason such as "\nUnable to launch server at\n/x" first
// becomes "Unable to launch server at /x", which then matches the 26-character prefix and gives
// the reinstall text; without the trimming the leading break would defeat that match.
std::string linkFailureMessage(const char* what)
{
    const std::string reason = what ? what : "";
    if (reason == "The remote process is not running.")
        return "Lumetra 6 closed before the filter was done.";
    // The link's own words, on one line, as the detail in brackets.
    std::string detail;
    for (char c : reason)
        detail += c == '\n' ? ' ' : c;
    while (!detail.empty() && detail.front() == ' ')
        detail.erase(0, 1);
    const std::string bracketed = detail.empty() ? std::string() : "\n\n(" + detail + ")";
    if (detail.compare(0, 26, "Unable to launch server at") == 0)
        return "The filter cannot start Lumetra 6.  Please reinstall it." + bracketed;
    return "The filter lost its connection to Lumetra 6." + bracketed;
}

bool dialogWanted()
{
    if (!filterRecord->descriptorParameters)
        return true;
    // Both PlayDontDisplay and PlaySilent suppress the dialog; a record without scripting data
    // counts as an ordinary interactive run.
    return filterRecord->descriptorParameters->playInfo == PlayDisplay;
}

bool isStratofixAvailable()
{
    if (playedBackInAction() || inSmartLayer())
        return false;
    // The registry is asked once and the answer kept in the shared flags. The flag is cleared
    // before the lookups, so a failed lookup is not repeated on the next call. The replay and
    // smart layer tests stand above this because they can differ from run to run.
    if (stratofixNotYetChecked) {
        stratofixNotYetChecked = false;
        if (!descriptorRegistrySuite || !actionDescriptorSuite)
            return false;
        HostDescriptor d = nullptr;
        if (descriptorRegistrySuite->Get(automationPresentKey, &d) != 0 || !d)
            return false;
        actionDescriptorSuite->Free(d);
        // Cleared so that a second Get that leaves d untouched cannot look like a hit and free the
        // first descriptor twice.
        d = nullptr;
        if (descriptorRegistrySuite->Get(automationLimitedHostKey, &d) == 0 && d) {
            stratofixLimitedHost = true;
            actionDescriptorSuite->Free(d);
        }
        stratofixAvailable = true;
    }
    if (!stratofixAvailable)
        return false;
    if (stratofixLimitedHost && filterRecord->depth == 16)
        return false;
    return true;
}

bool requireEditableTransparency(bool quiet)
{
    const FilterRecord* r = filterRecord;
    // Passes when the target is not protected (cases 6 and 7) and transparency is either present
    // on both sides or on neither. With case 4, masks of 1 in and 1 out pass, while 1 in and 0 out
    // means it can be read but not written, and is refused.
    if (r->filterCase != 6 && r->filterCase != 7 && ((r->inTransparencyMask == 1) == (r->outTransparencyMask == 1)))
        return true;
    if (!quiet)
        showErrorBox("This filter requires editable transparency.  Please turn off Lock Transparent Pixels in the "
                     "Layers palette.");
    return false;
}

int doFilterStart()
{
    if (!hostProcsAvailable())
        return 1;
    int result =
        readSelectionMask(globals->selectionMask, globals->selectionFullySelected, globals->maskFromTransparency);
    if (result != 0)
        return result;
    filterRecord->autoMask = false;

    parameterMap.clear();
    if (filterRecord->parameters) {
        const std::int32_t size = handleSize(filterRecord->parameters);
        void* p = size > 0 ? filterRecord->handleProcs->lockProc(filterRecord->parameters, false) : nullptr;
        if (p) {
            // The bytes are copied while the handle is locked, so the parsed map does not depend
            // on the host's block staying in place.
            std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(p), static_cast<std::uint8_t*>(p) + size);
            parameterMap = readParameterBlob(bytes);
        }
        if (size > 0)
            filterRecord->handleProcs->unlockProc(filterRecord->parameters);
    }
    readScriptParameters(parameterMap);

    bool reconnected = false;
    // A replay may find the program that an earlier run kept alive: doFilterFinish stored its
    // session name under NLrt and its process id under NLri. Both are needed to rejoin; an empty
    // name or an id of 0 leads to a fresh start below.
    if (globals->isAutomationReplay) {
        std::string session;
        std::int32_t pid = 0;
        if (const ParameterValue* v = findParameter(parameterMap, hostCode("NLrt"), ParameterValue::Text))
            session = v->text;
        if (const ParameterValue* v = findParameter(parameterMap, hostCode("NLri"), ParameterValue::Int))
            pid = v->integer;
        else if (const ParameterValue* l = findParameter(parameterMap, hostCode("NLri"), ParameterValue::Long))
            pid = l->integer;
        if (!session.empty() && pid != 0) {
            try {
                reconnected = globals->reconnectServer(session, pid);
            } catch (...) {
                // Fall back to a fresh program; a new endpoint drops the
                // half-joined link.
                std::unique_ptr<VxImageBuffer> mask = std::move(globals->selectionMask);
                // The old object must live until its flags are copied; the assignment to globals
                // then destroys it along with its endpoint. Any further field that is set before
                // this point and must survive has to be copied here too.
                FilterGlobals* old = globals.get();
                auto fresh = std::make_unique<FilterGlobals>();
                fresh->selectionMask = std::move(mask);
                fresh->selectionFullySelected = old->selectionFullySelected;
                fresh->maskFromTransparency = old->maskFromTransparency;
                fresh->isAutomationReplay = old->isAutomationReplay;
                fresh->applyDirectly = old->applyDirectly;
                fresh->replayOnSmartObject = old->replayOnSmartObject;
                fresh->suppressFinalRender = old->suppressFinalRender;
                globals = std::move(fresh);
                reconnected = false;
            }
            if (reconnected) {
                globals->sendHostInfo();
                if (!globals->replayOnSmartObject)
                    globals->startSession(parameterMap, 4);
                globals->sendSetApplyDirectly();
            }
        }
    }
    // These keys describe one past run, so they go before a fresh session receives the map. The
    // choice of a new layer is read back from the program after the dialog.
    parameterMap.erase(hostCode("NLrt"));
    parameterMap.erase(hostCode("NLri"));
    parameterMap.erase(hostCode("NLnl"));

    showDialog = dialogWanted() && !globals->isAutomationReplay;

    if (!reconnected) {
        globals->startServer();
        globals->sendHostInfo();
        if (globals->isAutomationReplay)
            globals->sendSetApplyDirectly();
        // Preset to a non-zero value, so a dialog that ends without reporting a result counts as
        // not accepted.
        sessionResult = 1;
        globals->startSession(parameterMap, 3);
        globals->setParameters(parameterMap);
    }

    if (!requireEditableTransparency(!showDialog)) {
        parameterMap.clear();
        return 1;
    }

    result = 0;
    if (showDialog) {
        try {
            if (filterRecord->propertyProcs && filterRecord->propertyProcs->setPropertyProc)
                filterRecord->propertyProcs->setPropertyProc(hostCode("8BIM"), hostCode("wtch"), 0, 1, nullptr);
            globals->sendShowUI();
            globals->runModalWait(hostWindow());
            result = sessionResult;
        } catch (const std::exception& e) {
            result = -1;
            showErrorBox(linkFailureMessage(e.what()));
        } catch (...) {
            result = -1;
            showErrorBox(linkFailureMessage(nullptr));
        }
        globals->dialogAccepted = result == 0;
    }

    if (result == 0) {
        ParameterMap current = globals->getParameters();
        const ParameterValue* newLayer = findParameter(current, hostCode("NLnl"), ParameterValue::Int);
        const bool wanted = newLayer && newLayer->integer > 0;
        // A missing or non-positive NLnl means rendering into the current layer. The availability
        // test runs only when a new layer was asked for.
        globals->outputToNewLayer = wanted && isStratofixAvailable();
        requestSinglePixel();
    } else {
        resetRequests();
    }
    parameterMap.clear();
    return result;
}

int doFilterContinue()
{
    resetRequests();
    int result = 0;
    // Why the render failed, for the user; the program's words when it
    // gave some.
    std::string reason;
    if (!globals->outputToNewLayer && !globals->suppressFinalRender) {
        try {
            // Both are cleared before the request goes out, so a failure left by an earlier render
            // cannot be blamed on this one.
            globals->worstWriteStatus = 0;
            globals->renderFailureReason.clear();
            globals->sendRender();
            globals->runMessageLoop();
            result = sessionResult;
            reason = globals->renderFailureReason;
            // A band the host refused must not end as a success.
            if (result == 0 && globals->worstWriteStatus != 0) {
                // The program can report success although the host refused pixels. The mapped code
                // goes back to the host, while the message quotes the raw status.
                result = mapHostResult(globals->worstWriteStatus);
                if (reason.empty())
                    reason = "The image editor did not take the rendered image (error " +
                             std::to_string(globals->worstWriteStatus) + ").";
            }
        } catch (const std::exception& e) {
            result = -1;
            reason = linkFailureMessage(e.what());
        } catch (...) {
            result = -1;
            reason = linkFailureMessage(nullptr);
        }
    }
    const auto withReason = [&reason](const std::string& message) {
        return reason.empty() ? message : message + "\n\n" + reason;
    };
    if (globals->isAutomationReplay) {
        // In a replay, -108 is explained here and then returned as 1. Outside a replay it goes
        // back unchanged and without a box; only -1 is explained there.
        if (result == -108) {
            showErrorBox(withReason("The filter ran out of available memory while rendering the effect."));
            resetRequests();
            return 1;
        }
        if (result == -1) {
            showErrorBox(withReason("A general error occurred while rendering the effect."));
            resetRequests();
            return -1;
        }
    } else if (result == -1) {
        // The program's window has closed by now: the user learns here why
        // the document is unchanged.
        showErrorBox(withReason("A general error occurred while rendering the effect."));
    }
    resetRequests();
    return result;
}

int doFilterFinish()
{
    if (globals && lastSelectorResult != -1) {
        try {
            if (linkOpen() && globals->dialogAccepted) {
                ParameterMap map = globals->getParameters();
                // Stored only when the program is also kept alive below, under the same condition,
                // so the saved id belongs to a program told to stay.
                if (globals->outputToNewLayer && dialogWanted()) {
                    map[hostCode("NLrt")] = ParameterValue::fromText(globals->sessionName());
                    map[hostCode("NLri")] = ParameterValue::fromInt(globals->peerProcessId());
                }
                writeScriptDescriptor(map);
                try {
                    const std::vector<std::uint8_t> blob = writeParameterBlob(map);
                    // The old handle is dropped and nulled before the new one is made, so a failed
                    // allocation leaves the record with null and not with a disposed handle.
                    if (filterRecord->parameters) {
                        disposeHandle(filterRecord->parameters);
                        filterRecord->parameters = nullptr;
                    }
                    if (!blob.empty()) {
                        HostHandle h = newHandle(std::int32_t(blob.size()));
                        void* p = h ? filterRecord->handleProcs->lockProc(h, false) : nullptr;
                        if (p) {
                            std::memcpy(p, blob.data(), blob.size());
                            filterRecord->handleProcs->unlockProc(h);
                            filterRecord->parameters = h;
                        } else if (h) {
                            // The record takes over the handle only after it is filled; one that
                            // cannot be locked is still ours to dispose.
                            disposeHandle(h);
                        }
                    }
                } catch (const std::bad_alloc&) {
                    throw;
                } catch (const std::exception&) {
                    // best effort: the host keeps no parameters then
                }
            }
            // Tested again because the exchange above may have broken the link.
            if (linkOpen()) {
                if (globals->outputToNewLayer && dialogWanted())
                    globals->keepServerAlive();
                else
                    globals->exitServer();
            }
        } catch (const std::bad_alloc&) {
            lastSelectorResult = -108;
        }
    } else if (lastSelectorResult == -1) {
        // A failed render on a live link: still tell the program to go, so
        // no program is left running without its host.
        tellProgramToGo();
    }
    globals.reset();
    filterRecord = nullptr;
    releaseSuites();
    // Returns the earlier selector's result, so cleaning up does not turn a failure into a
    // success.
    return lastSelectorResult;
}
