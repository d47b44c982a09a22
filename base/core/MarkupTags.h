#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

// The tags of XML text, found on its bytes in one pass. Limits that must
// hold before a parser meets the text (Qt's readers spend minutes or the
// whole stack on what they count) are measured on these. Comments, CDATA
// sections and processing instructions are stepped over; a quoted
// attribute value may hold a '>'. Every XML text of ours (setting documents,
// the library's manifest, XMP packets) passes `check` with its own bounds, so
// a bound added there reaches each of them.
namespace MarkupTags {

enum class Kind { Start, End, Empty, Declaration };

struct Tag
{
    const char* open;  // the '<'
    const char* close; // its '>', or the end of the text for a tag cut short
    Kind kind;
};

inline bool startsWith(const char* at, const char* end, const char* marker)
{
    const std::size_t length = std::strlen(marker);
    return std::size_t(end - at) >= length && std::memcmp(at, marker, length) == 0;
}

// Just past the first `marker` at or after `from`, or `end`.
inline const char* skipPast(const char* from, const char* end, const char* marker)
{
    const std::size_t length = std::strlen(marker);
    const char* at = std::search(from, end, marker, marker + length);
    return at == end ? end : at + length;
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Calls `see(tag)` for every tag of [begin, end) in order, until it returns
// false.
template <typename See>
void forEach(const char* begin, const char* end, See see)
{
    const char* p = begin;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
        if (!p)
            return;
        const char* const open = p++;
        if (startsWith(p, end, "!--")) {
            p = skipPast(p + 3, end, "-->");
            continue;
        }
        if (startsWith(p, end, "![CDATA[")) {
            p = skipPast(p + 8, end, "]]>");
            continue;
        }
        if (startsWith(p, end, "?")) {
            p = skipPast(p + 1, end, "?>");
            continue;
        }
        Kind kind = *p == '!' ? Kind::Declaration : *p == '/' ? Kind::End : Kind::Start;
        char quote = 0, last = 0;
        for (; p < end; ++p) {
            const char c = *p;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            } else if (!isSpace(c)) {
                last = c;
            }
        }
        if (kind == Kind::Start && last == '/')
            kind = Kind::Empty;
        if (!see(Tag{open, p, kind}))
            return;
    }
}

// Calls `see(at)` for every character of the tag outside its quoted values,
// until it returns false.
template <typename See>
void forEachUnquoted(const Tag& tag, See see)
{
    char quote = 0;
    for (const char* p = tag.open + 1; p < tag.close; ++p) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (!see(p)) {
            return;
        }
    }
}

// An encoding of more than one byte a character, and the bytes of its unit.
struct WideEncoding
{
    const char* name = nullptr;
    int unit = 1;
};

// The encoding that the bytes at `begin` show, by XML's own rules and as
// Qt's readers decide it: a byte-order mark of UTF-16 or UTF-32, or the
// NULs that a '<' or a blank has beside it in them. No name for UTF-8 and
// ASCII.
inline WideEncoding encodingAt(const char* begin, const char* end)
{
    const auto at = [begin, end](int i) { return begin + i < end ? int(static_cast<unsigned char>(begin[i])) : -1; };
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)
        return {"UTF-32BE", 4};
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0)
        return {"UTF-32LE", 4};
    if (at(0) == 0xFE && at(1) == 0xFF)
        return {"UTF-16BE", 2};
    if (at(0) == 0xFF && at(1) == 0xFE)
        return {"UTF-16LE", 2};
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) > 0)
        return {"UTF-32BE", 4};
    if (at(0) > 0 && at(1) == 0 && at(2) == 0 && at(3) == 0)
        return {"UTF-32LE", 4};
    if (at(0) == 0 && at(1) > 0)
        return {"UTF-16BE", 2};
    if (at(0) > 0 && at(1) == 0)
        return {"UTF-16LE", 2};
    for (int i = 0; i < 4; ++i)
        if (at(i) == 0)
            return {"an encoding of several bytes a character", 1};
    return {};
}

// The encoding of an XML text when it is not UTF-8 (with or without its
// byte-order mark) or ASCII: what its first bytes show, or what shows past
// the UTF-8 byte-order mark, blanks, comments and declarations that a
// program writing ASCII or UTF-8 put before a wider text. Null for UTF-8
// and ASCII. The bytes of a wider encoding carry NULs between the ones the
// walk looks for, so nothing counted on them says anything of the text a
// reader decodes.
inline const char* wideEncoding(const char* begin, const char* end)
{
    const char* p = startsWith(begin, end, "\xEF\xBB\xBF") ? begin + 3 : begin;
    // Up to the first NUL, or the character before it.
    while (p + 1 < end && p[0] != 0 && p[1] != 0) {
        if (isSpace(*p))
            ++p;
        else if (startsWith(p, end, "<!--"))
            p = skipPast(p + 4, end, "-->");
        else if (startsWith(p, end, "<?"))
            p = skipPast(p + 2, end, "?>");
        else
            break;
    }
    const WideEncoding here = encodingAt(p, end);
    // A character before a NUL past what was stepped over begins a little
    // endian text, or ends the ASCII before a big endian one. The wider
    // text runs to the end: it starts a whole number of its units before it.
    if (p > begin && p + 1 < end && p[0] != 0 && p[1] == 0) {
        const WideEncoding next = encodingAt(p + 1, end);
        if (next.name && (end - p) % here.unit != 0 && (end - p - 1) % next.unit == 0)
            return next.name;
    }
    return here.name;
}

// What a text may hold before a parser meets it; 0 is no bound.
struct Limits
{
    int depth = 0;      // elements open at once (one left open counts to the end)
    int attributes = 0; // attributes of one tag
    int namespaces = 0; // namespace declarations in the whole text
};

// Declarations are never allowed: XML of ours holds none, and a document
// type declaration's entities would put any amount of markup (nesting,
// attributes) where the walk cannot see it.
enum class Excess { None, Declaration, Depth, Attributes, Namespaces };

struct Finding
{
    Excess excess = Excess::None;
    const char* at = nullptr; // the '<' of the tag that went beyond
};

inline bool isDoctype(const Finding& finding, const char* end)
{
    return finding.excess == Excess::Declaration && startsWith(finding.at + 1, end, "!DOCTYPE");
}

// The first thing in [begin, end) beyond the limits, in one pass. An "=" and
// a namespace declaration (" xmlns", " xmlns:…") count only outside quoted
// values. A reader that decides the encoding from the bytes themselves
// must first be sure of `wideEncoding`.
inline Finding check(const char* begin, const char* end, const Limits& limits)
{
    Finding found;
    int depth = 0, namespaces = 0;
    forEach(begin, end, [&](const Tag& tag) {
        if (tag.kind == Kind::Declaration) {
            found = Finding{Excess::Declaration, tag.open};
            return false;
        }
        if (tag.kind == Kind::End)
            depth = std::max(0, depth - 1);
        else if (tag.kind == Kind::Start && ++depth > limits.depth && limits.depth > 0)
            found = Finding{Excess::Depth, tag.open};
        int attributes = 0;
        forEachUnquoted(tag, [&](const char* p) {
            if (found.excess != Excess::None)
                return false;
            if (*p == '=') {
                if (++attributes > limits.attributes && limits.attributes > 0)
                    found = Finding{Excess::Attributes, tag.open};
            } else if (isSpace(*p) && startsWith(p + 1, end, "xmlns") &&
                       (p + 6 == end || p[6] == ':' || p[6] == '=' || isSpace(p[6]))) {
                if (++namespaces > limits.namespaces && limits.namespaces > 0)
                    found = Finding{Excess::Namespaces, tag.open};
            }
            return found.excess == Excess::None;
        });
        return found.excess == Excess::None;
    });
    return found;
}

} // namespace MarkupTags
