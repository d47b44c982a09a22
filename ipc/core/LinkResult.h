#pragma once

#include <cstdint>

// Result codes that cross the link: the host's codes of a band read or
// write, and the filter results the program reports at the end of a render.
namespace LinkResult {

constexpr std::int32_t ok = 0;
// Stopped without a further message to the host: cancelled, or an error
// that has already been shown.
constexpr std::int32_t stopped = 1;
constexpr std::int32_t failed = -1;
constexpr std::int32_t memoryFull = -108;
// The user cancelled in the host.
constexpr std::int32_t userCancelled = -128;
// The host ran out of memory itself.
constexpr std::int32_t hostOutOfMemory = -12100;

} // namespace LinkResult
