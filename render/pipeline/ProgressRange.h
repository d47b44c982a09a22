#pragma once

#include "base/core/ProgressUpdateSink.h"

// A sub-range [a, b] of a parent sink. Ranges are flattened onto the root
// sink when they are made, so a report at any depth is one multiply-add and
// one call.
class ProgressRange : public ProgressUpdateSink
{
public:
    ProgressRange(ProgressUpdateSink& parent, double a, double b);

    void update(double fraction) override;
    ProgressUpdateSink* root() const { return m_root; }
    double toRoot(double fraction) const { return m_start + (m_end - m_start) * fraction; }
    double start() const { return m_start; }
    double end() const { return m_end; }
    // Reports this range as finished (its end on the root).
    void complete() { update(1.0); }

private:
    ProgressUpdateSink* m_root;
    double m_start;
    double m_end;
};
