#pragma once

// Outside programs that judge our output (ImageMagick, exiftool, tiffinfo,
// xmllint, nm, python3 ...). scripts/install-deps.sh installs every one, so
// a missing tool is a broken test machine: the test that needs it fails and
// says which tool to install, it never passes or skips without its judge.
// Header only and without Qt, so the plug-in tests can use it too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace outsidetools {

inline bool found(const std::string& name)
{
    return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

// Success when every tool is on the PATH; otherwise names the missing ones.
inline ::testing::AssertionResult available(std::initializer_list<const char*> names)
{
    std::string missing;
    for (const char* name : names)
        if (!found(name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (missing.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing outside tool(s): " << missing
                                         << " (scripts/install-deps.sh installs them)";
}

} // namespace outsidetools

// Fails the current test (and returns from it) when a tool is missing.
#define LUMETRA_REQUIRE_TOOLS(...) ASSERT_TRUE(::outsidetools::available({__VA_ARGS__}))
