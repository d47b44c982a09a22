/*
 * Plays the image editor's part for a filter plug-in: it loads the plug-in as a shared library,
 * fills a filter record and calls its selectors over an in-memory document that can come from a
 * TIFF. The callbacks are plain functions without a context argument, so they reach the simulator
 * through file-level pointers that the constructor aims at itself, and a simulator built later
 * takes them over. Handles, descriptors and strings sit in live sets shared by the whole process,
 * from which leaks are counted. Each round of a run first commits the last output buffer to the
 * document, then clips the new requests and fills their buffers from that document, so the order
 * of these steps matters.
 */
#include "HostSimulator.h"
#include "SimActionSuites.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <set>
#include <tiffio.h>

// ---------------------------------------------------------------------------
// Host memory: handles, descriptors and strings, each kept in a live set so a
// run can be checked for leaks.

struct HostHandleBlock
{
    std::vector<std::uint8_t> bytes;
    // A plain count that nothing enforces: a locked handle can still be resized or disposed.
    int locks = 0;
};
struct HostDescriptorRecord
{
    SimDescriptorData data;
};
struct HostZStringRecord
{
    std::u16string text;
};

namespace {

// Set by the constructor and cleared by the destructor. The callbacks below dereference it without
// a test, so they may run only while a simulator exists.
HostSimulator* g_host = nullptr;
// Membership in these sets means "created and not yet released". The lookup compares addresses
// only, so a pointer can be tested without being dereferenced.
std::set<HostHandleBlock*> g_handles;
std::set<HostDescriptorRecord*> g_descriptors;
std::set<HostZStringRecord*> g_zstrings;

// The new block is zero-filled and belongs to the caller until disposeHandle. Size 0 is accepted
// and yields a live handle without bytes; a negative size yields null.
HostHandle newHandle(std::int32_t size)
{
    if (size < 0)
        return nullptr;
    auto* h = new HostHandleBlock;
    h->bytes.assign(std::size_t(size), 0);
    g_handles.insert(h);
    return h;
}
void disposeHandle(HostHandle h)
{
    if (!h)
        return;
    // Erasing first doubles as the liveness test, so an unknown pointer stops the process before
    // delete touches it. Null is a quiet no-op.
    if (g_handles.erase(h) == 0)
        std::abort(); // a double dispose would be a crash in the real host too
    delete h;
}
std::int32_t handleSize(HostHandle h)
{
    return h && g_handles.count(h) ? std::int32_t(h->bytes.size()) : 0;
}
// Growth adds zero bytes and can move the storage, so a pointer obtained from lockHandle before
// the call has to be fetched again afterwards.
std::int16_t setHandleSize(HostHandle h, std::int32_t size)
{
    if (!h || size < 0)
        return -1;
    h->bytes.resize(std::size_t(size));
    return 0;
}
// Gives the address of the bytes and raises the count; the move-high argument is ignored. For a
// block of size 0 the returned pointer may be null, because an empty vector may have no storage.
void* lockHandle(HostHandle h, bool)
{
    if (!h)
        return nullptr;
    ++h->locks;
    return h->bytes.data();
}
void unlockHandle(HostHandle h)
{
    // Surplus unlocks are ignored, which keeps the count from going below zero.
    if (h && h->locks > 0)
        --h->locks;
}

// Copies the bytes into a fresh handle that the receiver has to dispose. An empty vector gives a
// live handle of size 0, not null.
HostHandle handleFromBytes(const std::vector<std::uint8_t>& bytes)
{
    HostHandle h = newHandle(std::int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), h->bytes.begin());
    return h;
}

// Answers in one of two ways: the document name comes back as a new handle through complex, while
// the other keys are looked up in the simulator's table and come back through simple. The index
// argument is ignored.
std::int16_t getProperty(std::int32_t signature, std::int32_t key, std::int32_t, std::intptr_t* simple,
                         HostHandle* complex)
{
    if (signature != hostCode("8BIM"))
        return -1;
    if (key == hostCode("unnm")) {
        if (!complex)
            return -1;
        std::u16string name = g_host->options().documentName;
        std::vector<std::uint8_t> bytes;
        // The name is stored as UTF-16, low byte first and without a terminator, so "A" becomes
        // the two bytes 0x41 0x00. The reader has to take the length from the handle size.
        for (char16_t c : name) {
            bytes.push_back(std::uint8_t(c & 0xFF));
            bytes.push_back(std::uint8_t(c >> 8));
        }
        *complex = handleFromBytes(bytes);
        return 0;
    }
    auto& props = g_host->simpleProperties();
    auto it = props.find(key);
    if (it == props.end())
        return -1;
    // A caller may pass null here just to learn whether the key exists.
    if (simple)
        *simple = it->second;
    return 0;
}
std::int16_t setProperty(std::int32_t signature, std::int32_t key, std::int32_t, std::intptr_t simple, HostHandle)
{
    if (signature != hostCode("8BIM"))
        return -1;
    // Creates the key if it is absent, so a later getProperty finds it. The handle argument is
    // ignored, which means only simple values can be set.
    g_host->simpleProperties()[key] = simple;
    return 0;
}

// The record wants bare function pointers, which a member function cannot supply, so this and the
// next two forward to the current simulator.
std::int16_t advanceStateTrampoline()
{
    return g_host->advanceState();
}
bool abortTrampoline()
{
    return g_host->abortProc();
}
void progressTrampoline(std::int32_t done, std::int32_t total)
{
    g_host->progressProc(done, total);
}
std::int16_t displayPixels(const void*, const HostRect16*, std::int32_t, std::int32_t, void*)
{
    return 0;
}
std::int16_t colorServices(void*)
{
    return 0;
}

// --- action descriptors ---
std::int32_t descMake(HostDescriptor* d)
{
    if (!d)
        return -1;
    *d = new HostDescriptorRecord;
    g_descriptors.insert(*d);
    return 0;
}
std::int32_t descFree(HostDescriptor d)
{
    // Unlike disposeHandle, a second free or an unknown pointer is reported with -1 and does not
    // abort.
    if (!d || g_descriptors.erase(d) == 0)
        return -1;
    delete d;
    return 0;
}
std::int32_t descFromHandle(HostHandle h, HostDescriptor* d)
{
    if (!h || !d || !g_handles.count(h))
        return -1;
    // Parsing goes into a local first, so a malformed block returns -1 without creating a
    // descriptor that someone would have to free. The source handle stays with the caller.
    SimDescriptorData data;
    if (!SimDescriptorData::parse(h->bytes, data))
        return -1;
    descMake(d);
    (*d)->data = data;
    return 0;
}
// The result is an independent copy in the flat format of serialise; the caller now owns both the
// descriptor and the handle.
std::int32_t descAsHandle(HostDescriptor d, HostHandle* h)
{
    if (!d || !h)
        return -1;
    *h = handleFromBytes(d->data.serialise());
    return 0;
}
std::int32_t descCount(HostDescriptor d, std::uint32_t* n)
{
    if (!d || !n)
        return -1;
    *n = std::uint32_t(d->data.entries.size());
    return 0;
}
// The index follows the order in which keys were first put, as SimDescriptorData::put keeps a
// replaced entry in its place.
std::int32_t descKey(HostDescriptor d, std::uint32_t i, std::int32_t* key)
{
    if (!d || !key || i >= d->data.entries.size())
        return -1;
    *key = d->data.entries[i].first;
    return 0;
}
std::int32_t descHasKey(HostDescriptor d, std::int32_t key, bool* has)
{
    if (!d || !has)
        return -1;
    *has = d->data.find(key) != nullptr;
    return 0;
}
std::int32_t descType(HostDescriptor d, std::int32_t key, std::int32_t* type)
{
    const SimValue* v = d ? d->data.find(key) : nullptr;
    if (!v || !type)
        return -1;
    *type = v->type;
    return 0;
}
// Shared body of the put functions. It builds a complete new value, sets the type, lets the
// callable fill in the payload and stores the result, so nothing of an earlier value under the
// same key survives, even if its type differed.
template <typename Fill>
std::int32_t descPut(HostDescriptor d, std::int32_t key, std::int32_t type, Fill fill)
{
    if (!d)
        return -1;
    SimValue v;
    v.type = type;
    fill(v);
    d->data.put(key, v);
    return 0;
}
std::int32_t descPutInteger(HostDescriptor d, std::int32_t key, std::int32_t value)
{
    return descPut(d, key, HostTypeInteger, [&](SimValue& v) { v.integer = value; });
}
std::int32_t descPutFloat(HostDescriptor d, std::int32_t key, double value)
{
    return descPut(d, key, HostTypeFloat, [&](SimValue& v) { v.real = value; });
}
std::int32_t descPutBoolean(HostDescriptor d, std::int32_t key, bool value)
{
    return descPut(d, key, HostTypeBoolean, [&](SimValue& v) { v.integer = value ? 1 : 0; });
}
std::int32_t descPutString(HostDescriptor d, std::int32_t key, const char* value)
{
    if (!value)
        return -1;
    return descPut(d, key, HostTypeText, [&](SimValue& v) {
        // The cast to an unsigned byte prevents sign extension where char is signed: byte 0xE9
        // must become unit 0x00E9, not 0xFFE9. Each byte becomes one unit, so multi-byte encodings
        // are not decoded.
        for (const char* p = value; *p; ++p)
            v.text.push_back(char16_t(std::uint8_t(*p)));
    });
}
// Copies the text, so the caller still has to release its string. The flag records that the value
// arrived as a string object, and it survives serialise and parse.
std::int32_t descPutZString(HostDescriptor d, std::int32_t key, HostZString z)
{
    if (!z || !g_zstrings.count(z))
        return -1;
    return descPut(d, key, HostTypeText, [&](SimValue& v) {
        v.text = z->text;
        v.zstring = true;
    });
}
// One lookup covers a null descriptor, a missing key and a wrong type, all giving null. There is
// no conversion: an integer 1 read through descGetFloat fails with -1.
const SimValue* typed(HostDescriptor d, std::int32_t key, std::int32_t type)
{
    const SimValue* v = d ? d->data.find(key) : nullptr;
    return v && v->type == type ? v : nullptr;
}
std::int32_t descGetInteger(HostDescriptor d, std::int32_t key, std::int32_t* out)
{
    const SimValue* v = typed(d, key, HostTypeInteger);
    if (!v || !out)
        return -1;
    *out = std::int32_t(v->integer);
    return 0;
}
std::int32_t descGetFloat(HostDescriptor d, std::int32_t key, double* out)
{
    const SimValue* v = typed(d, key, HostTypeFloat);
    if (!v || !out)
        return -1;
    *out = v->real;
    return 0;
}
std::int32_t descGetBoolean(HostDescriptor d, std::int32_t key, bool* out)
{
    const SimValue* v = typed(d, key, HostTypeBoolean);
    if (!v || !out)
        return -1;
    *out = v->integer != 0;
    return 0;
}
// Each call creates a separate string object that the caller must give back through zRelease;
// otherwise it shows up in leakedHandleCount.
std::int32_t descGetZString(HostDescriptor d, std::int32_t key, HostZString* out)
{
    const SimValue* v = typed(d, key, HostTypeText);
    if (!v || !out)
        return -1;
    *out = new HostZStringRecord{v->text};
    g_zstrings.insert(*out);
    return 0;
}

// --- registry ---
std::int32_t regRegister(const char* key, HostDescriptor d, bool)
{
    if (!key || !d)
        return -1;
    // The registry keeps a copy of the contents, so the caller can change or free its descriptor
    // afterwards without affecting the entry. Registering a key again replaces the old contents.
    g_host->registry()[key] = d->data;
    return 0;
}
std::int32_t regErase(const char* key)
{
    return key && g_host->registry().erase(key) ? 0 : -1;
}
// A hit returns a new descriptor holding a copy, which the caller has to free. Because a miss also
// returns 0, callers must test the pointer and not only the result.
std::int32_t regGet(const char* key, HostDescriptor* d)
{
    if (!key || !d)
        return -1;
    auto it = g_host->registry().find(key);
    if (it == g_host->registry().end()) {
        *d = nullptr; // absent is not an error
        return 0;
    }
    descMake(d);
    (*d)->data = it->second;
    return 0;
}

// --- strings ---
std::int32_t zMake(const std::uint16_t* text, std::size_t count, HostZString* z)
{
    if (!z || (!text && count))
        return -1;
    std::u16string s;
    // Stops at count or at the first zero unit, whichever comes first. With the units 'a', 'b', 0
    // and a count of 3, the stored length is 2. Null text is accepted only with a count of 0 and
    // makes an empty string.
    for (std::size_t i = 0; i < count && text[i]; ++i)
        s.push_back(char16_t(text[i]));
    *z = new HostZStringRecord{s};
    g_zstrings.insert(*z);
    return 0;
}
std::int32_t zLength(HostZString z, std::size_t* n)
{
    if (!z || !n)
        return -1;
    *n = z->text.size();
    return 0;
}
// To get the whole text a caller needs zLength plus one units. Five units copied into a buffer of
// five give four units and the terminator.
std::int32_t zAsUnicode(HostZString z, std::uint16_t* buffer, std::size_t capacity, bool)
{
    if (!z || !buffer || capacity == 0)
        return -1;
    // Like the host: the terminator always fits, so a buffer of the bare
    // length loses the last unit.
    std::size_t n = std::min(z->text.size(), capacity - 1);
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = z->text[i];
    buffer[n] = 0;
    return 0;
}
std::int32_t zRelease(HostZString z)
{
    if (!z || g_zstrings.erase(z) == 0)
        return -1;
    delete z;
    return 0;
}

// Lets the suite be acquired while its function refuses, so a plug-in that calls it has to take
// its fallback path. noColorSpace does the same.
std::int32_t noChannelLevels(void*, std::int32_t*)
{
    return -1;
}
std::int32_t noColorSpace(void**)
{
    return -1;
}

HostHandleProcs g_handleProcs{1, 6, newHandle, disposeHandle, handleSize, setHandleSize, lockHandle, unlockHandle};
HostPropertyProcs g_propertyProcs{1, 2, getProperty, setProperty};
HostBufferProcs g_bufferProcs{1, 0};
// The tables are initialised by position, so the functions must stand in the order in which the
// suite struct declares its members.
HostActionDescriptorSuite g_descriptorSuite{
    descMake, descFree, descFromHandle, descAsHandle, descCount, descKey, descHasKey, descType, descPutInteger,
    descGetInteger, descPutFloat, descGetFloat, descPutBoolean, descGetBoolean, descPutString, descPutZString,
    descGetZString,
    // The automation plug-in's part (SimActionHost.cpp).
    simDescPutUnitFloat, simDescPutEnumerated, simDescPutReference, simDescPutObject, simDescGetString,
    simDescGetStringLength, simDescGetUnitFloat, simDescGetEnumerated, simDescGetObject, simDescGetGlobalObject,
    simDescGetClass, simDescGetList, simDescGetReference, simDescGetAlias, simDescGetInteger64};
HostDescriptorRegistrySuite g_registrySuite{regRegister, regErase, regGet};
HostZStringSuite g_zstringSuite{zMake, zLength, zAsUnicode, zRelease};
HostHandleSuite g_handleSuite{newHandle, disposeHandle};
HostChannelPortsSuite g_channelPortsSuite{noChannelLevels};
HostColorSpaceSuite g_colorSpaceSuite{noColorSpace};

// One row of the suite table. Both name and version have to match exactly; a newer version does
// not stand in for an older one.
struct SuiteEntry
{
    const char* name;
    std::int32_t version;
    const void* suite;
};
const SuiteEntry g_suites[] = {
    {HOST_CHANNEL_PORTS_SUITE, 3, &g_channelPortsSuite},   {HOST_DESCRIPTOR_REGISTRY_SUITE, 1, &g_registrySuite},
    {HOST_ACTION_DESCRIPTOR_SUITE, 2, &g_descriptorSuite}, {HOST_HANDLE_SUITE, 2, &g_handleSuite},
    {HOST_COLOR_SPACE_SUITE, 1, &g_colorSpaceSuite},       {HOST_ZSTRING_SUITE, 1, &g_zstringSuite},
};

// These point into the statistics of the simulator built last, so suite calls are counted there.
// Both must be set before a plug-in can acquire anything.
std::map<std::string, int>* g_balance = nullptr;
int* g_acquisitions = nullptr;

std::int32_t acquireSuite(const char* name, std::int32_t version, const void** suite)
{
    if (!name || !suite)
        return -1;
    for (const SuiteEntry& e : g_suites) {
        if (std::strcmp(e.name, name) == 0 && e.version == version) {
            *suite = e.suite;
            // Counts per name and version, with a key such as "name/2". Two acquisitions and one
            // release leave 1, which suitesBalanced reports as unbalanced.
            ++(*g_balance)[std::string(name) + "/" + std::to_string(version)];
            ++*g_acquisitions;
            return 0;
        }
    }
    *suite = nullptr;
    return -1;
}
std::int32_t releaseSuite(const char* name, std::int32_t version)
{
    if (!name)
        return -1;
    // Nothing checks that the suite was acquired: a release too many creates or lowers the entry
    // to a negative number, and that counts as unbalanced as well.
    --(*g_balance)[std::string(name) + "/" + std::to_string(version)];
    return 0;
}
HostSPBasicSuite g_basic{acquireSuite, releaseSuite, nullptr}; // filters never compare strings

// Saturates instead of wrapping, so an edge at 40000 becomes 32767 and not a negative coordinate.
HostRect16 to16(const HostRect32& r)
{
    auto c = [](std::int32_t v) { return std::int16_t(std::clamp<std::int32_t>(v, -32768, 32767)); };
    return HostRect16{c(r.top), c(r.left), c(r.bottom), c(r.right)};
}
HostRect32 to32(const HostRect16& r)
{
    return HostRect32{r.top, r.left, r.bottom, r.right};
}
// Rectangles are half-open, so equal edges already mean empty; an inverted rectangle counts as
// empty too.
bool isEmpty(const HostRect32& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
// Cuts the rectangle to the image and turns whatever is left empty into all zeros. For a 100 by
// 100 image, -10..20 on both axes becomes 0..20, while rows 200..300 leave nothing and give the
// zero rectangle.
HostRect32 clipped(const HostRect32& r, int width, int height)
{
    HostRect32 c{std::max(r.top, 0), std::max(r.left, 0), std::min(r.bottom, height), std::min(r.right, width)};
    if (isEmpty(c))
        c = HostRect32{0, 0, 0, 0};
    return c;
}

// Scales file samples 0..65535 to the host range 0..32768 with rounding. 65535 gives 32768 and
// 32768 gives 16384. The largest product still fits in 32 unsigned bits.
std::uint16_t toHost16(std::uint16_t v)
{
    return std::uint16_t((std::uint32_t(v) * 32768u + 32767u) / 65535u);
}
// The inverse, with values above 32768 cut down first so that the multiplication cannot overflow.
// 16384 gives 32768 again, but the host range is coarser, so odd steps shift: file value 1 becomes
// 1 and comes back as 2.
std::uint16_t fromHost16(std::uint16_t h)
{
    std::uint32_t v = (std::uint32_t(std::min<std::uint16_t>(h, 32768)) * 65535u + 16384u) / 32768u;
    return std::uint16_t(std::min<std::uint32_t>(v, 65535u));
}

} // namespace

// Like descMake, this enters the descriptor in the live set, so it has to be released with
// descFree to stay out of the leak count.
HostDescriptor simMakeDescriptor(const SimDescriptorData& data)
{
    HostDescriptor d = nullptr;
    descMake(&d);
    d->data = data;
    return d;
}

// Gives direct access to the contents of a live descriptor and null for one already freed. The
// pointer is good only until the descriptor is freed.
SimDescriptorData* simDescriptorData(HostDescriptor d)
{
    return d && g_descriptors.count(d) ? &d->data : nullptr;
}

HostZString simMakeZString(const std::u16string& text)
{
    auto* z = new HostZStringRecord{text};
    g_zstrings.insert(z);
    return z;
}

const std::u16string* simZStringText(HostZString z)
{
    return z && g_zstrings.count(z) ? &z->text : nullptr;
}

// Finds a suite without touching the balance or acquisition counts, unlike acquireSuite.
const void* simFilterSuite(const char* name, std::int32_t version)
{
    for (const SuiteEntry& e : g_suites)
        if (name && std::strcmp(e.name, name) == 0 && e.version == version)
            return e.suite;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Descriptor data

const SimValue* SimDescriptorData::find(std::int32_t key) const
{
    // The search is linear and the result points into the entry list, so a later put that appends
    // can leave it dangling.
    for (const auto& e : entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

// Keeps keys unique: a known key gets its value replaced at its old index, a new one goes to the
// end.
void SimDescriptorData::put(std::int32_t key, const SimValue& value)
{
    for (auto& e : entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries.emplace_back(key, value);
}

namespace {
// Writes the low byte first by shifting, which makes the format independent of the machine's byte
// order.
void putU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
// Leaves pos and v untouched when fewer than four bytes remain, so the caller can simply give up.
bool getU32(const std::vector<std::uint8_t>& b, std::size_t& pos, std::uint32_t& v)
{
    if (pos + 4 > b.size())
        return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(b[pos + i]) << (8 * i);
    pos += 4;
    return true;
}
} // namespace

// Our own format: count, then key, type, zstring flag and the value.
std::vector<std::uint8_t> SimDescriptorData::serialise() const
{
    // Each entry takes 12 bytes of header plus its payload. One boolean makes 4 + 12 + 4 = 20
    // bytes, and a text of two units makes 4 + 12 + 4 + 4 = 24. An empty descriptor is still 4
    // bytes long.
    std::vector<std::uint8_t> b;
    putU32(b, std::uint32_t(entries.size()));
    for (const auto& e : entries) {
        putU32(b, std::uint32_t(e.first));
        putU32(b, std::uint32_t(e.second.type));
        putU32(b, e.second.zstring ? 1 : 0);
        if (e.second.type == HostTypeText) {
            putU32(b, std::uint32_t(e.second.text.size()));
            for (char16_t c : e.second.text) {
                b.push_back(std::uint8_t(c & 0xFF));
                b.push_back(std::uint8_t(c >> 8));
            }
        } else if (e.second.type == HostTypeFloat) {
            std::uint64_t bits;
            std::memcpy(&bits, &e.second.real, 8);
            putU32(b, std::uint32_t(bits));
            putU32(b, std::uint32_t(bits >> 32));
        } else {
            // Every type other than text and float is reduced to 32 bits of its integer field;
            // parse has the same fallback, and the two must stay in step.
            putU32(b, std::uint32_t(e.second.integer));
        }
    }
    return b;
}

// Reads what serialise wrote. On failure, out keeps the entries read up to that point, so callers
// should use it only after a true result. Bytes after the last entry are ignored.
bool SimDescriptorData::parse(const std::vector<std::uint8_t>& b, SimDescriptorData& out)
{
    out.entries.clear();
    std::size_t pos = 0;
    std::uint32_t count;
    // No bytes at all count as an empty descriptor, but one to three bytes are a truncated count
    // and fail.
    if (!getU32(b, pos, count))
        return b.empty();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t key, type, z;
        if (!getU32(b, pos, key) || !getU32(b, pos, type) || !getU32(b, pos, z))
            return false;
        SimValue v;
        v.type = std::int32_t(type);
        v.zstring = z != 0;
        if (v.type == HostTypeText) {
            std::uint32_t n;
            // The length is checked against the remaining bytes before the loop, so a corrupt
            // count cannot make it read past the end of the buffer.
            if (!getU32(b, pos, n) || pos + std::size_t(n) * 2 > b.size())
                return false;
            for (std::uint32_t k = 0; k < n; ++k)
                v.text.push_back(char16_t(b[pos + 2 * k] | (b[pos + 2 * k + 1] << 8)));
            pos += std::size_t(n) * 2;
        } else if (v.type == HostTypeFloat) {
            std::uint32_t lo, hi;
            if (!getU32(b, pos, lo) || !getU32(b, pos, hi))
                return false;
            std::uint64_t bits = lo | (std::uint64_t(hi) << 32);
            std::memcpy(&v.real, &bits, 8);
        } else {
            std::uint32_t iv;
            if (!getU32(b, pos, iv))
                return false;
            v.integer = std::int32_t(iv);
        }
        out.entries.emplace_back(std::int32_t(key), v);
    }
    return true;
}

bool SimDescriptorData::saveFile(const std::string& path) const
{
    // Writing to a neighbouring file and renaming it means a reader of path sees the old contents
    // or the new ones, not a half-written mixture. The inner block closes the stream before the
    // rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        auto b = serialise();
        f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        if (!f)
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool SimDescriptorData::loadFile(const std::string& path, SimDescriptorData& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A file of zero length loads successfully as an empty descriptor, because parse accepts empty
    // input.
    return parse(b, out);
}

// ---------------------------------------------------------------------------
// TIFF

bool readTiffDocument(const std::string& path, SimDocument& doc, std::string& error)
{
    // Applies to the whole process, not just to this file, and silences libtiff's messages about
    // things such as unknown tags.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) {
        error = "Cannot open " + path;
        return false;
    }
    // The size tags have no default, so these zeros remain if a tag is absent and the layout test
    // below rejects the file. The defaulted reads fill in the standard values for the others.
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 8, config = PLANARCONFIG_CONTIG, extra = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &config);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    if ((spp != 3 && spp != 4) || (bps != 8 && bps != 16) || config != PLANARCONFIG_CONTIG || w == 0 || h == 0) {
        TIFFClose(tif);
        error = "Unsupported TIFF layout in " + path + " (RGB or RGBA, 8 or 16 bits, contiguous)";
        return false;
    }
    // From here on doc is modified, so a scanline that fails later leaves it with the new size and
    // only part of its rows. The size and format fields have to be set before rowBytes is used for
    // the allocation.
    doc.width = int(w);
    doc.height = int(h);
    doc.colorChannels = 3;
    doc.alpha = spp == 4;
    doc.bytesPerSample = bps / 8;
    doc.samples.assign(doc.rowBytes() * h, 0);
    std::vector<std::uint8_t> line(std::size_t(TIFFScanlineSize(tif)));
    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
            TIFFClose(tif);
            error = "Cannot read " + path;
            return false;
        }
        std::uint8_t* dst = doc.samples.data() + doc.rowBytes() * y;
        if (bps == 8) {
            std::memcpy(dst, line.data(), doc.rowBytes());
        } else {
            // libtiff delivers 16-bit samples in the machine's own byte order, so only the range
            // needs converting. Alpha is scaled like the colours.
            const std::uint16_t* s = reinterpret_cast<const std::uint16_t*>(line.data());
            std::uint16_t* d = reinterpret_cast<std::uint16_t*>(dst);
            for (std::size_t i = 0; i < std::size_t(w) * spp; ++i)
                d[i] = toHost16(s[i]);
        }
    }
    TIFFClose(tif);
    return true;
}

bool writeTiffDocument(const std::string& path, const SimDocument& doc, std::string& error)
{
    // The image is built under a temporary name so that a failed write leaves an existing file at
    // path alone.
    std::string tmp = path + ".tmp.tif";
    TIFF* tif = TIFFOpen(tmp.c_str(), "w");
    if (!tif) {
        error = "Cannot write " + path;
        return false;
    }
    const int spp = doc.samplesPerPixel();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(doc.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(doc.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(doc.bytesPerSample * 8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(64));
    if (doc.alpha) {
        // Marks the fourth sample as unassociated alpha, telling readers that the colours are not
        // premultiplied.
        std::uint16_t type = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    std::vector<std::uint8_t> line(doc.rowBytes());
    bool ok = true;
    for (int y = 0; y < doc.height && ok; ++y) {
        const std::uint8_t* src = doc.samples.data() + doc.rowBytes() * std::size_t(y);
        if (doc.bytesPerSample == 1) {
            std::memcpy(line.data(), src, doc.rowBytes());
        } else {
            const std::uint16_t* s = reinterpret_cast<const std::uint16_t*>(src);
            std::uint16_t* d = reinterpret_cast<std::uint16_t*>(line.data());
            for (std::size_t i = 0; i < std::size_t(doc.width) * spp; ++i)
                d[i] = fromHost16(s[i]);
        }
        ok = TIFFWriteScanline(tif, line.data(), std::uint32_t(y), 0) >= 0;
    }
    // Closing also writes out the remaining data and the directory, so it has to come before the
    // rename.
    TIFFClose(tif);
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

// Reduces any 8 or 16-bit image to one byte per pixel by taking the first sample and ignoring the
// rest, so an RGB file serves as a mask through its first channel.
bool readTiffMask(const std::string& path, SimMask& mask, std::string& error)
{
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) {
        error = "Cannot open " + path;
        return false;
    }
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 8;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    if ((bps != 8 && bps != 16) || spp < 1 || w == 0 || h == 0) {
        TIFFClose(tif);
        error = "Unsupported mask layout in " + path;
        return false;
    }
    mask.width = int(w);
    mask.height = int(h);
    mask.samples.assign(std::size_t(w) * h, 0);
    std::vector<std::uint8_t> line(std::size_t(TIFFScanlineSize(tif)));
    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
            TIFFClose(tif);
            error = "Cannot read " + path;
            return false;
        }
        for (std::uint32_t x = 0; x < w; ++x) {
            // A 16-bit sample keeps only its high byte: 32768 becomes 128 and 65535 becomes 255,
            // while values below 256 become 0, meaning unselected.
            std::uint8_t v =
                bps == 8 ? line[std::size_t(x) * spp]
                         : std::uint8_t(reinterpret_cast<std::uint16_t*>(line.data())[std::size_t(x) * spp] >> 8);
            mask.samples[std::size_t(y) * w + x] = v;
        }
    }
    TIFFClose(tif);
    return true;
}

// ---------------------------------------------------------------------------
// The simulator

HostSimulator::HostSimulator()
{
    g_host = this;
    g_balance = &m_stats.suiteBalance;
    g_acquisitions = &m_stats.suiteAcquisitions;
    m_simpleProperties[hostCode("plip")] = 0;
    m_simpleProperties[hostCode("liss")] = 0;
}

HostSimulator::~HostSimulator()
{
    unloadPlugin();
    if (m_iccProfile)
        disposeHandle(m_iccProfile);
    // A simulator built later may already have taken over the pointer, and that one must keep it.
    if (g_host == this)
        g_host = nullptr;
}

bool HostSimulator::loadPlugin(const std::string& path, std::string& error)
{
    // The old plug-in goes first, so after a failed load none is loaded and run returns -1.
    unloadPlugin();
    // Resolving all symbols immediately makes a missing dependency fail here with a message, not
    // in the middle of a run. Local binding keeps the plug-in's symbols from being used to resolve
    // later libraries.
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        error = dlerror();
        return false;
    }
    m_entry = reinterpret_cast<HostEntryPoint>(dlsym(m_library, "LumetraEntryPoint"));
    if (!m_entry) {
        error = "No entry point LumetraEntryPoint in " + path;
        dlclose(m_library);
        m_library = nullptr;
        return false;
    }
    return true;
}

void HostSimulator::unloadPlugin()
{
    if (m_library)
        dlclose(m_library);
    m_library = nullptr;
    m_entry = nullptr;
}

// Null switches the selection off but leaves the old samples in place, so the other methods have
// to look at m_hasMask and not at m_mask.
void HostSimulator::setMask(const SimMask* mask)
{
    m_hasMask = mask != nullptr;
    if (mask)
        m_mask = *mask;
}

// The profile handle belongs to the simulator and is handed to the plug-in in each run's record,
// so a plug-in must not dispose it. Empty bytes remove the profile.
void HostSimulator::setIccProfile(const std::vector<std::uint8_t>& bytes)
{
    if (m_iccProfile)
        disposeHandle(m_iccProfile);
    m_iccProfile = bytes.empty() ? nullptr : handleFromBytes(bytes);
}

int HostSimulator::liveHandleCount() const
{
    return int(g_handles.size());
}

int HostSimulator::leakedHandleCount() const
{
    // The profile is meant to outlive a run and is therefore not a leak. The live sets belong to
    // the process, so objects held on behalf of another simulator are counted here as well.
    int kept = m_iccProfile ? 1 : 0;
    return int(g_handles.size()) - kept + int(g_descriptors.size()) + int(g_zstrings.size()) + simLiveActionHandles();
}

bool HostSimulator::suitesBalanced() const
{
    for (const auto& e : m_stats.suiteBalance)
        if (e.second != 0)
            return false;
    return true;
}

std::vector<std::uint8_t> HostSimulator::parametersBytes() const
{
    return m_parameters;
}

void HostSimulator::setParametersBytes(const std::vector<std::uint8_t>& bytes)
{
    m_parameters = bytes;
    m_hasParameters = true;
}

// Starts from blank records, so nothing a plug-in wrote into them in an earlier run carries over.
// The parameter and descriptor handles made here are collected again at the end of run.
void HostSimulator::buildRecord()
{
    const int w = m_document.width, h = m_document.height;
    m_record = FilterRecord{};
    m_big = HostBigDocumentData{};
    m_record.serialNumber = 0;
    m_record.abortProc = abortTrampoline;
    m_record.progressProc = progressTrampoline;
    // Null tells the plug-in that no stored parameters exist; it may then create the handle
    // itself, and run takes it over.
    m_record.parameters = m_hasParameters && !m_parameters.empty() ? handleFromBytes(m_parameters) : nullptr;
    // Sides beyond 32767 are reported as 32767 in the 16-bit fields. For a width of 40000 the true
    // value is found only in the big-document data.
    auto clamp16 = [](int v) { return std::int16_t(std::min(v, 32767)); };
    m_record.imageSize = HostPoint16{clamp16(h), clamp16(w)};
    m_record.planes = std::int16_t(m_document.samplesPerPixel());

    // The filter rectangle is the selection's bounds, else the whole image.
    HostRect32 filter{0, 0, h, w};
    if (m_hasMask) {
        // Begins with inverted bounds that any selected pixel pulls into shape. A single selected
        // pixel at x 3, y 5 gives left 3, top 5, right 4, bottom 6. If no pixel is selected, r
        // stays 0 and the filter rectangle is empty.
        int l = w, t = h, r = 0, b = 0;
        for (int y = 0; y < std::min(h, m_mask.height); ++y)
            for (int x = 0; x < std::min(w, m_mask.width); ++x)
                if (m_mask.samples[std::size_t(y) * m_mask.width + x]) {
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
                }
        filter = r > l ? HostRect32{t, l, b, r} : HostRect32{0, 0, 0, 0};
    }
    m_record.filterRect = to16(filter);
    m_record.background = HostColor{65535, 65535, 65535};
    m_record.foreground = HostColor{0, 0, 0};
    m_record.maxSpace = 1 << 30;
    m_record.bufferSpace = 1 << 24;
    m_record.isFloating = false;
    m_record.haveMask = m_hasMask;
    m_record.autoMask = true;
    m_record.advanceState = advanceStateTrampoline;
    m_record.bufferProcs = &g_bufferProcs;
    m_record.displayPixels = displayPixels;
    m_record.handleProcs = &g_handleProcs;
    m_record.colorServices = colorServices;
    m_record.propertyProcs = &g_propertyProcs;
    m_record.platformData = &m_platform;
    m_platform.hwnd = 1;
    m_record.imageMode = m_document.bytesPerSample == 2 ? ImageModeRGB48 : ImageModeRGB;
    m_record.inputRate = 0x10000;
    m_record.maskRate = 0x10000;
    const bool alpha = m_document.alpha;
    if (alpha)
        m_record.filterCase =
            m_options.protectedTransparency
                ? (m_hasMask ? FilterCaseProtectedTransparencyWithSelection
                             : FilterCaseProtectedTransparencyNoSelection)
                : (m_hasMask ? FilterCaseEditableTransparencyWithSelection : FilterCaseEditableTransparencyNoSelection);
    else
        m_record.filterCase = m_hasMask ? FilterCaseFlatWithSelection : FilterCaseFlatNoSelection;
    m_record.inLayerPlanes = m_record.outLayerPlanes = std::int16_t(alpha ? 3 : 0);
    m_record.inNonLayerPlanes = m_record.outNonLayerPlanes = std::int16_t(alpha ? 0 : 3);
    m_record.inTransparencyMask = std::int16_t(alpha && !m_options.protectedTransparency ? 1 : 0);
    m_record.outTransparencyMask = std::int16_t(alpha ? 1 : 0);
    m_record.wholeSize = m_record.imageSize;
    if (m_options.withDescriptor) {
        m_descriptorParameters.descriptorParametersVersion = 1;
        m_descriptorParameters.playInfo = m_options.playInfo;
        m_descriptorParameters.recordInfo = 0;
        // Even without entries the serialised form has 4 bytes, so the plug-in gets a valid
        // handle. Without withDescriptor it gets the same structure with a null handle.
        m_descriptorParameters.descriptor = handleFromBytes(m_descriptorIn.serialise());
        m_record.descriptorParameters = &m_descriptorParameters;
    } else {
        m_descriptorParameters = HostDescriptorParameters{1, PlayDisplay, 0, nullptr};
        m_record.descriptorParameters = &m_descriptorParameters;
    }
    // Null here simulates a host that offers no suites, so the plug-in has to cope without them.
    m_record.sSPBasic = m_options.hostHasSuites ? &g_basic : nullptr;
    m_record.iCCprofileData = m_iccProfile;
    m_record.depth = m_document.bytesPerSample * 8;
    if (m_options.bigDocument) {
        // Starts at 0, so the 16-bit rectangles count until the plug-in sets it to announce that
        // it fills in the 32-bit ones.
        m_big.PluginUsing32BitCoordinates = 0;
        m_big.imageSize32 = HostPoint32{h, w};
        m_big.filterRect32 = filter;
        m_big.wholeSize32 = HostPoint32{h, w};
        m_record.bigDocumentData = &m_big;
    }
    // Written again for every run because the options can change after construction.
    m_simpleProperties[hostCode("plip")] = m_options.playedInAction;
    m_simpleProperties[hostCode("liss")] = m_options.inSmartLayer;
}

// The flag is read at each request, so a plug-in may switch to 32-bit coordinates at any selector
// before it asks for data.
HostRect32 HostSimulator::requestRect(const HostRect16& r16, const HostRect32& r32) const
{
    if (m_record.bigDocumentData && m_big.PluginUsing32BitCoordinates)
        return r32;
    return to32(r16);
}

// Moves the plug-in's last output buffer into the document, blended through the selection. Does
// nothing unless prepareOutput has delivered a buffer since the last commit, so extra calls are
// harmless.
void HostSimulator::commitOutput()
{
    if (!m_outPending)
        return;
    m_outPending = false;
    const int bps = m_document.bytesPerSample, spp = m_document.samplesPerPixel();
    // Uses the planes remembered at delivery, because by now the plug-in may have set the record's
    // planes for its next request.
    const int planes = m_outHi - m_outLo + 1;
    // Read at commit time: a plug-in that clears autoMask has its output stored unblended.
    const bool masking = m_record.autoMask && m_hasMask;
    for (int y = m_outRect.top; y < m_outRect.bottom; ++y) {
        const std::uint8_t* src = m_outBuffer.data() + std::size_t(y - m_outRect.top) * m_record.outRowBytes;
        for (int x = m_outRect.left; x < m_outRect.right; ++x) {
            std::uint8_t* dst = m_document.pixel(x, y);
            // The blend starts from the untouched original, not from the current pixel, so writing
            // an area twice with the same values does not build up the effect.
            const std::uint8_t* org = m_original.pixel(x, y);
            int m = 255;
            // Pixels outside a mask smaller than the document count as unselected, and the
            // original value is put back there.
            if (masking)
                m = (x < m_mask.width && y < m_mask.height) ? m_mask.samples[std::size_t(y) * m_mask.width + x] : 0;
            for (int p = 0; p < planes; ++p) {
                const int plane = m_outLo + p;
                // Planes the document lacks exist in the buffer but have nowhere to go.
                if (plane >= spp)
                    continue;
                const std::uint8_t* s = src + (std::size_t(x - m_outRect.left) * planes + p) * bps;
                if (bps == 1) {
                    int v = s[0], o = org[plane];
                    // Weighted mean in steps of 1/255 with rounding. Original 100, new 200 and
                    // mask 128 give (100 * 127 + 200 * 128 + 127) / 255 = 150. Mask 255 gives
                    // exactly the new value and mask 0 exactly the original.
                    dst[plane] = std::uint8_t((o * (255 - m) + v * m + 127) / 255);
                } else {
                    // Copying with memcpy avoids assuming that the byte buffers are aligned for
                    // 16-bit access.
                    std::uint16_t v, o;
                    std::memcpy(&v, s, 2);
                    std::memcpy(&o, org + plane * 2, 2);
                    std::uint16_t r = std::uint16_t((std::uint32_t(o) * (255 - m) + std::uint32_t(v) * m + 127) / 255);
                    std::memcpy(dst + plane * 2, &r, 2);
                }
            }
        }
    }
}

// Only the pointers in the record go; the vectors keep their storage for the next request.
void HostSimulator::releaseRequestBuffers()
{
    m_record.inData = m_record.outData = m_record.maskData = nullptr;
}

namespace {
// Interleaves planes lo..hi of rect from the document into buffer.
void gather(SimDocument& doc, const HostRect32& r, int lo, int hi, std::vector<std::uint8_t>& buffer,
            std::int32_t& rowBytes)
{
    // Both plane numbers are inclusive. A 10-pixel row of planes 0 to 2 at 16 bits takes 10 * 3 *
    // 2 = 60 bytes, and plane 1 of the third pixel lies at (2 * 3 + 1) * 2 = 14. Planes beyond the
    // document stay zero.
    const int planes = hi - lo + 1, bps = doc.bytesPerSample;
    rowBytes = std::int32_t(std::size_t(r.right - r.left) * planes * bps);
    buffer.assign(std::size_t(rowBytes) * std::size_t(r.bottom - r.top) + 16, 0);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            for (int p = 0; p < planes; ++p)
                if (lo + p < doc.samplesPerPixel())
                    std::memcpy(buffer.data() + std::size_t(y - r.top) * rowBytes +
                                    (std::size_t(x - r.left) * planes + p) * bps,
                                doc.pixel(x, y) + (lo + p) * bps, std::size_t(bps));
}
} // namespace

void HostSimulator::prepareInput()
{
    HostRect32 r = clipped(requestRect(m_record.inRect, m_big.inRect32), m_document.width, m_document.height);
    m_inRect = r;
    // The clipped rectangle goes back into the field the request came from, so the plug-in sees
    // what it really got. The request also stays in force until the plug-in changes or empties it.
    if (m_record.bigDocumentData && m_big.PluginUsing32BitCoordinates)
        m_big.inRect32 = r;
    else
        m_record.inRect = to16(r);
    if (isEmpty(r) || m_record.inHiPlane < m_record.inLoPlane) {
        m_record.inData = nullptr;
        return;
    }
    gather(m_document, r, m_record.inLoPlane, m_record.inHiPlane, m_inBuffer, m_record.inRowBytes);
    m_record.inData = m_inBuffer.data();
}

void HostSimulator::prepareOutput()
{
    HostRect32 r = clipped(requestRect(m_record.outRect, m_big.outRect32), m_document.width, m_document.height);
    m_outRect = r;
    if (m_record.bigDocumentData && m_big.PluginUsing32BitCoordinates)
        m_big.outRect32 = r;
    else
        m_record.outRect = to16(r);
    if (isEmpty(r) || m_record.outHiPlane < m_record.outLoPlane) {
        m_record.outData = nullptr;
        return;
    }
    // Kept for commitOutput, which runs after the plug-in may have changed the record.
    m_outLo = m_record.outLoPlane;
    m_outHi = m_record.outHiPlane;
    // The output buffer starts with the document's current pixels, so samples the plug-in leaves
    // alone are not committed as zeros.
    gather(m_document, r, m_outLo, m_outHi, m_outBuffer, m_record.outRowBytes);
    m_record.outData = m_outBuffer.data();
    m_outPending = true;
}

void HostSimulator::prepareMask()
{
    HostRect32 r = clipped(requestRect(m_record.maskRect, m_big.maskRect32), m_document.width, m_document.height);
    m_maskRect = r;
    // The rectangle is remembered even when there is no mask, so a mask request by itself still
    // keeps continueWanted true.
    if (!m_hasMask || isEmpty(r)) {
        m_record.maskData = nullptr;
        return;
    }
    m_record.maskRowBytes = r.right - r.left;
    m_maskBuffer.assign(std::size_t(m_record.maskRowBytes) * (r.bottom - r.top) + 16, 0);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            m_maskBuffer[std::size_t(y - r.top) * m_record.maskRowBytes + (x - r.left)] =
                (x < m_mask.width && y < m_mask.height) ? m_mask.samples[std::size_t(y) * m_mask.width + x] : 0;
    m_record.maskData = m_maskBuffer.data();
}

// Lets a plug-in fetch its next piece from inside a selector, with the same steps run performs
// between continue calls. Input gathered here already contains the output just committed.
std::int16_t HostSimulator::advanceState()
{
    ++m_stats.advanceStateCalls;
    commitOutput();
    // The count starts at 1 and only that one call fails: with 3, two calls succeed and the third
    // returns the chosen code. The output before it has already been committed, and the buffers
    // are withdrawn.
    if (m_options.failAdvanceStateAt > 0 && m_stats.advanceStateCalls == m_options.failAdvanceStateAt) {
        releaseRequestBuffers();
        return m_options.failAdvanceStateCode;
    }
    prepareInput();
    prepareOutput();
    prepareMask();
    return 0;
}

bool HostSimulator::abortProc()
{
    ++m_stats.abortCalls;
    // Once reached, the abort stays on: with 5, the first four calls return false and the fifth
    // and later ones true. Zero never aborts.
    return m_options.abortAfterCalls > 0 && m_stats.abortCalls >= m_options.abortAfterCalls;
}

void HostSimulator::progressProc(std::int32_t done, std::int32_t total)
{
    ++m_stats.progressCalls;
    m_stats.lastProgressDone = done;
    m_stats.lastProgressTotal = total;
}

// Judges by the clipped rectangles, so a request lying wholly outside the image counts as no
// request.
bool HostSimulator::continueWanted() const
{
    return !isEmpty(m_inRect) || !isEmpty(m_outRect) || !isEmpty(m_maskRect);
}

std::int16_t HostSimulator::callSelector(std::int16_t selector)
{
    // A plug-in that never writes its result is taken to have succeeded. m_data is passed by
    // address so the plug-in can keep its own state from one selector to the next.
    std::int16_t result = 0;
    m_entry(selector, &m_record, &m_data, &result);
    return result;
}

int HostSimulator::run()
{
    if (!m_entry)
        return -1;
    const int advanceBefore = m_stats.advanceStateCalls;
    // Assigned in place, so the addresses held in g_balance and g_acquisitions remain valid.
    m_stats = Statistics{};
    (void)advanceBefore;
    // Serves as the base for blending in commitOutput and as the copy to restore when a continue
    // call fails.
    m_original = m_document;
    // A run that stopped on an error can leave an output uncommitted; it must not land in this
    // run's document.
    m_outPending = false;
    m_inRect = m_outRect = m_maskRect = HostRect32{0, 0, 0, 0};
    buildRecord();

    int hostResult = 0;
    std::int16_t r = callSelector(SelectorParameters);
    if (r == 0)
        r = callSelector(SelectorPrepare);
    if (r != 0) {
        hostResult = r;
    } else {
        r = callSelector(SelectorStart);
        m_stats.startResult = r;
        if (r != 0) {
            hostResult = r;
        } else {
            // The host delivers what start asked for, then continues while
            // the plug-in asks for more.
            commitOutput();
            prepareInput();
            prepareOutput();
            prepareMask();
            // The limit ends the loop for a plug-in that never empties its rectangles. Reaching it
            // is not an error in itself, so a caller has to compare continueCalls to notice.
            while (continueWanted() && m_stats.continueCalls < m_options.maxContinueCalls) {
                ++m_stats.continueCalls;
                r = callSelector(SelectorContinue);
                m_stats.continueResult = r;
                if (r != 0)
                    break;
                commitOutput();
                prepareInput();
                prepareOutput();
                prepareMask();
            }
            if (r == 0)
                commitOutput();
            else
                m_document = m_original; // a failed filter leaves the document as it was
            hostResult = r;
            // Finish runs after any successful start, even when a continue call failed, but not
            // after a failed start. Its own error becomes the result only if nothing failed
            // earlier.
            r = callSelector(SelectorFinish);
            m_stats.finishRan = true;
            m_stats.finishResult = r;
            if (hostResult == 0)
                hostResult = r;
        }
    }
    releaseRequestBuffers();

    // The host keeps the parameters and the recorded descriptor.
    if (m_record.parameters) {
        // Copied before disposal and done whether or not the run succeeded, so the next
        // buildRecord hands these bytes back to the plug-in.
        m_parameters = m_record.parameters->bytes;
        m_hasParameters = true;
        disposeHandle(m_record.parameters);
        m_record.parameters = nullptr;
    } else if (hostResult == 0) {
        // After a successful run without a parameter handle, the next run starts with none. A
        // failed run keeps the earlier bytes.
        m_parameters.clear();
    }
    m_hasDescriptorOut = false;
    if (m_record.descriptorParameters && m_record.descriptorParameters->descriptor) {
        HostHandle d = m_record.descriptorParameters->descriptor;
        // The plug-in may have disposed or replaced the handle, so only one still in the live set
        // is read and disposed. m_hasDescriptorOut stays false if nothing readable came back.
        if (g_handles.count(d)) {
            m_hasDescriptorOut = SimDescriptorData::parse(d->bytes, m_descriptorOut);
            disposeHandle(d);
        }
        m_record.descriptorParameters->descriptor = nullptr;
    }
    return hostResult;
}
