#pragma once

// Helpers shared by the simulator tests: fixtures made by the script in this
// folder, and ImageMagick as the judge.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace simtest {

// Each test process gets its own folder, so ctest -j never races on a file.
inline const std::string& fixtureDir()
{
    static const std::string dir = std::string(LUMETRA_TEST_BINARY_DIR) + "/simfixtures-" + std::to_string(::getpid());
    return dir;
}

inline bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string readAll(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A look document holding one integer parameter, for the program's headless
// render (-s:) to compare a plug-in run against.
inline void writeLookDocument(const std::string& path, std::int32_t key, std::int32_t value)
{
    std::ofstream look(path);
    look << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<setting set=\"Lumetra 6\" filter=\"Lumetra\" vxxml_version=\"1\">\n"
            "    <languages><lang locale=\"en_us\" name=\"Test Look\" category=\"Tests\" desc=\"\"/></languages>\n"
            "    <parameters><param keyid=\""
         << key << "\">" << value << "</param></parameters>\n</setting>\n";
}

inline void removeFixtures()
{
    if (!std::getenv("LUMETRA_KEEP_FIXTURES"))
        // A stand-in program may still be writing its last log line.
        std::system(
            ("rm -rf '" + fixtureDir() + "' 2>/dev/null || (sleep 0.3; rm -rf '" + fixtureDir() + "')").c_str());
}

// Made once per process and removed at its exit (LUMETRA_KEEP_FIXTURES keeps
// them for a look after a failure).
inline bool makeFixtures()
{
    static int made = -1;
    if (made < 0) {
        fixtureDir(); // made before the exit handler, so it outlives it
        std::atexit(removeFixtures);
        std::string cmd = std::string("sh ") + LUMETRA_SOURCE_DIR + "/tests/plugins/make_fixtures.sh '" + fixtureDir() +
                          "' >/dev/null 2>&1";
        made = std::system(cmd.c_str()) == 0 ? 1 : 0;
    }
    return made == 1;
}

// Pixels that differ, as ImageMagick counts them; -1 when it failed.
inline long absoluteError(const std::string& a, const std::string& b)
{
    const std::string out = fixtureDir() + "/ae.txt";
    const std::string cmd = "compare -metric AE '" + a + "' '" + b + "' null: 2>'" + out + "'";
    if (std::system(cmd.c_str()) < 0)
        return -1;
    FILE* f = std::fopen(out.c_str(), "r");
    if (!f)
        return -1;
    double v = -1;
    if (std::fscanf(f, "%lf", &v) != 1)
        v = -1;
    std::fclose(f);
    return long(v);
}

inline std::string negatedThroughMask(const std::string& in, const std::string& mask, const std::string& out)
{
    const std::string cmd = "convert '" + in + "' \\( +clone -negate \\) '" + mask + "' -composite '" + out + "'";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}

} // namespace simtest
