#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The filter plug-in links the core alone, inside a host process that has no
// Qt: the core archive must not refer to a single Qt symbol.
TEST(BaseCore, ArchiveHasNoQtSymbols)
{
    LUMETRA_REQUIRE_TOOLS("nm");
    const std::string command = std::string("nm -C '") + LUMETRA_BASE_CORE_ARCHIVE + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_EQ(status, 0) << output;
    ASSERT_NE(output.find("IntRect::splitIntoTiles"), std::string::npos) << "nm did not list the core's symbols";
    for (const char* qt : {"QString", "QObject", "QMetaObject", "QArrayData", "qt_", "QMutex", "QThread"}) {
        EXPECT_EQ(output.find(qt), std::string::npos) << "Qt symbol " << qt << " in the core";
    }
}
