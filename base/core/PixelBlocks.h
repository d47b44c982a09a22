#pragma once

#include <cstddef>

// Large pixel blocks, mapped straight from the system and asked for huge
// pages: a render's tiles first touch their output all at once, and 2 MB
// pages take 512 times fewer page faults (each one a trip through the
// kernel's shared memory locks) than 4 KB ones. Fresh mappings read as zero.
namespace pixelblocks {

// From this size on, image buffers take their pixels from here.
constexpr size_t kMappedBytes = size_t(8) << 20;

// A block of `size` bytes, or null when the system has none.
void* map(size_t size);

// Gives back a block from map(). Unmapping costs the kernel about a
// millisecond for a few tens of megabytes (more on a virtual machine), time
// in which the other threads of a render wait for the one that freed the
// block; once releaseInBackground() was called, blocks go to a thread of
// their own for that, unless more than kMaxPendingBytes already wait there.
void unmap(void* block, size_t size);

// Starts the release thread, once per process; later calls do nothing. Only
// the program's renders ask for it: the plug-in a host loads shares this
// code and must not leave a thread running in the host.
void releaseInBackground();

// Bytes handed to the release thread and not yet given back; the bound keeps
// a release thread that gets no processor time from holding memory.
constexpr size_t kMaxPendingBytes = size_t(512) << 20;
size_t pendingBytes();

} // namespace pixelblocks
