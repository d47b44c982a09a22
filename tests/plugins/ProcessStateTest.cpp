// The tests' judge of whether a program still runs: a program that ended
// but was never reaped (its parent died, and PID 1 of a plain container
// reaps nothing) has ended, though kill(pid, 0) still finds it.

#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessState, AZombieHasEndedAndALiveChildRuns)
{
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    // Not reaped yet: a zombie until the waitpid below.
    bool zombie = false;
    for (int waited = 0; waited < 5000 && !zombie; waited += 10) {
        zombie = !processRunning(ended);
        if (!zombie)
            ::usleep(10000);
    }
    EXPECT_TRUE(zombie) << "an ended, unreaped child counted as running";
    EXPECT_EQ(::kill(ended, 0), 0) << "the zombie is still there to be found";
    ::waitpid(ended, nullptr, 0);
    EXPECT_FALSE(processRunning(ended));

    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    EXPECT_TRUE(processRunning(live));
    EXPECT_FALSE(processEndsWithin(live, 200));
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    EXPECT_FALSE(processRunning(live));
}
