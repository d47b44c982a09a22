/*
 * Plays the host's side of the automation interface for tests: it loads plug-in libraries, sends
 * them messages and answers their suite calls from a small layer model. A plug-in gets the suites
 * through the basic suite in its message; their free functions find the current SimActionHost
 * through one global pointer and forward to it. A played event is logged, may fail by injection,
 * then runs the filter, the plug-in's own command or a layer event, and on success is told to the
 * registered listeners. The layer stack, target index and selection are shared by plays, queries
 * and flattening. Reference and list handles live in global sets, so stale ones are refused and
 * leaks can be counted.
 */
#include "SimActionHost.h"

#include "SimActionSuites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <set>

// ---------------------------------------------------------------------------
// Host records of the automation suites.

struct HostReferenceRecord
{
    // The forms keep the order in which they were put: the wanted property or item comes first and
    // its container last, which is how get() reads them.
    SimReferenceData data;
};
struct HostListRecord
{
    std::vector<SimValue> items;
};
struct HostPluginRecord
{
    // The position of the owning copy in m_copies. It stays right because copies are marked
    // unloaded but not removed from that list.
    int copy;
};

namespace {

// The suites are plain function tables without a context argument, so their functions reach the
// host through this pointer. A host must exist while a plug-in calls them.
SimActionHost* g_action = nullptr;
// Handles given out and not yet freed. Membership is tested before a handle is dereferenced, so a
// freed or foreign pointer becomes an error code instead of a bad read.
std::set<HostReferenceRecord*> g_references;
std::set<HostListRecord*> g_lists;

constexpr std::int32_t kNoSuchThing = -1715; // the host's "no such key or element"

// Reads the code from its highest byte down, so 0x4C797220 becomes "Lyr " with its trailing space.
std::string fourChars(std::uint32_t code)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(char((code >> shift) & 0xFF));
    return s;
}

// Converts host text for logs, layer names and the plug-in's char buffers, joining surrogate pairs
// into one code point before encoding.
std::string utf8(const std::u16string& text)
{
    std::vector<std::uint16_t> units(text.begin(), text.end());
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
            // A pair carries ten bits in each half above 0x10000: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600. The extra step of i keeps the second half from being
            // encoded again.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            // Each continuation byte holds six bits and the lead byte the rest: 0xE9 becomes C3
            // A9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The way back from utf8(), used to put layer and filter names into descriptors. A sequence cut
// off by the end of the text is decoded from the bytes there are, without reading past the end.
std::u16string utf16(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t v = c;
        // The lead byte tells how many continuation bytes follow: 0xE2 is followed by two, and the
        // mask below then keeps its low four bits.
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        v &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        for (int k = 1; k <= extra && i + std::size_t(k) < text.size(); ++k)
            v = (v << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(extra) + 1;
        if (v >= 0x10000) {
            // Code points above 0xFFFF need two units: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits give D83D and whose lower ten bits give DE00.
            v -= 0x10000;
            out.push_back(char16_t(0xD800 + (v >> 10)));
            out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(char16_t(v));
        }
    }
    return out;
}

// Six significant digits without trailing zeros, so an opacity of 50.0 reads "50" in the log and
// rounding noise far behind the point does not show.
std::string number(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The getters are strict about types: a value stored under the key with another type counts as
// absent, just like a missing key or a handle without data.
const SimValue* typedValue(HostDescriptor d, std::int32_t key, std::int32_t type)
{
    const SimDescriptorData* data = simDescriptorData(d);
    const SimValue* v = data ? data->find(key) : nullptr;
    return v && v->type == type ? v : nullptr;
}

std::int32_t putValue(HostDescriptor d, std::int32_t key, const SimValue& v)
{
    SimDescriptorData* data = simDescriptorData(d);
    if (!data)
        return -1;
    data->put(key, v);
    return 0;
}

// Wraps a copy of the data in a new handle that belongs to the caller until refFree. Registering
// it here is what makes the other reference functions accept it.
HostReference makeReference(const SimReferenceData& data)
{
    auto* r = new HostReferenceRecord{data};
    g_references.insert(r);
    return r;
}

// --- action control ---
std::int32_t acPlay(HostDescriptor* result, std::uint32_t event, HostDescriptor d, std::int32_t option)
{
    return g_action->play(result, event, d, option);
}
std::int32_t acGet(HostDescriptor* result, HostReference r)
{
    return g_action->get(result, r);
}
// A string not seen before is given a new id, so asking about an unknown name succeeds; see
// typeId().
std::int32_t acStringToType(const char* id, std::uint32_t* type)
{
    if (!id || !type)
        return -1;
    *type = g_action->typeId(id);
    return 0;
}
// Looks for a registered name first and falls back to the four characters of the code. The result
// is always terminated and is cut to fit: with a length of 4, "Lyr " is returned as "Lyr".
std::int32_t acTypeToString(std::uint32_t type, char* id, std::uint32_t length)
{
    if (!id || length == 0)
        return -1;
    std::string s = g_action->stringId(type);
    if (s.empty()) {
        // 0x20202020 is four spaces, so a smaller number cannot be four printable characters. The
        // ids typeId() hands out start at 0x1000 and fall in this range; one that has no name here
        // is unknown.
        if (type < 0x20202020)
            return kNoSuchThing;
        s = fourChars(type);
    }
    const std::size_t n = std::min<std::size_t>(s.size(), length - 1);
    std::memcpy(id, s.data(), n);
    id[n] = 0;
    return 0;
}
std::int32_t acAddNotify(HostPluginRef self, std::uint32_t event, HostNotifyProc proc, void* data)
{
    return g_action->addNotify(self, event, proc, data);
}
std::int32_t acRemoveNotify(HostPluginRef self, std::uint32_t event)
{
    return g_action->removeNotify(self, event);
}
std::int32_t acSuspendHistory(HostReference document, HostSuspendHistoryProc proc, void* data, HostZString name)
{
    return g_action->suspendHistory(document, proc, data, name);
}

// --- action references ---
std::int32_t refMake(HostReference* r)
{
    if (!r)
        return -1;
    *r = makeReference(SimReferenceData());
    return 0;
}
std::int32_t refFree(HostReference r)
{
    // Erasing from the set is test and removal in one: a second free of the same handle finds
    // nothing and returns an error before the delete.
    if (!r || g_references.erase(r) == 0)
        return -1;
    delete r;
    return 0;
}
// Appends, so the order of the plug-in's put calls is the order of the forms, and get() and the
// layer events depend on it.
std::int32_t refPut(HostReference r, const SimReferenceForm& form)
{
    if (!r || !g_references.count(r))
        return -1;
    r->data.forms.push_back(form);
    return 0;
}
std::int32_t refPutClass(HostReference r, std::int32_t desiredClass)
{
    SimReferenceForm f;
    f.kind = SimReferenceForm::Class;
    f.desiredClass = desiredClass;
    return refPut(r, f);
}
// The index is stored as given. For layers its meaning depends on whether there is a background,
// which layerPosition() settles when the reference is used.
std::int32_t refPutIndex(HostReference r, std::int32_t desiredClass, std::uint32_t index)
{
    SimReferenceForm f;
    f.kind = SimReferenceForm::Index;
    f.desiredClass = desiredClass;
    f.index = index;
    return refPut(r, f);
}
std::int32_t refPutEnumerated(HostReference r, std::int32_t desiredClass, std::int32_t type, std::int32_t value)
{
    SimReferenceForm f;
    f.kind = SimReferenceForm::Enumerated;
    f.desiredClass = desiredClass;
    f.enumType = type;
    f.enumValue = value;
    return refPut(r, f);
}
std::int32_t refPutProperty(HostReference r, std::int32_t desiredClass, std::int32_t key)
{
    SimReferenceForm f;
    f.kind = SimReferenceForm::Property;
    f.desiredClass = desiredClass;
    f.key = key;
    return refPut(r, f);
}

// --- action lists ---
std::int32_t listFree(HostList l)
{
    if (!l || g_lists.erase(l) == 0)
        return -1;
    delete l;
    return 0;
}
// The count is of the list's own snapshot, taken when the list was fetched, so later changes to
// the descriptor do not show in it.
std::int32_t listCount(HostList l, std::uint32_t* n)
{
    if (!l || !n || !g_lists.count(l))
        return -1;
    *n = std::uint32_t(l->items.size());
    return 0;
}

// --- the registry as the automation plug-in reaches it: logged ---
std::int32_t regStore(const char* id, HostDescriptor d, bool persistent)
{
    // These three go through the host instead of straight to the simulator's registry, so that
    // each access leaves a log line and a store can be made to fail.
    return g_action->store(id, d, persistent);
}
std::int32_t regErase(const char* id)
{
    return g_action->erase(id);
}
std::int32_t regFetch(const char* id, HostDescriptor* d)
{
    return g_action->fetch(id, d);
}

// --- the basic suite of the automation messages ---
std::int32_t basicAcquire(const char* name, std::int32_t version, const void** suite)
{
    if (!name || !suite)
        return -1;
    std::int32_t error = 0;
    *suite = g_action->acquire(name, version, &error);
    return error;
}
// Returns success even without a matching acquire; the surplus shows up as a negative count in
// suitesBalanced().
std::int32_t basicRelease(const char* name, std::int32_t version)
{
    if (!name)
        return -1;
    g_action->release(name, version);
    return 0;
}
std::int32_t basicIsEqual(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0 ? 1 : 0;
}

// The tables are filled by position, so the order here has to follow the order of the members in
// the suite structs.
HostActionControlSuite g_controlSuite{acPlay,      acGet,          acStringToType,  acTypeToString,
                                      acAddNotify, acRemoveNotify, acSuspendHistory};
HostActionReferenceSuite g_referenceSuite{refMake, refFree, refPutClass, refPutIndex, refPutEnumerated, refPutProperty};
HostActionListSuite g_listSuite{listFree, listCount};
HostDescriptorRegistrySuite g_loggedRegistry{regStore, regErase, regFetch};
// Every loaded copy holds the address of this table in its message, so it has to outlive the hosts
// and libraries; static storage sees to that.
HostSPBasicSuite g_actionBasic{basicAcquire, basicRelease, basicIsEqual};

// Receives the plug-in's messages in place of a dialog and keeps them twice: as pairs for direct
// checks and as log lines, where their order among the other calls can be seen. Without a current
// host a message is dropped.
void messageSink(const char* caption, const char* text, std::intptr_t)
{
    if (!g_action)
        return;
    g_action->messages.emplace_back(caption ? caption : "", text ? text : "");
    g_action->log.push_back(std::string("message ") + (caption ? caption : "") + ": " + (text ? text : ""));
}

bool isForm(const SimReferenceForm& f, SimReferenceForm::Kind kind, std::int32_t desiredClass)
{
    return f.kind == kind && f.desiredClass == desiredClass;
}
// True for a form that means "the current one" of a class, such as the target layer or document.
// The array size of 5 is four characters plus the terminator, so a code of another length does not
// compile.
bool isTarget(const SimReferenceForm& f, const char (&desiredClass)[5])
{
    return isForm(f, SimReferenceForm::Enumerated, hostCode(desiredClass)) && f.enumType == hostCode("Ordn") &&
           f.enumValue == hostCode("Trgt");
}

SimValue boolean(bool b)
{
    SimValue v;
    v.type = HostTypeBoolean;
    v.integer = b ? 1 : 0;
    return v;
}
SimValue integer(std::int64_t i)
{
    SimValue v;
    v.type = HostTypeInteger;
    v.integer = i;
    return v;
}

} // namespace

// Counts references and lists together; descriptors are not included. Zero after a test means that
// the plug-in freed every such handle it was given.
int simLiveActionHandles()
{
    return int(g_references.size() + g_lists.size());
}

// ---------------------------------------------------------------------------
// The descriptor operations of the automation plug-in

std::int32_t simDescPutUnitFloat(HostDescriptor d, std::int32_t key, std::int32_t unit, double value)
{
    SimValue v;
    v.type = HostTypeUnitFloat;
    v.classId = unit;
    v.real = value;
    return putValue(d, key, v);
}
// The enumeration's type is kept in classId and its value in integer; the getter and the log text
// rely on that split.
std::int32_t simDescPutEnumerated(HostDescriptor d, std::int32_t key, std::int32_t type, std::int32_t value)
{
    SimValue v;
    v.type = HostTypeEnumerated;
    v.classId = type;
    v.integer = value;
    return putValue(d, key, v);
}
std::int32_t simDescPutReference(HostDescriptor d, std::int32_t key, HostReference r)
{
    if (!r || !g_references.count(r))
        return -1;
    SimValue v;
    v.type = HostTypeReference;
    // Stores a copy, so the plug-in may free its reference or add forms to it afterwards without
    // changing the descriptor.
    v.reference = std::make_shared<SimReferenceData>(r->data);
    return putValue(d, key, v);
}
// The descriptor is copied into the value, so the caller keeps its own handle to object and still
// has to free it.
std::int32_t simDescPutObject(HostDescriptor d, std::int32_t key, std::int32_t classId, HostDescriptor object)
{
    const SimDescriptorData* data = simDescriptorData(object);
    if (!data)
        return -1;
    SimValue v;
    v.type = HostTypeObject;
    v.classId = classId;
    v.object = std::make_shared<SimDescriptorData>(*data);
    return putValue(d, key, v);
}
// Copies the text as UTF-8, where maxLength counts the terminator too: "Layer 1" with a maxLength
// of 6 arrives as "Layer".
std::int32_t simDescGetString(HostDescriptor d, std::int32_t key, char* value, std::uint32_t maxLength)
{
    const SimValue* v = typedValue(d, key, HostTypeText);
    if (!v || !value || maxLength == 0)
        return kNoSuchThing;
    const std::string text = utf8(v->text);
    const std::size_t n = std::min<std::size_t>(text.size(), maxLength - 1);
    std::memcpy(value, text.data(), n);
    value[n] = 0;
    return 0;
}
// The length is in UTF-8 bytes without the terminator, so a caller needs one byte more for
// simDescGetString. A single "é" counts as 2.
std::int32_t simDescGetStringLength(HostDescriptor d, std::int32_t key, std::uint32_t* length)
{
    const SimValue* v = typedValue(d, key, HostTypeText);
    if (!v || !length)
        return kNoSuchThing;
    *length = std::uint32_t(utf8(v->text).size());
    return 0;
}
std::int32_t simDescGetUnitFloat(HostDescriptor d, std::int32_t key, std::int32_t* unit, double* value)
{
    const SimValue* v = typedValue(d, key, HostTypeUnitFloat);
    if (!v || !unit || !value)
        return kNoSuchThing;
    *unit = v->classId;
    *value = v->real;
    return 0;
}
std::int32_t simDescGetEnumerated(HostDescriptor d, std::int32_t key, std::int32_t* type, std::int32_t* value)
{
    const SimValue* v = typedValue(d, key, HostTypeEnumerated);
    if (!v || !type || !value)
        return kNoSuchThing;
    *type = v->classId;
    *value = std::int32_t(v->integer);
    return 0;
}
namespace {
// Shared by the plain and the global object getters, which differ only in the type they accept;
// neither finds the other's values. Each success creates a new descriptor handle that the caller
// has to free.
std::int32_t getObjectOfType(HostDescriptor d, std::int32_t key, std::int32_t type, std::int32_t* classId,
                             HostDescriptor* object)
{
    const SimValue* v = typedValue(d, key, type);
    if (!v || !classId || !object || !v->object)
        return kNoSuchThing;
    *classId = v->classId;
    *object = simMakeDescriptor(*v->object);
    return 0;
}
} // namespace
std::int32_t simDescGetObject(HostDescriptor d, std::int32_t key, std::int32_t* classId, HostDescriptor* object)
{
    return getObjectOfType(d, key, HostTypeObject, classId, object);
}
std::int32_t simDescGetGlobalObject(HostDescriptor d, std::int32_t key, std::int32_t* classId, HostDescriptor* object)
{
    return getObjectOfType(d, key, HostTypeGlobalObject, classId, object);
}
std::int32_t simDescGetClass(HostDescriptor d, std::int32_t key, std::int32_t* classId)
{
    const SimValue* v = typedValue(d, key, HostTypeClass);
    // Unlike objects, a plain and a global class are read through one getter, and the caller is
    // not told which of the two was stored.
    if (!v)
        v = typedValue(d, key, HostTypeGlobalClass);
    if (!v || !classId)
        return kNoSuchThing;
    *classId = v->classId;
    return 0;
}
std::int32_t simDescGetList(HostDescriptor d, std::int32_t key, HostList* list)
{
    const SimValue* v = typedValue(d, key, HostTypeList);
    if (!v || !list)
        return kNoSuchThing;
    // A list value without contents is handed out as an empty list and not as an error. The handle
    // holds its own copy of the items and has to be freed with listFree.
    auto* l = new HostListRecord{v->list ? *v->list : std::vector<SimValue>()};
    g_lists.insert(l);
    *list = l;
    return 0;
}
std::int32_t simDescGetReference(HostDescriptor d, std::int32_t key, HostReference* reference)
{
    const SimValue* v = typedValue(d, key, HostTypeReference);
    if (!v || !reference || !v->reference)
        return kNoSuchThing;
    *reference = makeReference(*v->reference);
    return 0;
}
std::int32_t simDescGetAlias(HostDescriptor, std::int32_t, HostHandle*)
{
    return kNoSuchThing; // the simulator stores no aliases
}
// Takes large integers only; a value stored as an ordinary integer is reported as missing.
std::int32_t simDescGetInteger64(HostDescriptor d, std::int32_t key, std::int64_t* value)
{
    const SimValue* v = typedValue(d, key, HostTypeLargeInteger);
    if (!v || !value)
        return kNoSuchThing;
    *value = v->integer;
    return 0;
}

// ---------------------------------------------------------------------------
// The automation host

SimActionHost::SimActionHost(HostSimulator& filterHost)
    : m_host(filterHost)
{
    // The host built last receives the suite calls.
    g_action = this;
}

// Unloads the copies while g_action still points here, because a plug-in may call its suites, for
// instance to remove its notifiers, while it handles the unload message.
SimActionHost::~SimActionHost()
{
    for (std::size_t i = 0; i < m_copies.size(); ++i)
        if (m_copies[i].loaded)
            unloadCopy(int(i));
    // The records go last: during the unloading above, copyOf() still looks them up by address.
    // This also frees those of copies that were unloaded earlier.
    for (Copy& c : m_copies)
        delete c.message.self;
    // A host built later may have taken the pointer over, and its registration must survive the
    // end of this one.
    if (g_action == this)
        g_action = nullptr;
}

// Loads one plug-in library and prepares its message without sending anything yet. Returns the
// index that the other calls take, or -1 with the reason in error and nothing added to m_copies.
int SimActionHost::loadCopy(const std::string& path, std::string& error)
{
    Copy copy;
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of a test, and RTLD_LOCAL
    // keeps the symbols of one copy from satisfying those of another. Opening the same file twice
    // yields the same library, so copies with separate static data need separate files.
    copy.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!copy.library) {
        error = dlerror();
        return -1;
    }
    copy.entry = reinterpret_cast<HostAutomationEntryPoint>(dlsym(copy.library, "AutoPluginMain"));
    if (!copy.entry) {
        error = "No entry point AutoPluginMain in " + path;
        dlclose(copy.library);
        return -1;
    }
    using SetSink = void (*)(void (*)(const char*, const char*, std::intptr_t));
    // The sink is optional: a library that does not export the setter is loaded all the same, and
    // its messages are then not recorded here.
    if (auto setSink = reinterpret_cast<SetSink>(dlsym(copy.library, "StratofixSetMessageSink")))
        setSink(messageSink);
    // Taken before the push_back, so it equals the position the copy is about to get, and the
    // plug-in's record carries the same number.
    const int index = int(m_copies.size());
    copy.message.checkValue = 0;
    copy.message.self = new HostPluginRecord{index};
    // Stays null until the plug-in sets it during a message. play() takes a non-null value as the
    // mark of a copy that can receive its command.
    copy.message.globals = nullptr;
    copy.message.basic = &g_actionBasic;
    copy.loaded = true;
    m_copies.push_back(copy);
    return index;
}

// Sends one message and returns the plug-in's own result, or -1 for an unloaded copy; an index out
// of range throws. The log line is written after the call returns, so whatever the plug-in did
// meanwhile stands before it in the log.
std::int32_t SimActionHost::send(int index, const char* caller, const char* selector)
{
    Copy& copy = m_copies.at(std::size_t(index));
    if (!copy.loaded)
        return -1;
    const std::int32_t result = copy.entry(caller, selector, &copy.message);
    log.push_back("send " + std::to_string(index) + " " + caller + "/" + selector + " -> " + std::to_string(result));
    return result;
}

std::int32_t SimActionHost::doIt(int index, std::uint32_t playInfo)
{
    Copy& copy = m_copies.at(std::size_t(index));
    if (!copy.loaded)
        return -1;
    HostActionParameters parameters{playInfo, 0, nullptr};
    // The plug-in works on a copy of the stored message, which is why the globals are copied back
    // after the call; otherwise a change made during the command would be lost.
    HostDoItMessage message{copy.message, &parameters};
    const std::int32_t result = copy.entry("PS Photoshop", "Do It", &message);
    copy.message.globals = message.d.globals;
    log.push_back("send " + std::to_string(index) + " PS Photoshop/Do It " + std::to_string(playInfo) + " -> " +
                  std::to_string(result));
    return result;
}

// The order matters: the plug-in is told first, while its code is still mapped, then its leftover
// notifiers are dropped, and the library is closed last. The result is the plug-in's answer to the
// message; the copy is unloaded whatever that answer is.
std::int32_t SimActionHost::unloadCopy(int index)
{
    Copy& copy = m_copies.at(std::size_t(index));
    if (!copy.loaded)
        return -1;
    const std::int32_t result = send(index, "SP Access", "Unload");
    // What the plug-in left registered would point into unmapped code after dlclose. The entries
    // are counted before they are erased: if two of three notifiers belong to this copy,
    // danglingNotifiers grows by 2 and one notifier stays.
    auto dangling =
        std::remove_if(m_notifiers.begin(), m_notifiers.end(), [&](const Notifier& n) { return n.copy == index; });
    danglingNotifiers += int(m_notifiers.end() - dangling);
    m_notifiers.erase(dangling, m_notifiers.end());
    dlclose(copy.library);
    copy.library = nullptr;
    copy.loaded = false;
    return result;
}

// Starts over with a document of one background layer, which becomes the target. Earlier layers
// and the selection are dropped, while the log and the notifiers are kept.
void SimActionHost::setBackgroundDocument(const SimDocument& pixels)
{
    SimLayer background;
    background.name = "Background";
    background.background = true;
    background.pixels = pixels;
    layers = {background};
    target = 0;
    m_layerCounter = 0; // a new document numbers its layers afresh
    selection.reset();
}

namespace {

// Reads sample s of a pixel, where s equal to colorChannels is the alpha sample. The cast is there
// because pixel() is called on a non-const document; nothing is written.
int sampleAt(const SimDocument& d, int x, int y, int s)
{
    const std::uint8_t* p = const_cast<SimDocument&>(d).pixel(x, y) + s * d.bytesPerSample;
    if (d.bytesPerSample == 1)
        return p[0];
    std::uint16_t v;
    // Copied bytewise because the sample bytes need not be aligned for a 16-bit read.
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

// Blends the layers from the bottom up, starting from the pixels of the lowest one, whose own
// opacity and alpha are not applied. The result keeps the size, depth and alpha channel of that
// layer. Without layers it is a default document.
SimDocument SimActionHost::flattened() const
{
    if (layers.empty())
        return SimDocument();
    SimDocument out = layers[0].pixels;
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const SimLayer& layer = layers[i];
        // playFilter() puts the newest smart filter at the front, so its rendering stands for the
        // whole smart object; without filters the layer's own pixels show.
        const SimDocument& top =
            layer.smartObject && !layer.smartFilters.empty() ? layer.smartFilters.front().rendered : layer.pixels;
        // There is no scaling or depth conversion, so a layer of another size or depth is left out
        // of the result.
        if (top.width != out.width || top.height != out.height || top.bytesPerSample != out.bytesPerSample)
            continue;
        const double full = top.bytesPerSample == 1 ? 255.0 : 32768.0;
        const int channels = std::min(top.colorChannels, out.colorChannels);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Alpha as a fraction times the opacity in percent: an opaque pixel in a layer of
                // opacity 50 covers 0.5, and a sample of 200 over 100 then becomes 150.
                const double coverage =
                    (top.alpha ? sampleAt(top, x, y, top.colorChannels) / full : 1.0) * layer.opacity / 100.0;
                if (coverage <= 0.0)
                    continue;
                std::uint8_t* d = out.pixel(x, y);
                for (int c = 0; c < channels; ++c) {
                    const double under = sampleAt(out, x, y, c), over = sampleAt(top, x, y, c);
                    const int v = int(std::lround(under + (over - under) * std::min(coverage, 1.0)));
                    if (out.bytesPerSample == 1) {
                        d[c] = std::uint8_t(v);
                    } else {
                        const std::uint16_t w = std::uint16_t(v);
                        std::memcpy(d + c * 2, &w, 2);
                    }
                }
            }
    }
    return out;
}

// Returns the log lines that begin with the prefix, in the order they were written. An empty
// prefix matches every line.
std::vector<std::string> SimActionHost::entries(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

int SimActionHost::notifierCount(int copy, std::uint32_t event) const
{
    return int(std::count_if(m_notifiers.begin(), m_notifiers.end(),
                             [&](const Notifier& n) { return n.copy == copy && n.event == event; }));
}

// Too many releases are as wrong as too few, so a negative count fails as well. Each name and
// version is balanced on its own.
bool SimActionHost::suitesBalanced() const
{
    for (const auto& e : suiteBalance)
        if (e.second != 0)
            return false;
    return true;
}

// Numbers follow the order of first use: the first string gets 0x1000, the next 0x1001. A string
// keeps its number as long as this host lives, but code should ask for the number and not assume
// it.
std::uint32_t SimActionHost::typeId(const std::string& id)
{
    auto it = m_ids.find(id);
    if (it != m_ids.end())
        return it->second;
    const std::uint32_t type = 0x1000 + std::uint32_t(m_ids.size());
    m_ids[id] = type;
    // Both maps have to be filled together, since stringId() and the log text find the name
    // through the second one.
    m_names[type] = id;
    return type;
}

std::string SimActionHost::stringId(std::uint32_t type) const
{
    auto it = m_names.find(type);
    return it == m_names.end() ? std::string() : it->second;
}

// The quotes tell the two kinds apart in the log: registered strings stand in double quotes,
// four-character codes in single ones. A lookup here does not register anything.
std::string SimActionHost::describeKey(std::uint32_t key) const
{
    const std::string name = stringId(key);
    if (!name.empty())
        return "\"" + name + "\"";
    return "'" + fourChars(key) + "'";
}

namespace {
// Writes a value as log text, going down into objects, references and lists through the describe()
// functions. A list of the integers 1 and 2 reads "[1, 2]", and missing contents read as empty
// ones.
std::string describeValue(const SimActionHost& host, const SimValue& v)
{
    switch (v.type) {
    case HostTypeBoolean: return v.integer ? "true" : "false";
    case HostTypeInteger:
    case HostTypeLargeInteger: return std::to_string(v.integer);
    case HostTypeFloat: return number(v.real);
    case HostTypeText: return "\"" + utf8(v.text) + "\"";
    case HostTypeUnitFloat: return number(v.real) + " " + host.describeKey(std::uint32_t(v.classId));
    case HostTypeEnumerated:
        return host.describeKey(std::uint32_t(v.classId)) + " " + host.describeKey(std::uint32_t(v.integer));
    case HostTypeObject:
    case HostTypeGlobalObject:
        return host.describeKey(std::uint32_t(v.classId)) + " " + (v.object ? host.describe(*v.object) : "{}");
    case HostTypeReference: return v.reference ? host.describe(*v.reference) : "ref()";
    case HostTypeList: {
        std::string s = "[";
        if (v.list)
            for (std::size_t i = 0; i < v.list->size(); ++i)
                s += (i ? ", " : "") + describeValue(host, (*v.list)[i]);
        return s + "]";
    }
    // Types without a case of their own, class values for example, are shown as a question mark.
    default: return "?";
    }
}
} // namespace

// The entries appear in the order in which they are stored, so two descriptors with the same
// values in another order give different text.
std::string SimActionHost::describe(const SimDescriptorData& d) const
{
    std::string s = "{";
    for (std::size_t i = 0; i < d.entries.size(); ++i)
        s += (i ? ", " : "") + describeKey(std::uint32_t(d.entries[i].first)) + ": " +
             describeValue(*this, d.entries[i].second);
    return s + "}";
}

// This text is also part of the name by which get() looks for an injected error, so a change of
// format changes which errors match.
std::string SimActionHost::describe(const SimReferenceData& r) const
{
    std::string s = "ref(";
    for (std::size_t i = 0; i < r.forms.size(); ++i) {
        const SimReferenceForm& f = r.forms[i];
        s += i ? ", " : "";
        const std::string c = describeKey(std::uint32_t(f.desiredClass));
        switch (f.kind) {
        case SimReferenceForm::Class: s += "class " + c; break;
        case SimReferenceForm::Index: s += "index " + c + " " + std::to_string(f.index); break;
        case SimReferenceForm::Enumerated:
            s += "enum " + c + " " + describeKey(std::uint32_t(f.enumType)) + " " +
                 describeKey(std::uint32_t(f.enumValue));
            break;
        case SimReferenceForm::Property: s += "prop " + c + " " + describeKey(std::uint32_t(f.key)); break;
        }
    }
    return s + ")";
}

// Returns the code of the first planned error whose call text matches exactly, or 0 for none. Each
// hit uses up one of its times: with times set to 2, two calls fail and the third goes through.
std::int32_t SimActionHost::injected(const std::string& call)
{
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        if (it->call == call && it->times > 0) {
            // Read before the erase below, which destroys the entry that the iterator points to.
            const std::int32_t code = it->code;
            if (--it->times == 0)
                errors.erase(it);
            return code;
        }
    }
    return 0;
}

// Tries an injected error first, then the suites implemented here, and leaves every other name or
// version to the filter simulator. The registry is answered here on purpose, so that the plug-in
// gets the logged one.
const void* SimActionHost::acquire(const char* name, std::int32_t version, std::int32_t* error)
{
    *error = injected(std::string("suite ") + name);
    if (*error)
        return nullptr;
    const void* suite = nullptr;
    if (std::strcmp(name, HOST_ACTION_CONTROL_SUITE) == 0 && version == 2)
        suite = &g_controlSuite;
    else if (std::strcmp(name, HOST_ACTION_REFERENCE_SUITE) == 0 && version == 2)
        suite = &g_referenceSuite;
    else if (std::strcmp(name, HOST_ACTION_LIST_SUITE) == 0 && version == 1)
        suite = &g_listSuite;
    else if (std::strcmp(name, HOST_DESCRIPTOR_REGISTRY_SUITE) == 0 && version == 1)
        suite = &g_loggedRegistry;
    else
        suite = simFilterSuite(name, version);
    if (!suite) {
        *error = -1;
        return nullptr;
    }
    // Only a successful acquire is counted, so a plug-in must not release a suite that it was
    // refused.
    ++suiteBalance[std::string(name) + "/" + std::to_string(version)];
    return suite;
}

void SimActionHost::release(const char* name, std::int32_t version)
{
    --suiteBalance[std::string(name) + "/" + std::to_string(version)];
}

// The address is compared with the known records before self is dereferenced, so an unknown
// pointer yields -1 without being read.
int SimActionHost::copyOf(HostPluginRef self) const
{
    for (const Copy& c : m_copies)
        if (c.message.self == self)
            return self->copy;
    return -1;
}

// The attempt is logged before anything can refuse it, so the log shows failed registrations too.
// Adding the same notifier twice keeps two entries, and each is called.
std::int32_t SimActionHost::addNotify(HostPluginRef self, std::uint32_t event, HostNotifyProc proc, void* data)
{
    const int copy = copyOf(self);
    log.push_back("notify+ " + std::to_string(copy) + " " + describeKey(event));
    if (std::int32_t e = injected("AddNotify " + describeKey(event)))
        return e;
    if (copy < 0 || !proc)
        return -1;
    m_notifiers.push_back(Notifier{copy, event, proc, data});
    return 0;
}

// Removes one entry per call, the oldest that matches; a notifier added twice needs two calls.
std::int32_t SimActionHost::removeNotify(HostPluginRef self, std::uint32_t event)
{
    const int copy = copyOf(self);
    log.push_back("notify- " + std::to_string(copy) + " " + describeKey(event));
    for (auto it = m_notifiers.begin(); it != m_notifiers.end(); ++it) {
        if (it->copy == copy && it->event == event) {
            m_notifiers.erase(it);
            return 0;
        }
    }
    return kNoSuchThing;
}

// Tells the listeners registered for all events about one event. A listener registered for this
// particular event code is not called here.
void SimActionHost::sendEvent(std::uint32_t event, const SimDescriptorData* descriptor)
{
    // Works through a copy because a listener may add or remove notifiers during its call, which
    // would invalidate iteration over m_notifiers. One added meanwhile first hears the next event.
    const std::vector<Notifier> listeners = m_notifiers;
    for (const Notifier& n : listeners) {
        if (n.event != std::uint32_t(hostCode("All ")))
            continue;
        // One removed by an earlier listener of this round hears nothing.
        const bool still = std::any_of(m_notifiers.begin(), m_notifiers.end(), [&](const Notifier& m) {
            return m.copy == n.copy && m.event == n.event && m.proc == n.proc && m.data == n.data;
        });
        if (!still)
            continue;
        // Each listener gets a descriptor of its own, so what one does to it does not reach the
        // next. The host frees it right after the call; a listener must neither free it nor keep
        // the handle.
        HostDescriptor d = descriptor ? simMakeDescriptor(*descriptor) : nullptr;
        n.proc(event, d, 0, n.data);
        if (d) {
            HostActionDescriptorSuite* s = static_cast<HostActionDescriptorSuite*>(
                const_cast<void*>(simFilterSuite(HOST_ACTION_DESCRIPTOR_SUITE, 2)));
            s->Free(d);
        }
    }
}

// Works like sendEvent(), with a copied list and a check for removed listeners, but goes to those
// registered for idle and passes no descriptor.
void SimActionHost::sendIdle()
{
    const std::vector<Notifier> listeners = m_notifiers;
    for (const Notifier& n : listeners) {
        if (n.event != std::uint32_t(hostCode("Idle")))
            continue;
        const bool still = std::any_of(m_notifiers.begin(), m_notifiers.end(), [&](const Notifier& m) {
            return m.copy == n.copy && m.event == n.event && m.data == n.data;
        });
        if (still)
            n.proc(std::uint32_t(hostCode("Idle")), nullptr, 0, n.data);
    }
}

// Accepts just a reference with a single form that names the current document. Anything else
// returns -1 without calling the procedure or counting a history state, though the name is already
// logged.
std::int32_t SimActionHost::suspendHistory(HostReference document, HostSuspendHistoryProc proc, void* data,
                                           HostZString name)
{
    const std::u16string* text = simZStringText(name);
    log.push_back("history " + (text ? utf8(*text) : std::string("?")));
    if (!document || !g_references.count(document) || document->data.forms.size() != 1 ||
        !isTarget(document->data.forms[0], "Dcmn") || !proc)
        return -1;
    ++historyStates;
    // The procedure runs inside this call, so the plays it makes stand between the two history
    // lines of the log. Its status is kept in lastHistoryStatus, while the call itself returns 0
    // even if the procedure failed.
    lastHistoryStatus = proc(data);
    log.push_back("history end " + std::to_string(lastHistoryStatus));
    return 0;
}

// Logs the contents as they are at this moment, then passes the call to the simulator's registry.
// An injected error returns earlier and leaves the registry as it was.
std::int32_t SimActionHost::store(const char* id, HostDescriptor descriptor, bool persistent)
{
    const SimDescriptorData* data = simDescriptorData(descriptor);
    log.push_back(std::string("store ") + (id ? id : "?") + " " + (data ? describe(*data) : "none") +
                  (persistent ? " persistent" : ""));
    if (std::int32_t e = injected(std::string("store ") + (id ? id : "")))
        return e;
    auto* registry = static_cast<const HostDescriptorRegistrySuite*>(simFilterSuite(HOST_DESCRIPTOR_REGISTRY_SUITE, 1));
    return registry->Register(id, descriptor, persistent);
}

std::int32_t SimActionHost::erase(const char* id)
{
    log.push_back(std::string("erase ") + (id ? id : "?"));
    auto* registry = static_cast<const HostDescriptorRegistrySuite*>(simFilterSuite(HOST_DESCRIPTOR_REGISTRY_SUITE, 1));
    return registry->Erase(id);
}

// The result is whatever the registry answers; unlike store(), this call and erase() do not look
// for injected errors.
std::int32_t SimActionHost::fetch(const char* id, HostDescriptor* descriptor)
{
    log.push_back(std::string("fetch ") + (id ? id : "?"));
    auto* registry = static_cast<const HostDescriptorRegistrySuite*>(simFilterSuite(HOST_DESCRIPTOR_REGISTRY_SUITE, 1));
    return registry->Get(id, descriptor);
}

// Layers are referred to by index counting the layers above the background
// from 1, the background being 0; without a background the bottom layer is 1.
int SimActionHost::layerPosition(std::uint32_t referenceIndex) const
{
    const bool background = !layers.empty() && layers[0].background;
    // With a background, index 2 is position 2; without one it is position 1, and index 0 becomes
    // -1 and is refused. The signed type keeps that subtraction from wrapping around.
    const long position = long(referenceIndex) - (background ? 0 : 1);
    return position >= 0 && position < long(layers.size()) ? int(position) : -1;
}

// Describes the layer at a valid position. An onlyKey of 0 returns everything; another key returns
// that entry alone, or an empty descriptor if the layer has no such entry.
SimDescriptorData SimActionHost::layerDescriptor(int position, std::int32_t onlyKey)
{
    const SimLayer& layer = layers[std::size_t(position)];
    SimDescriptorData d;
    SimValue name;
    name.type = HostTypeText;
    name.text = utf16(layer.name);
    d.put(hostCode("Nm  "), name);
    // This number counts the background as 1, unlike the index used in references: above a
    // background, the layer at position 2 reports 3 here but is referred to as 2.
    d.put(hostCode("ItmI"), integer(position + 1));
    SimValue opacity;
    opacity.type = HostTypeUnitFloat;
    opacity.classId = hostCode("#Prc");
    opacity.real = layer.opacity;
    d.put(hostCode("Opct"), opacity);
    d.put(hostCode("Bckg"), boolean(layer.background));
    // Ordinary layers lack this key altogether. For a smart object the list of filters sits one
    // level down and runs from newest to oldest, the order in which the delete event counts them
    // from 1.
    if (layer.smartObject) {
        SimValue filters;
        filters.type = HostTypeList;
        filters.list = std::make_shared<std::vector<SimValue>>();
        for (const SimSmartFilter& f : layer.smartFilters) {
            SimValue entry;
            entry.type = HostTypeObject;
            entry.classId = std::int32_t(typeId("filterFX"));
            entry.object = std::make_shared<SimDescriptorData>();
            SimValue filterName;
            filterName.type = HostTypeText;
            filterName.text = utf16(f.eventId);
            entry.object->put(hostCode("Nm  "), filterName);
            filters.list->push_back(entry);
        }
        SimValue object;
        object.type = HostTypeObject;
        object.classId = std::int32_t(typeId("smartObject"));
        object.object = std::make_shared<SimDescriptorData>();
        object.object->put(std::int32_t(typeId("filterFX")), filters);
        d.put(std::int32_t(typeId("smartObject")), object);
    }
    if (onlyKey == 0)
        return d;
    SimDescriptorData only;
    if (const SimValue* v = d.find(onlyKey))
        only.put(onlyKey, *v);
    return only;
}

// Answers a handful of reference shapes: two application properties, the index of the target
// layer, the background flag of the document, and a layer by index, whole or one property of it.
// Any other shape is reported as missing. On success the caller owns the new descriptor.
std::int32_t SimActionHost::get(HostDescriptor* result, HostReference reference)
{
    if (!reference || !g_references.count(reference) || !result)
        return -1;
    const std::vector<SimReferenceForm>& f = reference->data.forms;
    log.push_back("get " + describe(reference->data));
    if (std::int32_t e = injected("get " + describe(reference->data)))
        return e;
    SimDescriptorData out;
    const bool property = !f.empty() && f[0].kind == SimReferenceForm::Property;
    if (f.size() == 2 && property && f[0].desiredClass == hostCode("Prpr") && isTarget(f[1], "capp")) {
        // An unset value still succeeds, with a descriptor that lacks the key, so a caller has to
        // check for the key and not just the return code.
        if (f[0].key == std::int32_t(typeId("limited"))) {
            if (limited)
                out.put(f[0].key, boolean(*limited));
        } else if (f[0].key == hostCode("HstV")) {
            if (majorVersion > 0) {
                SimValue version;
                version.type = HostTypeObject;
                version.classId = hostCode("HstV");
                version.object = std::make_shared<SimDescriptorData>();
                version.object->put(hostCode("VrsM"), integer(majorVersion));
                out.put(hostCode("HstV"), version);
            }
        } else {
            return kNoSuchThing;
        }
    } else if (f.size() == 2 && property && f[0].desiredClass == hostCode("Prpr") && f[0].key == hostCode("ItmI") &&
               isTarget(f[1], "Lyr ")) {
        if (layers.empty())
            return kNoSuchThing;
        // Counts from 1 with the background included, as in layerDescriptor(), so above a
        // background it has to be lowered by one before it is used in a reference.
        out.put(hostCode("ItmI"), integer(target + 1));
    } else if (f.size() == 2 && property && f[0].desiredClass == hostCode("BckL") && f[0].key == hostCode("Bckg") &&
               isTarget(f[1], "Dcmn")) {
        // A document without a background answers with an error and not with false. A caller can
        // learn this way which of the two index countings applies.
        if (layers.empty() || !layers[0].background)
            return kNoSuchThing;
        out.put(hostCode("Bckg"), boolean(true));
    } else if (!f.empty() && isForm(f.back(), SimReferenceForm::Index, hostCode("Lyr ")) &&
               (f.size() == 1 || (f.size() == 2 && property && f[0].desiredClass == hostCode("Prpr")))) {
        const int position = layerPosition(f.back().index);
        if (position < 0)
            return kNoSuchThing;
        // A single form asks for the whole layer; with a property in front, its key narrows the
        // answer.
        out = layerDescriptor(position, f.size() == 2 ? f[0].key : 0);
    } else {
        return kNoSuchThing;
    }
    *result = simMakeDescriptor(out);
    return 0;
}

// Turns the transparency of a layer into an 8-bit mask of the same size. A layer without alpha is
// opaque throughout, so everything is selected.
SimMask SimActionHost::selectionFromAlpha(const SimLayer& layer) const
{
    const SimDocument& p = layer.pixels;
    SimMask mask;
    mask.width = p.width;
    mask.height = p.height;
    mask.samples.assign(std::size_t(p.width) * std::size_t(p.height), 255);
    if (!p.alpha)
        return mask;
    SimDocument pixels = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* a = pixels.pixel(x, y) + p.colorChannels * p.bytesPerSample;
            int value = a[0];
            if (p.bytesPerSample == 2) {
                std::uint16_t v;
                std::memcpy(&v, a, 2);
                // Scales the 16-bit range, where 32768 is full, to 255: 16384 gives 127. The limit
                // catches samples above 32768, which would not fit into a byte.
                value = std::min(255, int(v) * 255 / 32768);
            }
            mask.samples[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = std::uint8_t(value);
        }
    return mask;
}

// The counter goes up even if the layer is renamed later, so numbers are not reused until a new
// document resets it.
std::string SimActionHost::newLayerName()
{
    return "Layer " + std::to_string(++m_layerCounter);
}

// Runs the filter on the pixels of the target layer and puts the result back. Used by play() with
// recording off and by runFilterAsUser() with it on; returns the filter's result, or -1 without
// layers.
int SimActionHost::playFilter(const SimDescriptorData* descriptor, std::int16_t playInfo, bool recording)
{
    if (layers.empty())
        return -1;
    m_host.setDocument(layers[std::size_t(target)].pixels);
    m_host.setMask(selection ? &*selection : nullptr);
    HostSimulator::Options& o = m_host.options();
    o.withDescriptor = descriptor != nullptr;
    if (descriptor)
        m_host.descriptorIn() = *descriptor;
    o.playInfo = playInfo;
    // A play from an action is a play-back; the user's own run is not.
    o.playedInAction = recording ? 0 : 1;
    const int result = m_host.run();
    SimLayer& layer = layers[std::size_t(target)];
    // A failed or cancelled run leaves the layer as it was. A smart object keeps its pixels and
    // gains a filter with its rendering at the front; other layers have their pixels replaced.
    if (result == 0) {
        if (layer.smartObject)
            layer.smartFilters.insert(layer.smartFilters.begin(), SimSmartFilter{filterEventId, m_host.document()});
        else
            layer.pixels = m_host.document();
    }
    // Only the user's own run is recorded and announced from here; for a played filter, play()
    // sends the event itself, and a second one here would reach the listeners twice.
    if (result == 0 && recording && m_host.hasDescriptorOut()) {
        recorded = m_host.descriptorOut();
        // A copy, so that every listener of this round gets the same values even if recorded is
        // changed in the meantime.
        const SimDescriptorData event = recorded;
        sendEvent(typeId(filterEventId), &event);
    }
    return result;
}

// Starts without a descriptor and with the dialog allowed. It does not pass through play(), so it
// writes no play line and meets no injected play error.
int SimActionHost::runFilterAsUser()
{
    return playFilter(nullptr, PlayDisplay, true);
}

// Carries out the layer events on the target layer and returns an error for any event or form it
// does not know. The "null" entry of the descriptor says what to act on, and "T   " holds the new
// value.
std::int32_t SimActionHost::playLayerEvent(std::uint32_t event, const SimDescriptorData* d)
{
    if (layers.empty())
        return kNoSuchThing;
    const SimValue* subject = d ? d->find(hostCode("null")) : nullptr;
    const SimValue* to = d ? d->find(hostCode("T   ")) : nullptr;
    // Stands in when the descriptor has no usable reference: the size checks below then fail, and
    // no branch needs a null check of its own.
    const std::vector<SimReferenceForm> noForms;
    const std::vector<SimReferenceForm>& forms =
        subject && subject->type == HostTypeReference && subject->reference ? subject->reference->forms : noForms;
    // Refers into layers, so it is no longer valid after an insert below. Each branch takes what
    // it needs from it first.
    SimLayer& current = layers[std::size_t(target)];

    if (event == std::uint32_t(hostCode("CpTL"))) {
        SimLayer copy = current;
        copy.name = newLayerName();
        copy.background = false;
        // The new layer is an ordinary one: it carries the layer's own pixels, and the smart
        // filters with their renderings stay behind.
        copy.smartObject = false;
        copy.smartFilters.clear();
        if (selection) {
            // Only the selected pixels travel: the rest of the copy is
            // transparent.
            const SimDocument& src = current.pixels;
            SimDocument out = src;
            // Has to be set before the samples are sized, because the buffer needs room for the
            // alpha sample written below even if the source has none.
            out.alpha = true;
            out.samples.assign(out.rowBytes() * std::size_t(out.height), 0);
            SimDocument in = src;
            const int bps = src.bytesPerSample;
            for (int y = 0; y < src.height; ++y)
                for (int x = 0; x < src.width; ++x) {
                    // Pixels outside the mask count as not selected, so a mask smaller than the
                    // layer is not read past its edge.
                    const std::uint8_t m = x < selection->width && y < selection->height
                                               ? selection->samples[std::size_t(y) * selection->width + x]
                                               : 0;
                    std::uint8_t* o = out.pixel(x, y);
                    // The colours are copied for unselected pixels as well; it is the alpha alone
                    // that hides them.
                    std::memcpy(o, in.pixel(x, y), std::size_t(src.colorChannels * bps));
                    const int full = bps == 1 ? 255 : 32768;
                    // Brings the mask value to the depth of the layer: 128 becomes 128 * 32768 /
                    // 255 = 16448 in 16 bits.
                    int alpha = m * full / 255;
                    if (src.alpha) {
                        int own = bps == 1 ? in.pixel(x, y)[src.colorChannels] : 0;
                        if (bps == 2) {
                            std::uint16_t v;
                            std::memcpy(&v, in.pixel(x, y) + src.colorChannels * 2, 2);
                            own = v;
                        }
                        // The smaller of the two wins, they are not multiplied: an own alpha of
                        // 100 under a mask of 200 stays 100.
                        alpha = std::min(alpha, own);
                    }
                    if (bps == 1) {
                        o[src.colorChannels] = std::uint8_t(alpha);
                    } else {
                        const std::uint16_t v = std::uint16_t(alpha);
                        std::memcpy(o + src.colorChannels * 2, &v, 2);
                    }
                }
            copy.pixels = out;
        }
        // The copy goes directly above its source and becomes the target, so the events that
        // follow act on it. The selection is used up by this.
        layers.insert(layers.begin() + target + 1, copy);
        ++target;
        selection.reset();
        return 0;
    }
    if (event == std::uint32_t(hostCode("Dplc"))) {
        if (forms.size() != 1 || !isTarget(forms[0], "Lyr "))
            return kNoSuchThing;
        // Unlike the copy made above, a duplicate stays a smart object with its filters and leaves
        // the selection alone. It takes its name from the source and does not use up a layer
        // number.
        SimLayer copy = current;
        copy.name = current.name + " copy";
        copy.background = false;
        layers.insert(layers.begin() + target + 1, copy);
        ++target;
        return 0;
    }
    if (event == std::uint32_t(hostCode("Mk  "))) {
        if (forms.size() != 1 || !isForm(forms[0], SimReferenceForm::Class, hostCode("Lyr ")))
            return kNoSuchThing;
        // A reference was found above, which requires a descriptor, so d is not null here.
        const SimValue* below = d->find(std::int32_t(typeId("below")));
        SimLayer layer;
        layer.name = newLayerName();
        // Takes the size and depth from the target layer; the samples are then set to zero with an
        // alpha channel, which makes the new layer fully transparent.
        layer.pixels = current.pixels;
        layer.pixels.alpha = true;
        layer.pixels.samples.assign(layer.pixels.rowBytes() * std::size_t(layer.pixels.height), 0);
        // Inserting at the target's own position pushes the target up: with target 2, "below" puts
        // the new layer at 2 and the old one moves to 3. Otherwise the new layer goes to 3.
        int position = below && below->integer ? target : target + 1;
        if (position == 0 && layers[0].background)
            position = 1; // nothing goes below the background
        layers.insert(layers.begin() + position, layer);
        target = position;
        return 0;
    }
    if (event == std::uint32_t(hostCode("setd"))) {
        if (forms.size() == 1 && isForm(forms[0], SimReferenceForm::Property, hostCode("Chnl")) &&
            forms[0].key == hostCode("fsel") && to) {
            // The selection can be set in two ways: from the transparency of the target layer,
            // given as a reference, or to nothing, given as an enumeration.
            if (to->type == HostTypeReference && to->reference && to->reference->forms.size() == 1) {
                const SimReferenceForm& t = to->reference->forms[0];
                if (isForm(t, SimReferenceForm::Enumerated, hostCode("Chnl")) && t.enumType == hostCode("Chnl") &&
                    t.enumValue == hostCode("Trsp")) {
                    selection = selectionFromAlpha(current);
                    return 0;
                }
            }
            if (to->type == HostTypeEnumerated && to->classId == hostCode("Ordn") && to->integer == hostCode("None")) {
                selection.reset();
                return 0;
            }
            return kNoSuchThing;
        }
        if (forms.size() == 1 && isTarget(forms[0], "Lyr ") && to && to->type == HostTypeObject && to->object &&
            to->classId == hostCode("Lyr ")) {
            // Name and opacity are each optional and change alone or together; other entries are
            // ignored, and the call still succeeds.
            if (const SimValue* name = to->object->find(hostCode("Nm  ")))
                current.name = utf8(name->text);
            if (const SimValue* opacity = to->object->find(hostCode("Opct")))
                current.opacity = opacity->real;
            return 0;
        }
        return kNoSuchThing;
    }
    if (event == std::uint32_t(hostCode("Dlt "))) {
        if (forms.size() != 2 || !isForm(forms[0], SimReferenceForm::Index, std::int32_t(typeId("filterFX"))) ||
            !isTarget(forms[1], "Lyr ") || !current.smartObject)
            return kNoSuchThing;
        // Counted from 1, with 1 being the filter applied last. Removing it brings the rendering
        // of the one before it to the front, which flattened() then shows.
        const std::uint32_t n = forms[0].index;
        if (n < 1 || n > current.smartFilters.size())
            return kNoSuchThing;
        current.smartFilters.erase(current.smartFilters.begin() + (n - 1));
        return 0;
    }
    return kNoSuchThing;
}

// Plays an event for the plug-in. The log line comes before the injected error, so failed plays
// are visible too. The event is then handled by the filter, by the plug-in's own command or as a
// layer event.
std::int32_t SimActionHost::play(HostDescriptor* result, std::uint32_t event, HostDescriptor descriptor,
                                 std::int32_t option)
{
    const SimDescriptorData* data = simDescriptorData(descriptor);
    log.push_back("play " + describeKey(event) + " " + (data ? describe(*data) : std::string("none")));
    if (std::int32_t e = injected("play " + describeKey(event)))
        return e;
    // The handlers and listeners work on this copy, so the plug-in may change or free its
    // descriptor while the event is still being played.
    const SimDescriptorData copied = data ? *data : SimDescriptorData();
    const std::string name = stringId(event);
    std::int32_t r = 0;
    // Compares the beginning of the name only, so an event whose name continues after the filter's
    // id runs the filter as well.
    if (!name.empty() && name.compare(0, filterEventId.size(), filterEventId) == 0) {
        const std::int16_t playInfo = option == HostPlaySilent     ? PlaySilent
                                      : option == HostPlayNoDialog ? PlayDontDisplay
                                                                   : PlayDisplay;
        r = playFilter(data ? &copied : nullptr, playInfo, false);
    } else if (name == "Lumetra 6 Stratofix") {
        // The plug-in's own event: the host sends its Do It.
        r = -1;
        // The command goes to the first loaded copy whose globals are set. If there is none, r
        // stays -1 and the play fails.
        for (std::size_t i = 0; i < m_copies.size(); ++i)
            if (m_copies[i].loaded && m_copies[i].message.globals) {
                r = doIt(int(i), std::uint32_t(option));
                break;
            }
    } else {
        r = playLayerEvent(event, data ? &copied : nullptr);
    }
    // A failed play ends here: the listeners are not told, and the caller's result is not written.
    if (r != 0)
        return r;
    if (result)
        *result = simMakeDescriptor(SimDescriptorData());
    // The listeners run before play() returns and already see the changed layers.
    sendEvent(event, data ? &copied : nullptr);
    return 0;
}
