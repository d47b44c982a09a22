#pragma once

// Says whether the user or the media cache has cancelled the work.
class AbortTester
{
public:
    virtual bool isAborted() = 0;
    // Throws RenderAbortException when cancelled; returns otherwise.
    void throwIfAborted();
    virtual ~AbortTester();
};

// Never cancels; the block driver uses one for requests without a delegate.
class DummyAbortTester : public AbortTester
{
public:
    bool isAborted() override { return false; }
};
