#pragma once

// Readable Qt values in test failures: without these, GoogleTest prints a
// QString as a dump of its bytes. Every test source gets this header
// first (lumetra_add_gtest), so the printer is one and always found; a test
// built without Qt skips it.

#if __has_include(<QString>)
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
#endif
