// The plug-in's one export and the dispatch of the host's selectors.

#include "plugins/filter/FilterGlobals.h"
#include "plugins/filter/FilterSelectors.h"
#include "plugins/filter/PluginState.h"

#include <new>
#include <stdexcept>

namespace {

void prepare(std::int16_t* result)
{
    // The operating-system check has no Linux counterpart: every kernel we
    // build for serves the link. The memory limit stays.
    if (filterRecord->maxSpace > 52428800)
        filterRecord->maxSpace = 52428800;
    *result = 0;
}

void pluginMain(std::int16_t selector, FilterRecord* record, std::intptr_t*, std::int16_t* result)
{
    if (selector == SelectorAbout || !record || !result)
        return;
    filterRecord = record;
    spBasic = record->sSPBasic;
    if (spBasic)
        acquireSuites();
    if (record->bigDocumentData)
        record->bigDocumentData->PluginUsing32BitCoordinates = 1;
    try {
        if (!globals) {
            globals = std::make_unique<FilterGlobals>();
            globals->onCreated();
        }
        switch (selector) {
        case SelectorParameters: *result = 0; break;
        case SelectorPrepare: prepare(result); break;
        case SelectorStart: {
            const int r = doFilterStart();
            *result = std::int16_t(r);
            if (r != 0) {
                lastSelectorResult = r;
                doFilterFinish();
            }
            break;
        }
        case SelectorContinue:
            lastSelectorResult = doFilterContinue();
            *result = std::int16_t(lastSelectorResult);
            break;
        case SelectorFinish: *result = std::int16_t(doFilterFinish()); break;
        default: break;
        }
    } catch (const std::bad_alloc&) {
        tellProgramToGo();
        globals.reset();
        *result = -108;
    } catch (const std::exception& e) {
        // Link failures and the IPC layer's own exceptions alike: no
        // exception may cross into the host. A program that was started
        // is told to go, so none is left behind, and the user hears why
        // the filter stopped: the host has only the code.
        tellProgramToGo();
        globals.reset();
        *result = -1;
        showErrorBox(linkFailureMessage(e.what()));
    } catch (...) {
        tellProgramToGo();
        globals.reset();
        *result = -1;
        showErrorBox(linkFailureMessage(nullptr));
    }
    releaseSuites();
}

// The library is unloaded with its globals: close the link first.
__attribute__((destructor)) void onUnload()
{
    globals.reset();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void LumetraEntryPoint(std::int16_t selector, FilterRecord* record,
                                                                         std::intptr_t* data, std::int16_t* result)
{
    pluginMain(selector, record, data, result);
}
