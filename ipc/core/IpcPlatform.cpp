/*
 * Names, checks and cleans up the shared-memory files of the link, and tells whether the processes
 * behind them still run. The sweep ties these together: it picks files by the user's prefix, reads
 * the owner's pid and start time from the header, and removes the file once that process is gone.
 * When liveness cannot be determined the process counts as alive, so a file is kept rather than
 * lost. No state is held between calls.
 */
#include "ipc/core/IpcPlatform.h"

#include "ipc/core/ShmSegment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Layout of the bookkeeping header, shared with ShmSegment.cpp.
constexpr std::uint32_t segmentMagic = 0x50494d4cu;

// Reads until end of file, since files under /proc do not report a useful size. Reading stops once
// more than 64 KiB has arrived; an empty result counts as failure.
bool readWholeFile(const std::string& path, std::string& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    out.clear();
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > 65536)
            break;
    }
    ::close(fd);
    return !out.empty();
}

// Parsing ends at the first character that is not a digit, so "123.x" gives 123. Zero, negative
// and overflowing values are refused.
bool parsePid(const char* text, pid_t& pid)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || value <= 0 || value > 0x7fffffffL)
        return false;
    pid = static_cast<pid_t>(value);
    return true;
}

} // namespace

std::string IpcPlatform::objectDirectory()
{
    const char* dir = std::getenv("LUMETRA_IPC_DIR");
    if (dir && *dir)
        return dir;
    return "/dev/shm";
}

std::string IpcPlatform::localPrefix()
{
    return "lm6-" + std::to_string(static_cast<unsigned long>(::geteuid())) + "-";
}

bool IpcPlatform::isValidObjectName(const std::string& name)
{
    // Without '/' in the accepted set and without a leading dot, a name cannot lead out of the
    // object folder.
    if (name.empty() || name.size() > 200 || name[0] == '.')
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string IpcPlatform::localPath(const std::string& name)
{
    // For user id 1000 the name "abc" becomes /dev/shm/lm6-1000-abc. The name is not checked here,
    // so one that came from the peer has to pass isValidObjectName() first.
    return objectDirectory() + "/" + localPrefix() + name;
}

std::uint64_t IpcPlatform::processStartTime(pid_t pid)
{
    if (pid <= 0)
        return 0;
    std::string stat;
    if (!readWholeFile("/proc/" + std::to_string(pid) + "/stat", stat))
        return 0;
    // The command name may hold spaces and parentheses; fields resume after the last ')'.
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    const char* p = stat.c_str() + close + 1;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int field = 3; field < 22; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
        if (!*p)
            return 0;
    }
    // The loop has skipped fields 3 to 21, so p stands on the space before field 22, which
    // strtoull skips.
    return std::strtoull(p, nullptr, 10);
}

int IpcPlatform::openProcessHandle(pid_t pid)
{
    if (pid <= 0)
        return -1;
    // Called through syscall(): the C library's declaration lacks C linkage
    // in some versions.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool IpcPlatform::isHandleAlive(int pidfd)
{
    // A pidfd becomes readable when its process exits. The zero timeout makes this a query that
    // does not wait, and a failing poll counts as alive.
    pollfd p{pidfd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return !(r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)));
}

bool IpcPlatform::isProcessAlive(pid_t pid, std::uint64_t startTime)
{
    if (pid <= 0)
        return false;
    int fd = openProcessHandle(pid);
    // Other errors, such as running out of descriptors, say nothing about the process, so it
    // counts as alive and its objects stay.
    if (fd < 0)
        return errno != ESRCH && errno != EINVAL; // no such process, or not one we can name
    bool alive = isHandleAlive(fd);
    // A live pid may belong to a newer process. Only a known, different start time proves that; 0
    // means it could not be read.
    if (alive && startTime != 0) {
        std::uint64_t now = processStartTime(pid);
        if (now != 0 && now != startTime)
            alive = false;
    }
    ::close(fd);
    return alive;
}

bool IpcPlatform::isProcessOfCurrentUser(pid_t pid)
{
    if (pid <= 0)
        return false;
    struct stat st;
    // The owner of the /proc entry stands for the user of the process. A pid that has vanished
    // also gives false, so ClientProxy asks only about processes it found alive.
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0)
        return false;
    return st.st_uid == ::geteuid();
}

std::string IpcPlatform::makeSessionName()
{
    unsigned char bytes[8];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may be interrupted or return fewer bytes than asked, so the loop goes on until
        // all 8 are there.
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::abort(); // no entropy source at all: refuse to make a guessable name
        }
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string name;
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3f becomes "3f".
        name += digits[b >> 4];
        name += digits[b & 15];
    }
    return name;
}

int IpcPlatform::sweepStaleObjects()
{
    return sweepObjects(0);
}

int IpcPlatform::sweepObjectsOf(pid_t owner)
{
    // sweepObjects() takes 0 as "any owner", so an unknown pid must not reach it.
    return owner > 0 ? sweepObjects(owner) : 0;
}

int IpcPlatform::sweepObjects(pid_t onlyOwner)
{
    const std::string dir = objectDirectory();
    const std::string prefix = localPrefix();
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        const char* fileName = e->d_name;
        if (std::strncmp(fileName, prefix.c_str(), prefix.size()) != 0)
            continue;
        const std::string path = dir + "/" + fileName;
        // A half-made object is published under its final name only when
        // complete; until then its temporary name carries its maker's pid.
        if (const char* tmp = std::strstr(fileName + prefix.size(), ".tmp.")) {
            pid_t maker = 0;
            if (parsePid(tmp + 5, maker) && (onlyOwner == 0 || maker == onlyOwner) && !isProcessAlive(maker, 0) &&
                ::unlink(path.c_str()) == 0)
                ++removed;
            continue;
        }
        // O_NOFOLLOW refuses symbolic links, and O_NONBLOCK keeps a FIFO with a matching name from
        // blocking the sweep.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        unsigned char header[ShmSegment::headerBytes];
        bool stale = false;
        // Only a regular file of this user with a complete header is judged; anything else is left
        // in place.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header)) {
            std::uint32_t magic;
            std::int32_t owner;
            std::uint64_t start;
            std::memcpy(&magic, header, 4);
            std::memcpy(&owner, header + 8, 4);
            std::memcpy(&start, header + 16, 8);
            // An object someone took over records its new owner, so a dead
            // peer's sweep leaves it alone.
            stale = magic == segmentMagic && (onlyOwner == 0 || owner == onlyOwner) && !isProcessAlive(owner, start);
        }
        ::close(fd);
        // Unlinking takes away the name only; a process that still has the object mapped keeps its
        // memory.
        if (stale && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

std::int64_t IpcPlatform::monotonicMs()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Useful for differences only, as the clock's starting point is arbitrary. Changes to the wall
    // clock do not move it: 12 s and 345678901 ns give 12345.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
