#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The resources by which the host registers the filter and records it in
// scripts. On Linux there is no resource fork or section the host reads, so
// the plug-in exports both as byte arrays: LumetraPiPL / LumetraPiPLSize and
// LumetraAETE / LumetraAETESize.
class PluginResources
{
public:
    static constexpr int resourceId = 16301;
    static std::vector<std::uint8_t> propertyList();
    static std::vector<std::uint8_t> terminology();
};

extern "C" {
extern __attribute__((visibility("default"))) const std::uint8_t* const LumetraPiPL;
extern __attribute__((visibility("default"))) const std::size_t LumetraPiPLSize;
extern __attribute__((visibility("default"))) const std::uint8_t* const LumetraAETE;
extern __attribute__((visibility("default"))) const std::size_t LumetraAETESize;
}
