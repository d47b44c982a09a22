/*
 * Copies the guard times and replaces those that the environment overrides, using a table that
 * pairs each variable with its member.
 */
#include "ipc/host/RemoteHostTimings.h"

#include <QtGlobal>

RemoteHostTimings RemoteHostTimings::withEnvironment() const
{
    static constexpr struct
    {
        const char* variable;
        int RemoteHostTimings::*time;
    } kOverrides[] = {
        {"LUMETRA_LINK_WATCH_MS", &RemoteHostTimings::watchIdleMs},
        {"LUMETRA_LINK_ACK_TIMEOUT_MS", &RemoteHostTimings::ackTimeoutMs},
    };
    RemoteHostTimings timings = *this;
    for (const auto& override : kOverrides) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(override.variable, &ok);
        // "abc" leaves ok false and "0" is not positive, so 3000 would stay.
        if (ok && value > 0)
            timings.*override.time = value;
    }
    return timings;
}
