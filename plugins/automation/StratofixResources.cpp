#include "plugins/automation/StratofixResources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    void code(const char (&c)[5])
    {
        for (int i = 3; i >= 0; --i)
            bytes.push_back(std::uint8_t(c[i]));
    }
    void byte(std::uint8_t v) { bytes.push_back(v); }
    void cString(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        byte(0);
    }
    void pascalString(const std::string& s)
    {
        byte(std::uint8_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> bytes;
};

// One property: vendor, key, id 0, padded length, data padded to 4.
void property(ResourceWriter& out, const char (&vendor)[5], const char (&key)[5], const ResourceWriter& data)
{
    std::vector<std::uint8_t> padded = data.bytes;
    while (padded.size() % 4)
        padded.push_back(0);
    out.code(vendor);
    out.code(key);
    out.int32(0);
    out.int32(std::int32_t(padded.size()));
    out.bytes.insert(out.bytes.end(), padded.begin(), padded.end());
}

const std::vector<std::uint8_t>& pipl()
{
    static const std::vector<std::uint8_t> bytes = StratofixResources::propertyList();
    return bytes;
}
const std::vector<std::uint8_t>& aete()
{
    static const std::vector<std::uint8_t> bytes = StratofixResources::terminology();
    return bytes;
}

// The string tables (ids 103 to 106). Message 105 has no Japanese text of
// its own.
const char* const englishStrings[] = {
    "Unable to create a new layer.  If you are working with a 32-bit image in Photoshop CS2, there is no support "
    "for 32-bit layers.  The 'Create Output in New Layer' check box should be turned off in this situation.",
    "Error loading the Quarrow Stratofix module.  There is already a copy of Stratofix loaded.  Please check your "
    "plug-in folders for multiple copies of 'Quarrow Stratofix' and remove the oldest one.",
    "This automation plug-in provides support for Quarrow filter plug-ins. It is not meant to be run directly.",
    "Apply Filter in New Layer",
};
const char* const japaneseStrings[] = {
    "新しいレイヤーを作成できません。 Photoshop CS2 で 32 ビット画像を使っている場合、32 ビット "
    "レイヤーはサポートされていません。 この場合、[新しいレイヤーに効果を作成] チェック ボックスは無効になります。",
    "Stratofix モジュールを読み込めません。 既にモジュールが読み込まれています。 プラグイン "
    "フォルダを確認して、Stratofix.8li ファイルが複数ある場合は、古いものを削除してください。",
    englishStrings[2],
    "新しいレイヤーにフィルタを適用",
};

// The first locale variable that is set decides, as the C library's
// message lookup does.
bool japaneseInterface()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

const char* loadString(int id)
{
    if (id < 103 || id > 106)
        return nullptr;
    return (japaneseInterface() ? japaneseStrings : englishStrings)[id - 103];
}

StratofixMessageSink g_sink = nullptr;

} // namespace

std::vector<std::uint8_t> StratofixResources::propertyList()
{
    ResourceWriter w;
    w.int16(1);
    w.int32(0);
    w.int32(9);
    {
        ResourceWriter d;
        d.code("8LIZ");
        property(w, "8BIM", "kind", d);
    }
    {
        ResourceWriter d;
        d.pascalString("Quarrow Lumetra 6 Stratofix...");
        property(w, "8BIM", "name", d);
    }
    {
        ResourceWriter d;
        d.pascalString("Quarrow");
        property(w, "8BIM", "catg", d);
    }
    {
        ResourceWriter d;
        d.int32(0x00010000);
        property(w, "8BIM", "vers", d);
    }
    {
        ResourceWriter d;
        d.cString("AutoPluginMain");
        property(w, "8BIM", "8664", d);
    }
    {
        ResourceWriter d;
        d.int32(1);
        property(w, "8BIM", "nabo", d);
    }
    {
        ResourceWriter d;
        d.int32(0);
        d.code("sxK4");
        d.code("SxG4");
        d.int16(resourceId);
        d.cString("Lumetra 6 Stratofix");
        property(w, "8BIM", "hstm", d);
    }
    {
        ResourceWriter d;
        d.int32(1);
        property(w, "8BIM", "prst", d);
    }
    {
        ResourceWriter d;
        d.int32(1);
        property(w, "ADBE", "AcpM", d);
    }
    return w.bytes;
}

std::vector<std::uint8_t> StratofixResources::terminology()
{
    ResourceWriter w;
    w.int16(1);
    w.byte(1); // version 1.0
    w.byte(0);
    w.int16(0); // language
    w.int16(0); // script
    w.int16(1); // suites
    w.pascalString("Quarrow");
    w.pascalString("");
    w.code("sxK4");
    w.int16(1); // level
    w.int16(1); // version
    w.int16(1); // events
    w.pascalString("Automation Filter");
    w.pascalString("No comment");
    w.code("sxK4");
    w.code("SxG4");
    w.code("null");
    w.pascalString("");
    w.int16(0);
    w.code("#ImR");
    w.pascalString("");
    w.int16(std::int16_t(0xB000)); // optional, enumerated, changes state
    w.int16(0);                    // parameters
    w.int16(0);                    // classes
    w.int16(0);                    // comparison operators
    w.int16(0);                    // enumerations
    return w.bytes;
}

std::string loadMessageString(int index)
{
    static const int ids[] = {0, 106, 103, 104, 105};
    if (index == 0)
        return "Lumetra 6 Stratofix";
    const char* text = index > 0 && index <= 4 ? loadString(ids[index]) : nullptr;
    return text && *text ? text : "<Unknown string>";
}

void showMessageBox(const std::string& caption, const std::string& text, std::intptr_t parent)
{
    if (g_sink)
        g_sink(caption.c_str(), text.c_str(), parent);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

extern "C" {
void StratofixSetMessageSink(StratofixMessageSink sink)
{
    g_sink = sink;
}
const std::uint8_t* const StratofixPiPL = pipl().data();
const std::size_t StratofixPiPLSize = pipl().size();
const std::uint8_t* const StratofixAETE = aete().data();
const std::size_t StratofixAETESize = aete().size();
}
