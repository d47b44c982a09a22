// Loaded into the real program with LD_PRELOAD by the result-file tests:
// the folder that LUMETRA_TEST_CARD names acts as a FAT memory card mounted
// through FUSE, which has no rename that refuses to replace (renameat2
// fails with EINVAL), no hard links (EPERM) and no file modes (fchmod fails
// with EPERM). Everything else, and every other folder, is left as it is.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::string linkTarget(const std::string& link)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool onTheCard(const std::string& path)
{
    const char* card = std::getenv("LUMETRA_TEST_CARD");
    if (!card || !*card || path.empty())
        return false;
    const size_t length = std::strlen(card);
    return path.compare(0, length, card) == 0 && (path.size() == length || path[length] == '/');
}

// The path a descriptor leads to.
std::string pathOf(int fd)
{
    return linkTarget("/proc/self/fd/" + std::to_string(fd));
}

// The path of `name` taken from the folder `folder` (or the working folder).
std::string pathOf(int folder, const char* name)
{
    if (!name)
        return std::string();
    if (name[0] == '/')
        return name;
    const std::string base = folder == AT_FDCWD ? linkTarget("/proc/self/cwd") : pathOf(folder);
    return base + "/" + name;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    if (onTheCard(pathOf(fd))) {
        errno = EPERM;
        return -1;
    }
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept
{
    if (onTheCard(pathOf(fromFolder, from))) {
        errno = EPERM;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    if (flags != 0 && onTheCard(pathOf(fromFolder, from))) {
        errno = EINVAL;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

// The program reaches renameat2 through syscall(2) too. A system call has
// at most six arguments; reading six where fewer were passed reads
// registers that the call leaves unused.
extern "C" long syscall(long number, ...) noexcept
{
    va_list list;
    va_start(list, number);
    long a[6];
    for (long& argument : a)
        argument = va_arg(list, long);
    va_end(list);
    if (number == SYS_renameat2 && a[4] != 0 && onTheCard(pathOf(int(a[0]), reinterpret_cast<const char*>(a[1])))) {
        errno = EINVAL;
        return -1;
    }
    static const auto real = next<long (*)(long, ...)>("syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
