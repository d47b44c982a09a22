#pragma once

// Times of the session guard. The defaults are the link's; a test passes
// shorter ones, and a program started for a test takes them from the
// environment through withEnvironment(): the one way they change.
struct RemoteHostTimings
{
    // Idle time after which the plug-in's process is checked.
    int watchIdleMs = 3000;
    // Wait for the previous band's acknowledgment: per step and in all.
    int ackWaitStepMs = 1000;
    int ackTimeoutMs = 10000;
    // Poll intervals while setting up and while the window or a render runs.
    int fastPollMs = 10;
    int slowPollMs = 100;

    // These times with the overrides the environment sets:
    // LUMETRA_LINK_WATCH_MS and LUMETRA_LINK_ACK_TIMEOUT_MS, positive whole
    // milliseconds; anything else leaves the time as it is.
    RemoteHostTimings withEnvironment() const;
};
