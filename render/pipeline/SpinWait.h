#pragma once

#include <emmintrin.h>

#include <chrono>

// Polls `changed` until it returns true or `limit` has passed; whether it
// did. For waits that usually end within microseconds: waking a sleeping
// thread takes longer than that on a virtual machine.
template <class Changed>
bool spinUntil(const Changed& changed, std::chrono::microseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (changed())
                return true;
            _mm_pause();
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
    }
}
