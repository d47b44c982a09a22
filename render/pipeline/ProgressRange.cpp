/*
 * Maps progress fractions linearly onto the outermost sink; a range [0.5, 1] inside [0, 0.5] is
 * stored as [0.25, 0.5].
 */
#include "render/pipeline/ProgressRange.h"

ProgressRange::ProgressRange(ProgressUpdateSink& parent, double a, double b)
{
    if (auto* range = dynamic_cast<ProgressRange*>(&parent)) {
        m_root = range->m_root;
        m_start = range->toRoot(a);
        m_end = range->toRoot(b);
    } else {
        m_root = &parent;
        m_start = a;
        m_end = b;
    }
}

void ProgressRange::update(double fraction)
{
    if (m_root)
        m_root->update(m_start + (m_end - m_start) * fraction);
}
