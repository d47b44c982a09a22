/*
 * Builds two blocks of plug-in description as little-endian bytes and publishes each as a pointer
 * and a size. ResourceWriter appends the fields; propertyList() wraps them in padded property
 * records, while terminology() packs them without padding. The finished vectors live in
 * function-local statics, filled once during static initialisation and not changed afterwards,
 * which keeps the exported pointers valid.
 */
#include "plugins/filter/PluginResources.h"

#include <cstring>
#include <string>

namespace {

class ResourceWriter
{
public:
    void int16(std::int16_t v)
    {
        bytes.push_back(std::uint8_t(v & 0xFF));
        bytes.push_back(std::uint8_t((v >> 8) & 0xFF));
    }
    void int32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t((std::uint32_t(v) >> (8 * i)) & 0xFF));
    }
    // Four-character codes are little-endian int32: '8BIM' is stored "MIB8".
    void code(const char (&c)[5])
    {
        // The parameter's type takes exactly four characters and their terminator, so a literal of
        // another length does not compile.
        for (int i = 3; i >= 0; --i)
            bytes.push_back(std::uint8_t(c[i]));
    }
    void byte(std::uint8_t v) { bytes.push_back(v); }
    void raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    void cString(const std::string& s)
    {
        raw(s);
        byte(0);
    }
    void pascalString(const std::string& s)
    {
        // The length has a single byte, so a text may have at most 255 bytes; an empty one is
        // written as one zero byte.
        byte(std::uint8_t(s.size()));
        raw(s);
    }
    std::vector<std::uint8_t> bytes;
};

// One property: vendor, key, id 0, padded length, data padded to 4.
void property(ResourceWriter& out, const char (&key)[5], const ResourceWriter& data)
{
    // "Lumetra 6..." with its length byte has 13 bytes and is padded to 16, so its record takes 32
    // with the 16 bytes of header.
    std::vector<std::uint8_t> padded = data.bytes;
    while (padded.size() % 4)
        padded.push_back(0);
    out.code("8BIM");
    out.code(key);
    out.int32(0);
    out.int32(std::int32_t(padded.size()));
    out.bytes.insert(out.bytes.end(), padded.begin(), padded.end());
}

const std::vector<std::uint8_t>& pipl()
{
    static const std::vector<std::uint8_t> bytes = PluginResources::propertyList();
    return bytes;
}
const std::vector<std::uint8_t>& aete()
{
    static const std::vector<std::uint8_t> bytes = PluginResources::terminology();
    return bytes;
}

} // namespace

std::vector<std::uint8_t> PluginResources::propertyList()
{
    ResourceWriter w;
    w.int16(1);
    w.int32(0);
    // Equals the number of property() calls below; adding or dropping a property has to change it
    // too.
    w.int32(12);
    {
        ResourceWriter d;
        d.code("8BFM");
        property(w, "kind", d);
    }
    {
        ResourceWriter d;
        d.pascalString("Lumetra 6...");
        property(w, "name", d);
    }
    {
        ResourceWriter d;
        d.pascalString("Quarrow");
        property(w, "catg", d);
    }
    {
        ResourceWriter d;
        d.int32(0x00040000);
        property(w, "vers", d);
    }
    {
        ResourceWriter d;
        // Has to match the name of the exported function in PluginEntry.cpp letter for letter.
        d.cString("LumetraEntryPoint");
        property(w, "8664", d);
    }
    {
        ResourceWriter d;
        d.int32(1);
        property(w, "nabo", d);
    }
    {
        ResourceWriter d;
        d.int32(0);
        // terminology() writes the same two codes; a change to either has to be made in both
        // places.
        d.code("fi3S");
        d.code("l4cF");
        d.int16(resourceId);
        d.cString("Lumetra 6 Quarrow");
        property(w, "hstm", d);
    }
    {
        ResourceWriter d;
        d.byte(0x50);
        d.byte(0x00);
        property(w, "mode", d);
    }
    {
        ResourceWriter d;
        d.cString("in( PSHOP_ImageMode, RGBMode, RGB48Mode )");
        property(w, "enbl", d);
    }
    {
        ResourceWriter d;
        d.byte(0x80);
        d.byte(0);
        d.byte(0);
        d.byte(0);
        property(w, "flly", d);
    }
    {
        ResourceWriter d;
        d.int32(3000000);
        d.int32(3000000);
        property(w, "ms32", d);
    }
    {
        ResourceWriter d;
        // Seven identical groups of four bytes make 28, so property() adds no padding. The case
        // number itself is not written.
        for (int filterCase = 1; filterCase <= 7; ++filterCase) {
            d.byte(1);
            d.byte(1);
            d.byte(0x0A);
            d.byte(0x00);
        }
        property(w, "fici", d);
    }
    return w.bytes;
}

std::vector<std::uint8_t> PluginResources::terminology()
{
    ResourceWriter w;
    w.int16(1);
    w.byte(1);
    w.byte(0);
    w.int16(0);
    w.int16(0);
    w.int16(1);
    w.pascalString("Quarrow");
    w.pascalString("Quarrow Lumetra 6");
    w.code("fi3S");
    w.int16(1);
    w.int16(1);
    w.int16(1);
    w.pascalString("Lumetra 6 Filter");
    w.pascalString("");
    w.code("fi3S");
    w.code("l4cF");
    w.code("null");
    // The empty string takes one byte, which puts the int16 after it at the odd offset 77; a
    // reader cannot count on alignment here.
    w.pascalString("");
    w.int16(0);
    w.code("#ImR");
    w.pascalString("");
    // Stored as the bytes 00 B0; the cast is there because the value exceeds the positive range of
    // int16.
    w.int16(std::int16_t(0xB000));
    // Has to equal the number of entries in parameters[], which follow it directly.
    w.int16(6);
    struct Parameter
    {
        const char* name;
        // Five chars hold a code and its terminator, the array type that code() asks for.
        const char key[5];
        const char type[5];
    };
    static const Parameter parameters[] = {
        {"Create New Layer", "NLnl", "bool"}, {"Overall Intensity", "Intn", "long"}, {"Setting", "SEna", "TEXT"},
        {"Category", "SEca", "TEXT"},         {"Modified", "SEmo", "bool"},          {"User Setting", "SEus", "bool"},
    };
    for (const Parameter& p : parameters) {
        w.pascalString(p.name);
        w.code(p.key);
        w.code(p.type);
        w.pascalString("");
        w.int16(0);
    }
    w.int16(0);
    w.int16(0);
    w.int16(0);
    return w.bytes;
}

extern "C" {
// Pointer and size agree because each accessor returns the same static vector on both calls.
const std::uint8_t* const LumetraPiPL = pipl().data();
const std::size_t LumetraPiPLSize = pipl().size();
const std::uint8_t* const LumetraAETE = aete().data();
const std::size_t LumetraAETESize = aete().size();
}
