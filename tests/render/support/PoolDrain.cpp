// Render tests run without a QCoreApplication, whose destructor would wait
// for the global thread pool. A render hands its tasks to pool threads that
// may still be starting when the last test returns (the calling thread ran
// those tasks itself); a thread still starting while the process exits
// reads Qt's text codecs after they were destroyed and crashes. Every render
// test executable therefore lets the pool settle before it exits.

#include <gtest/gtest.h>

#include <QThreadPool>

namespace {

class PoolDrain : public testing::Environment
{
public:
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new PoolDrain);

} // namespace
