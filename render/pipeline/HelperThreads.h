#pragma once

#include <cstddef>
#include <functional>

// Threads of the render's own, parked between renders, that a render wakes
// as it starts. On a virtual machine a sleeping thread takes 70 µs or more
// to run once woken, and each wake costs the waking thread some 20 µs; a
// pool thread of Qt's, woken through its pool's lock and wait condition,
// takes twice both. A render wakes its helpers as a tree: the render's
// thread wakes a few, each of those a few more before it runs its job.
namespace helperthreads {

// How many threads each woken thread wakes: enough that fourteen run within
// three wakes' time, few enough that the render's own thread loses little.
constexpr size_t kFanOut = 3;

// Takes up to `count` parked threads, making them on first use (never more
// than the largest count asked for), wakes them and runs `job` once on each;
// a thread parks again when its job returns. Returns how many threads will
// run the job: fewer than asked while other renders hold the rest, none in
// the child of a fork(). `job` must not throw.
size_t run(size_t count, std::function<void()> job);

// How many threads run() has made in this process.
size_t threadsMade();

} // namespace helperthreads
