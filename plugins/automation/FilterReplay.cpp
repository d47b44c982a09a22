// The notifier's handling of the filter's recorded event: recognition, the
// history state, the marker, and the replay onto a new layer or a smart
// object.

#include "plugins/automation/HostSuites.h"
#include "plugins/automation/StratofixPlugin.h"
#include "plugins/automation/StratofixResources.h"

#include <cstring>

namespace {

// Host errors the replay handles itself.
constexpr std::int32_t kErrorCannotMakeLayer = -25920;
// layerViaCopy answers this one by duplicating the layer instead.
constexpr std::int32_t kErrorLayerViaCopyImpossible = -25570;
// Raised by renameTargetLayer itself when the name cannot be made into a host string.
constexpr std::int32_t kErrorBadName = -50;
// Reported to the host for any exception that is neither RaisedPlugin nor HostStepError, a missing
// suite among them.
constexpr std::int32_t kStatusSuiteFailure = 0x66626172; // 'fbar'
// Identifiers at or above this are four-character codes, never the string
// identifier of a recorded filter event.
constexpr std::uint32_t kFirstFourCharCode = 0x20202020;

std::int32_t g_replayStatus = 0;

// What suspendHistoryProc gets through the host's untyped pointer. It owns neither member; both
// must outlive the SuspendHistory call.
struct HistoryData
{
    StratofixPlugin* plugin;
    HostDescriptor descriptor;
};

// Turns a host error into an exception, so that a sequence of steps stops at the first failure and
// the scoped handles are freed on the way out. Unlike record, it leaves lastHostError alone.
void raiseIf(std::int32_t error)
{
    if (error != 0)
        throw HostStepError{error};
}

std::uint32_t typeId(const char* stringId)
{
    std::uint32_t id = 0;
    raiseIf(controlSuite().StringIDToTypeID(stringId, &id));
    return id;
}

// Adds the target layer to a reference. Where the reference also names something inside the layer,
// such as a property or a filter, that part has to be put first, since references run from the
// innermost item outwards.
void referToTargetLayer(HostReference ref)
{
    raiseIf(referenceSuite().PutEnumerated(ref, hostCode("Lyr "), hostCode("Ordn"), hostCode("Trgt")));
}

// The result descriptor belongs to the caller even when it is not wanted, so it is held in a scope
// that frees it, also when the play fails.
void playSilently(std::uint32_t event, HostDescriptor descriptor)
{
    ScopedDescriptor result;
    raiseIf(controlSuite().Play(result.out(), event, descriptor, HostPlaySilent));
}

// Finds out by asking for the background's property of the target document: a successful Get means
// there is one. Any failure counts as no background and nothing is thrown for a host error, unlike
// in targetLayerIndex.
bool documentHasBackground()
{
    ScopedReference ref;
    HostActionReferenceSuite& refs = referenceSuite();
    if (refs.Make(ref.out()) || refs.PutProperty(ref.get(), hostCode("BckL"), hostCode("Bckg")) ||
        refs.PutEnumerated(ref.get(), hostCode("Dcmn"), hostCode("Ordn"), hostCode("Trgt")))
        return false;
    ScopedDescriptor result;
    return controlSuite().Get(result.out(), ref.get()) == 0;
}

std::uint32_t targetLayerIndex()
{
    ScopedReference ref;
    HostActionReferenceSuite& refs = referenceSuite();
    raiseIf(refs.Make(ref.out()));
    raiseIf(refs.PutProperty(ref.get(), hostCode("Prpr"), hostCode("ItmI")));
    referToTargetLayer(ref.get());
    ScopedDescriptor result;
    raiseIf(controlSuite().Get(result.out(), ref.get()));
    bool has = false;
    raiseIf(descriptorSuite().HasKey(result.get(), hostCode("ItmI"), &has));
    // A descriptor without the index gives no layer to work on, so the replay is stopped with a
    // general error.
    if (!has)
        throw HostStepError{-1};
    std::int32_t index = 0;
    // With a background, item 1 becomes 0 and item 3 becomes 2; without one, item 1 stays 1.
    raiseIf(descriptorSuite().GetInteger(result.get(), hostCode("ItmI"), &index));
    // Items count from 1 at the bottom; references count the layers above
    // the background from 1, the background itself being 0.
    return std::uint32_t(index - (documentHasBackground() ? 1 : 0));
}

// A key that must be present for the event to be the filter's.
bool present(HostDescriptor descriptor, const char (&key)[5])
{
    bool has = false;
    return descriptorSuite().HasKey(descriptor, hostCode(key), &has) == 0 && has;
}

// False means the value is missing or unreadable. replayFilter then gives up for a required flag
// and sets an optional one to false itself.
bool readBoolean(HostDescriptor descriptor, const char (&key)[5], bool& value)
{
    return getDescriptorValue(descriptor, hostCode(key), &value, nullptr) == 0;
}

// Runs inside the host's SuspendHistory call. Every exception is turned into a status here,
// because none may travel through the host's own frames.
std::int32_t suspendHistoryProc(void* data)
{
    auto* history = static_cast<HistoryData*>(data);
    std::int32_t status = 0;
    if (!history || !history->plugin) {
        status = std::int32_t(kCodeParm);
    } else {
        try {
            history->plugin->replayFilter(history->descriptor);
            status = 0;
        } catch (const RaisedPlugin&) {
            status = history->plugin->lastHostError;
        } catch (const HostStepError& error) {
            status = error.code;
        } catch (...) {
            status = kStatusSuiteFailure;
        }
    }
    g_replayStatus = status;
    return status;
}

} // namespace

// Lets through only events that look like the filter's own record, with the cheap tests first: the
// number's range, the identifier's prefix, the version, then the required keys. Other events
// return quietly, since the notifier also sees actions that have nothing to do with the filter.
void StratofixPlugin::onRecordedEvent(std::uint32_t event, HostDescriptor descriptor)
{
    // For example, the code 'CpTL' is 0x4370544C, which is above the limit, so that event is
    // dropped without a string look-up.
    if (event >= kFirstFourCharCode)
        return;
    char stringId[1000] = {};
    if (controlSuite().TypeIDToStringID(event, stringId, sizeof stringId) != 0)
        return;
    // Keeps strncmp inside the buffer even if the host filled it to the last byte.
    stringId[sizeof stringId - 1] = 0;
    // Only the prefix is compared, so any identifier that begins with the scope passes.
    if (std::strncmp(stringId, kFilterScope, std::strlen(kFilterScope)) != 0)
        return;
    if (!descriptor)
        return;
    char version[10] = {};
    std::uint32_t capacity = sizeof version;
    // The whole text has to match: "6" passes, "6.1" or "60" does not.
    if (getDescriptorValue(descriptor, hostCode("NLav"), version, &capacity) != 0 || std::strcmp(version, "6") != 0)
        return;
    // replayFilter also reads NLdu, NLde, NLln and NLlo, but it can do without them, so they are
    // not demanded here.
    if (!present(descriptor, "NLab") || !present(descriptor, "NLis") || !present(descriptor, "NLfn") ||
        !present(descriptor, "NLfi"))
        return;

    HostActionReferenceSuite& refs = referenceSuite();
    ScopedReference document;
    if (refs.Make(document.out()) ||
        refs.PutEnumerated(document.get(), hostCode("Dcmn"), hostCode("Ordn"), hostCode("Trgt")))
        return;
    const std::vector<std::uint16_t> name = utf8ToUtf16(loadMessageString(1));
    HostZString historyName = nullptr;
    if (zstringSuite().MakeFromUnicode(name.data(), name.size(), &historyName) != 0 || !historyName)
        return;
    // Released however the rest ends.
    struct ReleaseName
    {
        // Release can throw when the string suite is unavailable. An exception leaving a
        // destructor would end the process, so it is swallowed.
        HostZString z;
        ~ReleaseName()
        {
            try {
                zstringSuite().Release(z);
            } catch (const SuiteFailure&) {
            }
        }
    } releaseName{historyName};
    // The marker is in the registry while the replay runs. Failing to make it does not stop the
    // replay.
    ScopedDescriptor marker;
    if (descriptorSuite().Make(marker.out()) == 0 &&
        descriptorSuite().PutBoolean(marker.get(), hostCode("1234"), true) == 0)
        registrySuite().Register(kReplayMarkerId, marker.get(), false);

    // This record lives on the stack, which relies on the host running the procedure before
    // SuspendHistory returns.
    HistoryData data{this, descriptor};
    controlSuite().SuspendHistory(document.get(), suspendHistoryProc, &data, historyName);

    // Reached whatever status SuspendHistory returned, so a failed replay does not leave the
    // marker behind.
    registrySuite().Erase(kReplayMarkerId);
    g_replayStatus = 0;
}

// Like raiseIf, but keeps the code in lastHostError before throwing. A success leaves the earlier
// code as it was.
std::int32_t StratofixPlugin::record(std::int32_t error)
{
    if (error != 0) {
        lastHostError = error;
        throw HostStepError{error};
    }
    return 0;
}

// Works in a fixed order: read the flags, prepare the layer, name it and set its opacity, play the
// filter, then tidy up. The later steps act on whatever layer is the target by then, so they
// depend on the layer steps before them. A missing filter identifier, NLis or NLab returns 0
// before the document is touched.
std::int32_t StratofixPlugin::replayFilter(HostDescriptor descriptor)
{
    std::uint32_t count = 0;
    if (!descriptor || descriptorSuite().GetCount(descriptor, &count) != 0)
        throw RaisedPlugin{};
    char filterId[512] = {};
    std::uint32_t capacity = sizeof filterId;
    if (getDescriptorValue(descriptor, hostCode("NLfi"), filterId, &capacity) != 0)
        return 0;
    bool isolated = false, above = false, copyAgain = false, duplicate = false;
    if (!readBoolean(descriptor, "NLis", isolated) || !readBoolean(descriptor, "NLab", above))
        return 0;
    if (!readBoolean(descriptor, "NLdu", copyAgain))
        copyAgain = false;
    if (!readBoolean(descriptor, "NLde", duplicate))
        duplicate = false;

    // Taken before any layer is added. It is used again after the play only for a smart object,
    // where no layer is added and the index still holds.
    const std::uint32_t layerIndex = targetLayerIndex();
    const std::uint32_t smartObjectId = typeId("smartObject");
    bool smartObject = false;
    {
        ScopedDescriptor object;
        std::int32_t classId = 0;
        // Both tests are needed: the property must be readable and its class must really be the
        // smart object's.
        smartObject =
            getLayerProperty(layerIndex, hostCode("Lyr "), std::int32_t(smartObjectId), object.out(), &classId) == 0 &&
            std::uint32_t(classId) == smartObjectId;
    }

    if (!smartObject) {
        try {
            // Without NLab, the target is copied first unless NLis is set, and even then if it is
            // the background (index 0). Setting isolated afterwards makes the copy's transparency
            // the selection below. For example, with all four flags false the layer is copied, its
            // transparency selected and a new layer made below the copy.
            if (!above && (!isolated || (documentHasBackground() && targetLayerIndex() == 0))) {
                layerViaCopy();
                isolated = true;
            }
            // NLdu wins over NLde when both are set; a new empty layer is made only when neither
            // is.
            if (copyAgain) {
                layerViaCopy();
            } else if (duplicate) {
                duplicateTargetLayer();
            } else {
                if (isolated)
                    selectLayerTransparency();
                makeNewLayer(!above);
            }
        } catch (const HostStepError& error) {
            // Only this error is shown to the user, after which the replay goes on with the
            // current target layer. Any other error ends the replay through suspendHistoryProc.
            if (error.code != kErrorCannotMakeLayer)
                throw;
            showMessageBox(loadMessageString(0), loadMessageString(2), 0);
        }
    }

    {
        HostZString layerName = nullptr;
        // The name is optional. The host string has to be released on both paths, after the
        // conversion and when it throws; the rename then works from the program's own copy.
        if (descriptorSuite().GetZString(descriptor, hostCode("NLln"), &layerName) == 0 && layerName) {
            std::string text;
            try {
                text = zstringToUtf8(layerName);
            } catch (...) {
                zstringSuite().Release(layerName);
                throw;
            }
            zstringSuite().Release(layerName);
            renameTargetLayer(text);
        }
    }
    std::int32_t opacity = 0;
    if (descriptorSuite().GetInteger(descriptor, hostCode("NLlo"), &opacity) == 0)
        setTargetLayerOpacity(opacity);

    // The record holds the filter's string identifier because the numeric one is assigned by the
    // running host and has to be looked up again.
    std::uint32_t filterEvent = 0;
    record(controlSuite().StringIDToTypeID(filterId, &filterEvent));
    {
        ScopedDescriptor replay;
        record(descriptorSuite().Make(replay.out()));
        // An ordinary layer gets NLap true and no NLsl; a smart object gets NLap false and NLsl
        // true.
        record(descriptorSuite().PutBoolean(replay.get(), hostCode("NLap"), !smartObject));
        if (smartObject)
            record(descriptorSuite().PutBoolean(replay.get(), hostCode("NLsl"), true));
        ScopedDescriptor result;
        record(controlSuite().Play(result.out(), filterEvent, replay.get(), HostPlaySilent));
    }
    // Counted after the play, so that a filter the play added is included. The count itself serves
    // as the index: with three filters, number 3 is deleted.
    if (smartObject)
        deleteSmartFilter(smartFilterCount(layerIndex));
    // For an ordinary layer this mirrors the branch that selected the transparency, with isolated
    // as it stands after the copy step. A smart object is deselected in any case.
    if ((isolated && !copyAgain && !duplicate) || smartObject)
        deselect();
    return 0;
}

// Calls Play directly instead of playSilently, because it needs the error code to choose between
// the fallback and a throw.
void StratofixPlugin::layerViaCopy()
{
    ScopedDescriptor result;
    const std::int32_t error =
        controlSuite().Play(result.out(), std::uint32_t(hostCode("CpTL")), nullptr, HostPlaySilent);
    if (error == kErrorLayerViaCopyImpossible)
        duplicateTargetLayer();
    else
        raiseIf(error);
}

void StratofixPlugin::makeNewLayer(bool below)
{
    HostActionReferenceSuite& refs = referenceSuite();
    ScopedReference ref;
    record(refs.Make(ref.out()));
    record(refs.PutClass(ref.get(), hostCode("Lyr ")));
    ScopedDescriptor descriptor;
    record(descriptorSuite().Make(descriptor.out()));
    record(descriptorSuite().PutReference(descriptor.get(), hostCode("null"), ref.get()));
    // This key has no four-character code here, so its number is looked up by name on each call.
    std::uint32_t belowKey = 0;
    record(controlSuite().StringIDToTypeID("below", &belowKey));
    record(descriptorSuite().PutBoolean(descriptor.get(), std::int32_t(belowKey), below));
    ScopedDescriptor result;
    record(controlSuite().Play(result.out(), std::uint32_t(hostCode("Mk  ")), descriptor.get(), HostPlaySilent));
}

// Plays a "set" command whose target, under 'null', is the selection and whose new value, under 'T
// ', is the target layer's transparency channel. deselect later uses the same target.
void StratofixPlugin::selectLayerTransparency()
{
    HostActionReferenceSuite& refs = referenceSuite();
    ScopedDescriptor descriptor;
    raiseIf(descriptorSuite().Make(descriptor.out()));
    ScopedReference selection;
    raiseIf(refs.Make(selection.out()));
    raiseIf(refs.PutProperty(selection.get(), hostCode("Chnl"), hostCode("fsel")));
    raiseIf(descriptorSuite().PutReference(descriptor.get(), hostCode("null"), selection.get()));
    ScopedReference transparency;
    raiseIf(refs.Make(transparency.out()));
    raiseIf(refs.PutEnumerated(transparency.get(), hostCode("Chnl"), hostCode("Chnl"), hostCode("Trsp")));
    raiseIf(descriptorSuite().PutReference(descriptor.get(), hostCode("T   "), transparency.get()));
    playSilently(std::uint32_t(hostCode("setd")), descriptor.get());
}

void StratofixPlugin::duplicateTargetLayer()
{
    ScopedDescriptor descriptor;
    raiseIf(descriptorSuite().Make(descriptor.out()));
    ScopedReference layer;
    raiseIf(referenceSuite().Make(layer.out()));
    referToTargetLayer(layer.get());
    raiseIf(descriptorSuite().PutReference(descriptor.get(), hostCode("null"), layer.get()));
    raiseIf(descriptorSuite().PutInteger(descriptor.get(), hostCode("Vrsn"), 2));
    playSilently(std::uint32_t(hostCode("Dplc")), descriptor.get());
}

void StratofixPlugin::renameTargetLayer(const std::string& name)
{
    ScopedDescriptor descriptor;
    raiseIf(descriptorSuite().Make(descriptor.out()));
    ScopedReference layer;
    raiseIf(referenceSuite().Make(layer.out()));
    referToTargetLayer(layer.get());
    raiseIf(descriptorSuite().PutReference(descriptor.get(), hostCode("null"), layer.get()));
    ScopedDescriptor object;
    raiseIf(descriptorSuite().Make(object.out()));
    const std::vector<std::uint16_t> units = utf8ToUtf16(name);
    HostZString text = nullptr;
    if (zstringSuite().MakeFromUnicode(units.data(), units.size(), &text) != 0 || !text)
        throw HostStepError{kErrorBadName};
    // The result is kept and checked only after the release, so a failing put does not leak the
    // string.
    const std::int32_t put = descriptorSuite().PutZString(object.get(), hostCode("Nm  "), text);
    zstringSuite().Release(text);
    raiseIf(put);
    raiseIf(descriptorSuite().PutObject(descriptor.get(), hostCode("T   "), hostCode("Lyr "), object.get()));
    playSilently(std::uint32_t(hostCode("setd")), descriptor.get());
}

// The percentage goes to the host as it was recorded, with no range check: 50 is sent as 50.0 with
// the percent unit.
void StratofixPlugin::setTargetLayerOpacity(std::int32_t percent)
{
    ScopedDescriptor descriptor;
    raiseIf(descriptorSuite().Make(descriptor.out()));
    ScopedReference layer;
    raiseIf(referenceSuite().Make(layer.out()));
    referToTargetLayer(layer.get());
    raiseIf(descriptorSuite().PutReference(descriptor.get(), hostCode("null"), layer.get()));
    ScopedDescriptor object;
    raiseIf(descriptorSuite().Make(object.out()));
    raiseIf(descriptorSuite().PutUnitFloat(object.get(), hostCode("Opct"), hostCode("#Prc"), double(percent)));
    raiseIf(descriptorSuite().PutObject(descriptor.get(), hostCode("T   "), hostCode("Lyr "), object.get()));
    playSilently(std::uint32_t(hostCode("setd")), descriptor.get());
}

// Goes down from the layer's descriptor to its smart object and from there to the filter list. A
// failure on the way throws, while a failing count is stored in lastHostError and gives 0.
std::uint32_t StratofixPlugin::smartFilterCount(std::uint32_t index)
{
    ScopedDescriptor layer;
    record(getLayerProperty(index, hostCode("Lyr "), 0, layer.out(), nullptr));
    const std::int32_t smartObjectKey = std::int32_t(typeId("smartObject"));
    ScopedDescriptor object;
    std::int32_t classId = 0;
    record(descriptorSuite().GetObject(layer.get(), smartObjectKey, &classId, object.out()));
    ScopedList filters;
    record(descriptorSuite().GetList(object.get(), std::int32_t(typeId("filterFX")), filters.out()));
    std::uint32_t count = 0;
    if (std::int32_t error = listSuite().GetCount(filters.get(), &count)) {
        lastHostError = error;
        return 0;
    }
    return count;
}

void StratofixPlugin::deleteSmartFilter(std::uint32_t index)
{
    ScopedDescriptor descriptor;
    raiseIf(descriptorSuite().Make(descriptor.out()));
    ScopedReference ref;
    raiseIf(referenceSuite().Make(ref.out()));
    // The filter's index goes in before the layer that holds it, from the inside outwards.
    raiseIf(referenceSuite().PutIndex(ref.get(), std::int32_t(typeId("filterFX")), index));
    referToTargetLayer(ref.get());
    raiseIf(descriptorSuite().PutReference(descriptor.get(), hostCode("null"), ref.get()));
    playSilently(std::uint32_t(hostCode("Dlt ")), descriptor.get());
}

void StratofixPlugin::deselect()
{
    ScopedDescriptor descriptor;
    raiseIf(descriptorSuite().Make(descriptor.out()));
    ScopedReference selection;
    raiseIf(referenceSuite().Make(selection.out()));
    raiseIf(referenceSuite().PutProperty(selection.get(), hostCode("Chnl"), hostCode("fsel")));
    raiseIf(descriptorSuite().PutReference(descriptor.get(), hostCode("null"), selection.get()));
    // The same "set" command as in selectLayerTransparency, but with the value "none" in place of
    // a channel, which clears the selection.
    raiseIf(descriptorSuite().PutEnumerated(descriptor.get(), hostCode("T   "), hostCode("Ordn"), hostCode("None")));
    playSilently(std::uint32_t(hostCode("setd")), descriptor.get());
}
