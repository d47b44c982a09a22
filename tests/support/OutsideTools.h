#pragma once

// Outside programs that judge our output or make a test's fixtures
// (ImageMagick, exiftool, tiffinfo, xmllint, nm, python3, mkfs.ext4 ...).
// scripts/install-deps.sh installs every one, so a missing tool is a broken
// test machine: the test that needs it fails and says which tool to
// install, it never passes or skips without its judge.
// Header only and without Qt, so the plug-in tests can use it too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace outsidetools {

// Where `name` runs from: the first folder of the PATH that holds it, else
// the folders of the system's administration programs, which an ordinary
// user's PATH on Debian leaves out although some of them serve every user
// (mkfs.ext4 makes a file system in a file of one's own); "" when none does.
inline std::string locate(const std::string& name)
{
    const char* path = std::getenv("PATH");
    const std::string folders = std::string(path ? path : "") + ":/usr/local/sbin:/usr/sbin:/sbin";
    for (size_t from = 0; from < folders.size();) {
        size_t to = folders.find(':', from);
        if (to == std::string::npos)
            to = folders.size();
        // An empty entry would be the working folder: never a tool's home.
        if (to > from) {
            const std::string candidate = folders.substr(from, to - from) + "/" + name;
            struct stat st;
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        from = to + 1;
    }
    return {};
}

inline bool found(const std::string& name)
{
    return !locate(name).empty();
}

// Success when every tool is found (above); otherwise names the missing ones.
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
