#include "render/film/MainTaskStripPool.h"

MainTaskStripPool::MainTaskStripPool(size_t tileCount)
    : m_strips(tileCount)
{
}

void MainTaskStripPool::publish(size_t tile, const std::vector<IntRect>& strips)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (tile < m_strips.size())
        m_strips[tile].assign(strips.begin(), strips.end());
}

bool MainTaskStripPool::takeOwn(size_t tile, IntRect& strip)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (tile >= m_strips.size() || m_strips[tile].empty())
        return false;
    strip = m_strips[tile].front();
    m_strips[tile].pop_front();
    return true;
}

bool MainTaskStripPool::takeAny(IntRect& strip)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::deque<IntRect>* fullest = nullptr;
    for (auto& strips : m_strips) {
        if (!strips.empty() && (!fullest || strips.size() > fullest->size()))
            fullest = &strips;
    }
    if (!fullest)
        return false;
    strip = fullest->back();
    fullest->pop_back();
    return true;
}
