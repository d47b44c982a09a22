#pragma once

// Undoes a change to process-wide state (a test hook, a source, a limit)
// when the scope ends, however the test leaves it: a failed ASSERT returns
// early and would otherwise leave the hook set for every later test run in
// the same process.
//
//   setTextureSource(textures);
//   const ScopedRestore noTextures([] { setTextureSource(nullptr); });

#include <functional>
#include <utility>

class ScopedRestore
{
public:
    explicit ScopedRestore(std::function<void()> undo)
        : m_undo(std::move(undo))
    {
    }
    ScopedRestore(const ScopedRestore&) = delete;
    ScopedRestore& operator=(const ScopedRestore&) = delete;
    ~ScopedRestore()
    {
        if (m_undo)
            m_undo();
    }

private:
    std::function<void()> m_undo;
};
