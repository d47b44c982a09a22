#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>

// Jobs for helper threads that wait until they are let go, so each holds
// its own thread: every thread woken for them is in use meanwhile.
struct Gathering
{
    std::mutex lock;
    std::condition_variable changed;
    size_t arrived = 0;
    size_t left = 0;
    bool released = false;
    std::set<std::thread::id> threads;

    void job()
    {
        std::unique_lock<std::mutex> guard(lock);
        threads.insert(std::this_thread::get_id());
        ++arrived;
        changed.notify_all();
        changed.wait(guard, [this] { return released; });
        ++left;
        changed.notify_all();
    }

    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return arrived >= count; });
    }

    void releaseAndWait(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return left >= count; });
    }
};
