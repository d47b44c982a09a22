#include "plugins/automation/HostSuites.h"

#include <cstring>

namespace {

HostSPBasicSuite* g_basic = nullptr;

// The holders in the order they are released. Only the first six are ever
// acquired; the others are released too should a later version take them.
enum SuiteIndex {
    DescriptorSuite,
    ControlSuite,
    ReferenceSuite,
    ListSuite,
    RegistrySuite,
    HandleSuite,
    UiHooksSuite,
    ZStringSuite,
    AccessSuite,
    FileListSuite,
    BufferSuite,
    ChannelPortsSuite,
    RuntimeSuite,
    PropertySuite,
    AliasSuite,
    ResourceSuite,
    SuiteCount
};

struct Holders
{
    SuiteHolder at[SuiteCount] = {
        {nullptr, 2, HOST_ACTION_DESCRIPTOR_SUITE},
        {nullptr, 2, HOST_ACTION_CONTROL_SUITE},
        {nullptr, 2, HOST_ACTION_REFERENCE_SUITE},
        {nullptr, 1, HOST_ACTION_LIST_SUITE},
        {nullptr, 1, HOST_DESCRIPTOR_REGISTRY_SUITE},
        {nullptr, 2, HOST_HANDLE_SUITE},
        {nullptr, 1, "Photoshop UIHooks Suite for Plug-ins"},
        {nullptr, 1, HOST_ZSTRING_SUITE},
        {nullptr, 3, "SP Access Suite"},
        {nullptr, 4, "Photoshop GetFileList Suite for Plug-ins"},
        {nullptr, 1, "Photoshop Buffer Suite for Plug-ins"},
        {nullptr, 3, HOST_CHANNEL_PORTS_SUITE},
        {nullptr, 5, "SP Runtime Suite"},
        {nullptr, 1, "Photoshop Property Suite for Plug-ins"},
        {nullptr, 1, "Photoshop Alias Utility Suite"},
        {nullptr, 3, "Photoshop Resource Suite for Plug-ins"},
    };
    // A module unloaded with suites still held gives them back.
    ~Holders() { releaseAllSuites(); }
};

Holders& holders()
{
    static Holders h;
    return h;
}

template <typename Suite>
Suite& acquired(SuiteIndex index)
{
    SuiteHolder& holder = holders().at[index];
    if (!holder.suite) {
        if (!g_basic || !g_basic->AcquireSuite)
            throw SuiteFailure{kCodeParm};
        const void* suite = nullptr;
        holder.lastError = g_basic->AcquireSuite(holder.name, holder.version, &suite);
        if (holder.lastError != 0)
            throw SuiteFailure{std::uint32_t(holder.lastError)};
        if (!suite)
            throw SuiteFailure{kCodeParm};
        holder.suite = suite;
    }
    return *static_cast<Suite*>(const_cast<void*>(holder.suite));
}

} // namespace

void setBasicSuite(HostSPBasicSuite* basic)
{
    g_basic = basic;
}
HostSPBasicSuite* basicSuite()
{
    return g_basic;
}

HostActionDescriptorSuite& descriptorSuite()
{
    return acquired<HostActionDescriptorSuite>(DescriptorSuite);
}
HostActionControlSuite& controlSuite()
{
    return acquired<HostActionControlSuite>(ControlSuite);
}
HostActionReferenceSuite& referenceSuite()
{
    return acquired<HostActionReferenceSuite>(ReferenceSuite);
}
HostActionListSuite& listSuite()
{
    return acquired<HostActionListSuite>(ListSuite);
}
HostDescriptorRegistrySuite& registrySuite()
{
    return acquired<HostDescriptorRegistrySuite>(RegistrySuite);
}
HostZStringSuite& zstringSuite()
{
    return acquired<HostZStringSuite>(ZStringSuite);
}

void releaseAllSuites()
{
    for (SuiteHolder& holder : holders().at) {
        if (holder.suite && g_basic && g_basic->ReleaseSuite) {
            g_basic->ReleaseSuite(holder.name, holder.version);
            holder.suite = nullptr;
        }
    }
}

std::int32_t freeDescriptor(HostDescriptor d)
{
    return descriptorSuite().Free(d);
}
std::int32_t freeReference(HostReference r)
{
    return referenceSuite().Free(r);
}
std::int32_t freeList(HostList l)
{
    return listSuite().Free(l);
}

std::int32_t getDescriptorValue(HostDescriptor descriptor, std::int32_t key, void* out, void* extra)
{
    if (!out)
        return std::int32_t(kCodeParm);
    HostActionDescriptorSuite& s = descriptorSuite();
    bool has = false;
    if (std::int32_t err = s.HasKey(descriptor, key, &has))
        return err;
    if (!has)
        return 0;
    std::int32_t type = 0;
    if (std::int32_t err = s.GetType(descriptor, key, &type))
        return err;
    auto needExtra = [&]() { return extra != nullptr; };
    switch (type) {
    case HostTypeGlobalClass:
    case HostTypeClass: return s.GetClass(descriptor, key, static_cast<std::int32_t*>(out));
    case HostTypeGlobalObject:
        if (!needExtra())
            return std::int32_t(kCodeParm);
        return s.GetGlobalObject(descriptor, key, static_cast<std::int32_t*>(extra), static_cast<HostDescriptor*>(out));
    case HostTypeObject:
        if (!needExtra())
            return std::int32_t(kCodeParm);
        return s.GetObject(descriptor, key, static_cast<std::int32_t*>(extra), static_cast<HostDescriptor*>(out));
    case HostTypePath:
    case HostTypeAlias: return s.GetAlias(descriptor, key, static_cast<HostHandle*>(out));
    case HostTypeText: {
        if (!needExtra())
            return std::int32_t(kCodeParm);
        auto* capacityAndLength = static_cast<std::uint32_t*>(extra);
        const std::uint32_t capacity = *capacityAndLength;
        std::uint32_t length = 0;
        if (std::int32_t err = s.GetStringLength(descriptor, key, &length))
            return err;
        // The text and its terminator must fit; nothing is read otherwise.
        if (std::uint64_t(length) + 1 > capacity)
            return std::int32_t(kCodeParm);
        *capacityAndLength = length;
        return s.GetString(descriptor, key, static_cast<char*>(out), length + 1);
    }
    case HostTypeUnitFloat:
        if (!needExtra())
            return std::int32_t(kCodeParm);
        return s.GetUnitFloat(descriptor, key, static_cast<std::int32_t*>(extra), static_cast<double*>(out));
    case HostTypeList: return s.GetList(descriptor, key, static_cast<HostList*>(out));
    case HostTypeBoolean: return s.GetBoolean(descriptor, key, static_cast<bool*>(out));
    case HostTypeLargeInteger: return s.GetInteger64(descriptor, key, static_cast<std::int64_t*>(out));
    case HostTypeFloat: return s.GetFloat(descriptor, key, static_cast<double*>(out));
    case HostTypeEnumerated:
        if (!needExtra())
            return std::int32_t(kCodeParm);
        return s.GetEnumerated(descriptor, key, static_cast<std::int32_t*>(extra), static_cast<std::int32_t*>(out));
    case HostTypeInteger: return s.GetInteger(descriptor, key, static_cast<std::int32_t*>(out));
    case HostTypeReference: return s.GetReference(descriptor, key, static_cast<HostReference*>(out));
    default: return kCodeNotImplemented;
    }
}

std::int32_t getLayerProperty(std::uint32_t index, std::int32_t classId, std::int32_t propertyKey, void* out,
                              void* extra)
{
    if (!out)
        return std::int32_t(kCodeParm);
    HostActionReferenceSuite& refs = referenceSuite();
    ScopedReference reference;
    if (std::int32_t err = refs.Make(reference.out()))
        return err;
    if (propertyKey != 0)
        if (std::int32_t err = refs.PutProperty(reference.get(), hostCode("Prpr"), propertyKey))
            return err;
    if (std::int32_t err = refs.PutIndex(reference.get(), classId, index))
        return err;
    ScopedDescriptor result;
    if (std::int32_t err = controlSuite().Get(result.out(), reference.get()))
        return err;
    if (propertyKey == 0) {
        *static_cast<HostDescriptor*>(out) = result.release();
        return 0;
    }
    return getDescriptorValue(result.get(), propertyKey, out, extra);
}

std::string utf16ToUtf8(const std::uint16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const std::uint16_t* p = text; *p; ++p) {
        std::uint32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (std::uint32_t(p[1]) - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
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

std::string wideToUtf8(const wchar_t* text)
{
    std::vector<std::uint16_t> units;
    if (text) {
        for (const wchar_t* p = text; *p; ++p) {
            std::uint32_t c = std::uint32_t(*p);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                c -= 0x10000;
                units.push_back(std::uint16_t(0xD800 + (c >> 10)));
                units.push_back(std::uint16_t(0xDC00 + (c & 0x3FF)));
            } else {
                units.push_back(std::uint16_t(c > 0x10FFFF ? 0xFFFD : c));
            }
        }
    }
    units.push_back(0);
    return utf16ToUtf8(units.data());
}

std::vector<std::uint16_t> utf8ToUtf16(const std::string& text)
{
    std::vector<std::uint16_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        std::uint32_t c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        c &= extra == 1 ? 0x1F : extra == 2 ? 0x0F : extra == 3 ? 0x07 : 0xFF;
        bool ok = extra >= 0 && i + std::size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD); // a malformed byte is replaced, never read past
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(std::uint16_t(0xD800 + (c >> 10)));
            out.push_back(std::uint16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(std::uint16_t(c));
        }
    }
    if (!out.empty())
        out.push_back(0);
    return out;
}

std::string zstringToUtf8(HostZString zstring)
{
    HostZStringSuite& z = zstringSuite();
    std::size_t length = 0;
    if (z.LengthAsUnicodeCString(zstring, &length) != 0)
        return std::string();
    std::vector<std::uint16_t> buffer(length + 1, 0);
    if (z.AsUnicodeCString(zstring, buffer.data(), buffer.size(), true) != 0)
        return std::string();
    return utf16ToUtf8(buffer.data());
}
