#pragma once

// Receiver of progress values (normally 0 .. 1) handed down to long
// operations. Implementations may throw to stop the operation (a broken
// plug-in link does); callers only guarantee they call update on the thread
// doing the work.
class ProgressUpdateSink
{
public:
    virtual ~ProgressUpdateSink() = default;
    virtual void update(double value) = 0;
};
