/*
 * Carries the filter's parameters between a ParameterMap and the host's action descriptor. Reading
 * either leaves the map alone, because there is no usable descriptor or because the NLap key is
 * present and only flags are taken, or it clears the map and refills it by value type. Writing
 * builds a new descriptor, adds the new-layer keys when they are wanted, then the map's entries,
 * and swaps the resulting handle into the filter record. Text is UTF-8 in the map and UTF-16 in
 * the host's strings, so each direction passes through a converter. The suites, filterRecord and
 * globals must be set up first.
 */
#include "plugins/filter/ScriptParameters.h"

#include "plugins/filter/FilterGlobals.h"
#include "plugins/filter/FilterRecordAccess.h"
#include "plugins/filter/PluginState.h"

#include <vector>

const char* const automationPresentKey = "13EA872F-9089-Lumetra 6-4cda-B2A0-C3E62A4EF52B";
const char* const automationLimitedHostKey = "1111z5uz-2u42-4ve0-80de-r15azo04551z";
const char* const automationReplayMarkerKey = "Running from Lumetra 6 Stratofix";

std::string wideToUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate counts only with a low one right after it, and the pair is consumed
        // together. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (std::uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        // The first byte carries the length mark and the top bits, each later byte six more bits
        // under 0x80. U+00E9 becomes C3 A9.
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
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

std::u16string utf8ToWide(const std::string& text)
{
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // The lead byte's high bits give the number of continuation bytes and are masked off,
        // leaving the payload. A continuation byte in lead position matches no pattern and gets
        // -1.
        std::uint32_t c = s[i];
        int extra;
        if (c < 0x80)
            extra = 0;
        else if ((c >> 5) == 6)
            extra = 1, c &= 0x1F;
        else if ((c >> 4) == 14)
            extra = 2, c &= 0x0F;
        else if ((c >> 3) == 30)
            extra = 3, c &= 0x07;
        else
            extra = -1;
        // The last byte of the sequence must lie inside the text. E3 81 at the very end fails
        // because 0 + 2 is not below 2, and both bytes turn into replacement characters.
        bool ok = extra >= 0 && i + std::size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(char16_t(0xFFFD)); // malformed byte: replaced, never read past
            // Advancing by one byte, not by the announced length, lets a valid character right
            // after a broken lead byte still be decoded.
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (c >= 0x10000) {
            // The reverse of the pairing in wideToUtf8: 0x1F600 less 0x10000 is 0xF600, which
            // splits into D83D and DE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

namespace {

// A failed query counts as an absent key. The caller must have checked that actionDescriptorSuite
// is held.
bool hasKey(HostDescriptor d, std::int32_t key)
{
    bool has = false;
    return actionDescriptorSuite->HasKey(d, key, &has) == 0 && has;
}

} // namespace

void readScriptParameters(ParameterMap& map)
{
    // Cleared first, so that each early return reports that no parameters were read.
    scriptParametersPresent = false;
    if (!actionDescriptorSuite || !filterRecord->descriptorParameters ||
        !filterRecord->descriptorParameters->descriptor)
        return;
    HostDescriptor d = nullptr;
    // From here on this function owns d and has to free it on each way out.
    if (actionDescriptorSuite->HandleToDescriptor(filterRecord->descriptorParameters->descriptor, &d) != 0 || !d)
        return;
    std::uint32_t count = 0;
    actionDescriptorSuite->GetCount(d, &count);
    if (count == 0) {
        actionDescriptorSuite->Free(d);
        return;
    }
    // The progress range is taken only as a pair; with one end missing, both globals keep their
    // earlier values.
    if (hasKey(d, hostCode("Ssps")) && hasKey(d, hostCode("Sspe"))) {
        actionDescriptorSuite->GetFloat(d, hostCode("Ssps"), &progressRangeStart);
        actionDescriptorSuite->GetFloat(d, hostCode("Sspe"), &progressRangeEnd);
    }
    stratofixMarkerSeen = false;
    globals->applyDirectly = false;
    // The presence of NLap, not its value, selects this branch. Both returns inside it leave the
    // map untouched and scriptParametersPresent false, so a caller must not expect parameters from
    // such a descriptor.
    if (hasKey(d, hostCode("NLap"))) {
        bool apply = false;
        actionDescriptorSuite->GetBoolean(d, hostCode("NLap"), &apply);
        globals->applyDirectly = apply;
        HostDescriptor marker = nullptr;
        // Without the registry suite the error stays 0 and the marker null, which is handled as no
        // replay.
        std::int32_t err =
            descriptorRegistrySuite ? descriptorRegistrySuite->Get(automationReplayMarkerKey, &marker) : 0;
        if (descriptorRegistrySuite && (err != 0 || marker)) {
            if (marker)
                actionDescriptorSuite->Free(marker);
            globals->isAutomationReplay = true;
            stratofixMarkerSeen = true;
            bool smart = false;
            if (hasKey(d, hostCode("NLsl")))
                actionDescriptorSuite->GetBoolean(d, hostCode("NLsl"), &smart);
            // A missing NLsl key means false, so a value from an earlier replay does not carry
            // over.
            globals->replayOnSmartObject = smart;
            actionDescriptorSuite->Free(d);
            return;
        }
        stratofixMarkerSeen = false;
        actionDescriptorSuite->Free(d);
        return;
    }
    bool has = false;
    bool suppress = false;
    // The flag changes only when the key exists and can be read; otherwise globals keeps its
    // current setting.
    if (actionDescriptorSuite->HasKey(d, hostCode("Vxsf"), &has) == 0 && has &&
        actionDescriptorSuite->GetBoolean(d, hostCode("Vxsf"), &suppress) == 0)
        globals->suppressFinalRender = suppress;
    scriptParametersPresent = true;
    // Entries from before are dropped only now, once the descriptor is known to hold the
    // parameters themselves.
    map.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t key = 0;
        if (actionDescriptorSuite->GetKey(d, i, &key) != 0)
            continue;
        // Values of a type not handled below are skipped and get no entry in the map.
        std::int32_t type = 0;
        actionDescriptorSuite->GetType(d, key, &type);
        if (type == HostTypeText) {
            if (!zstringSuite)
                continue;
            HostZString z = nullptr;
            actionDescriptorSuite->GetZString(d, key, &z);
            if (!z)
                continue;
            std::size_t n = 0;
            zstringSuite->LengthAsUnicodeCString(z, &n);
            // Room for the terminator, and the real capacity passed on.
            std::vector<std::uint16_t> buffer(n + 1, 0);
            zstringSuite->AsUnicodeCString(z, buffer.data(), buffer.size(), true);
            std::u16string text(buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
            map[key] = ParameterValue::fromText(wideToUtf8(text));
            zstringSuite->Release(z);
        } else if (type == HostTypeInteger) {
            std::int32_t v = 0;
            actionDescriptorSuite->GetInteger(d, key, &v);
            map[key] = ParameterValue::fromLong(v);
        } else if (type == HostTypeFloat) {
            double v = 0;
            actionDescriptorSuite->GetFloat(d, key, &v);
            map[key] = ParameterValue::fromDouble(v);
        } else if (type == HostTypeBoolean) {
            bool v = false;
            actionDescriptorSuite->GetBoolean(d, key, &v);
            map[key] = ParameterValue::fromBool(v);
        }
    }
    actionDescriptorSuite->Free(d);
    // Apart from NLrr, these are keys that writeNewLayerKeys puts into the descriptor. They are
    // removed so that they do not travel on with the filter's own parameters; erasing an absent
    // key does nothing.
    for (std::int32_t k : {hostCode("NLab"), hostCode("NLdu"), hostCode("NLde"), hostCode("NLfi"), hostCode("NLrr"),
                           hostCode("NLis"), hostCode("NLlo"), hostCode("NLfn"), hostCode("NLav")})
        map.erase(k);
}

// Adds to a descriptor the caller owns and does not free it. The caller must have checked
// actionDescriptorSuite.
void writeNewLayerKeys(HostDescriptor d, const ParameterMap& map)
{
    const msgGetNewLayerParametersResponse p = globals->getNewLayerParameters();
    actionDescriptorSuite->PutString(d, hostCode("NLav"), "6");
    actionDescriptorSuite->PutBoolean(d, hostCode("NLab"), p.notMode2);
    actionDescriptorSuite->PutBoolean(d, hostCode("NLdu"), p.mode3);
    actionDescriptorSuite->PutBoolean(d, hostCode("NLde"), p.mode4);
    actionDescriptorSuite->PutBoolean(d, hostCode("NLis"), filterCaseTransparentNoSelection());
    // Without an Int entry for Intn, NLlo is not written at all.
    if (const ParameterValue* intensity = findParameter(map, hostCode("Intn"), ParameterValue::Int))
        actionDescriptorSuite->PutInteger(d, hostCode("NLlo"), intensity->integer);
    actionDescriptorSuite->PutString(d, hostCode("NLfn"), p.filterName.c_str());
    actionDescriptorSuite->PutString(d, hostCode("NLfi"), p.uniqueName.c_str());
    if (zstringSuite) {
        // The setting name goes out as a fixed block of 64 units: a shorter name is followed by
        // zeros, and one of 70 units is cut to its first 64.
        std::vector<std::uint16_t> units(64, 0);
        for (std::size_t i = 0; i < p.settingName.size() && i < 64; ++i)
            units[i] = p.settingName[i];
        HostZString z = nullptr;
        if (zstringSuite->MakeFromUnicode(units.data(), 64, &z) == 0 && z) {
            actionDescriptorSuite->PutZString(d, hostCode("NLln"), z);
            zstringSuite->Release(z);
        }
    }
}

void writeScriptDescriptor(const ParameterMap& map)
{
    if (!actionDescriptorSuite)
        return;
    HostDescriptor d = nullptr;
    // When no descriptor can be made, the handle already in the filter record is left as it was.
    if (actionDescriptorSuite->Make(&d) != 0 || !d)
        return;
    if (globals->outputToNewLayer)
        writeNewLayerKeys(d, map);
    for (const auto& entry : map) {
        const ParameterValue& v = entry.second;
        switch (v.kind) {
        case ParameterValue::Text: {
            if (!zstringSuite)
                break;
            std::u16string wide = utf8ToWide(v.text);
            std::vector<std::uint16_t> units(wide.begin(), wide.end());
            // The terminator is part of the count passed on, so "AB" is sent as three units. Empty
            // text still sends one unit, which keeps the buffer pointer valid.
            units.push_back(0);
            HostZString z = nullptr;
            if (zstringSuite->MakeFromUnicode(units.data(), units.size(), &z) == 0 && z) {
                actionDescriptorSuite->PutZString(d, entry.first, z);
                zstringSuite->Release(z);
            }
            break;
        }
        case ParameterValue::Int: actionDescriptorSuite->PutInteger(d, entry.first, v.integer); break;
        case ParameterValue::Double: actionDescriptorSuite->PutFloat(d, entry.first, v.real); break;
        case ParameterValue::Bool: actionDescriptorSuite->PutBoolean(d, entry.first, v.flag); break;
        case ParameterValue::Long: break; // never in the program's parameters
        }
    }
    // The old handle is disposed of and nulled before the new one is requested. If AsHandle then
    // fails, the host finds null and not a pointer to a freed handle.
    HostDescriptorParameters* params = filterRecord->descriptorParameters;
    if (params && params->descriptor) {
        disposeHandle(params->descriptor);
        params->descriptor = nullptr;
    }
    if (params) {
        HostHandle h = nullptr;
        if (actionDescriptorSuite->AsHandle(d, &h) == 0)
            params->descriptor = h;
    }
    // Only the descriptor is freed here; the handle made from it stays in the filter record for
    // the host.
    actionDescriptorSuite->Free(d);
}
