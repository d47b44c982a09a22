#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// The operating-system side of the link: where named objects live, who is
// alive, and where random session names come from. Named objects are files in
// /dev/shm whose local names carry the user id, so the names the two
// processes exchange stay short and the same on both sides.
class IpcPlatform
{
public:
    // Folder of the named objects; LUMETRA_IPC_DIR overrides it for tests.
    static std::string objectDirectory();
    // "lm6-<uid>-", put before every name so users never meet.
    static std::string localPrefix();
    // Names are used as file names: letters, digits, '_', '-' and '.', not
    // starting with '.', at most 200 characters.
    static bool isValidObjectName(const std::string& name);
    static std::string localPath(const std::string& name);

    // Start time of a process in clock ticks since boot (0 when unknown);
    // together with the pid it names one process even after pid reuse.
    static std::uint64_t processStartTime(pid_t pid);
    // False for a pid that does not exist, has exited (zombies included) or
    // now belongs to a process started at another time than startTime
    // (startTime 0 skips that check).
    static bool isProcessAlive(pid_t pid, std::uint64_t startTime);
    static bool isProcessOfCurrentUser(pid_t pid);
    // A pidfd for the process (-1 when it does not exist): it keeps naming
    // that process even after its pid is reused.
    static int openProcessHandle(pid_t pid);
    // False once the process behind the pidfd has exited (zombie or not).
    static bool isHandleAlive(int pidfd);

    // 16 hexadecimal digits from 64 bits of getrandom.
    static std::string makeSessionName();

    // Removes this user's named objects whose recorded owner has died, and
    // half-made ones whose maker has died; returns how many were removed.
    static int sweepStaleObjects();
    // The same, limited to the objects recorded as made or owned by `owner`:
    // what the survivor of a link removes once it finds its peer gone.
    static int sweepObjectsOf(pid_t owner);

    static std::int64_t monotonicMs();

private:
    // onlyOwner 0: every dead owner's objects.
    static int sweepObjects(pid_t onlyOwner);
};
