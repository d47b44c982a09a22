#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The resources by which the host finds, loads and describes the plug-in.
// On Linux there is no resource section the host reads, so the module
// exports each as a byte array with its size (StratofixPiPL /
// StratofixPiPLSize, StratofixAETE / StratofixAETESize), in the binary form
// the resource compiler gives them: little-endian integers, four-character
// codes as little-endian 32-bit values ('8BIM' is stored "MIB8").
class StratofixResources
{
public:
    static constexpr int resourceId = 17000;
    static std::vector<std::uint8_t> propertyList();
    static std::vector<std::uint8_t> terminology();
};

// The plug-in's texts by message index: 0 the caption, 1 to 4 the string
// table entries 106, 103, 104 and 105 in the user-interface language
// (Japanese when the locale says "ja", else English), any other index
// "<Unknown string>".
std::string loadMessageString(int index);

// A modal message with one OK button over the host's window. Windows shows
// a message box; here it goes to the sink the host installed through
// StratofixSetMessageSink, or to stderr.
void showMessageBox(const std::string& caption, const std::string& text, std::intptr_t parent);

extern "C" {
typedef void (*StratofixMessageSink)(const char* caption, const char* text, std::intptr_t parent);
__attribute__((visibility("default"))) void StratofixSetMessageSink(StratofixMessageSink sink);
extern __attribute__((visibility("default"))) const std::uint8_t* const StratofixPiPL;
extern __attribute__((visibility("default"))) const std::size_t StratofixPiPLSize;
extern __attribute__((visibility("default"))) const std::uint8_t* const StratofixAETE;
extern __attribute__((visibility("default"))) const std::size_t StratofixAETESize;
}
