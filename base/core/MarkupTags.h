#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

// The tags of XML text, found on its bytes in one pass. Limits that must
// hold before a parser meets the text (Qt's readers spend minutes or the
// whole stack on what they count) are measured on these. Comments, CDATA
// sections and processing instructions are stepped over; a quoted
// attribute value may hold a '>'.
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

} // namespace MarkupTags
