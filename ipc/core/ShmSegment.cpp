#include "ipc/core/ShmSegment.h"

#include "ipc/core/IpcPlatform.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Header of every segment file, before the object's own bytes:
//   0 u32 magic, 4 u32 kind, 8 i32 owner pid, 16 u64 owner start time,
//   24 u64 length of the object's bytes.
constexpr std::uint32_t segmentMagic = 0x50494d4cu;

// Cached per process id: a child forked without exec must not record its
// parent's start time, or its own objects would look orphaned and be swept.
std::uint64_t ownStartTime()
{
    static std::atomic<std::int64_t> cachedPid{-1};
    static std::atomic<std::uint64_t> cachedStart{0};
    const ::pid_t pid = ::getpid();
    if (cachedPid.load() != pid) {
        cachedStart.store(IpcPlatform::processStartTime(pid));
        cachedPid.store(pid);
    }
    return cachedStart.load();
}

bool namesFile(const std::string& path, unsigned long long device, unsigned long long inode)
{
    struct stat b;
    return ::lstat(path.c_str(), &b) == 0 && b.st_dev == device && b.st_ino == inode;
}

// Reads an existing segment's owner and tells whether that owner is gone.
bool ownerIsDead(const unsigned char* header)
{
    std::int32_t pid;
    std::uint64_t start;
    std::memcpy(&pid, header + 8, 4);
    std::memcpy(&start, header + 16, 8);
    return !IpcPlatform::isProcessAlive(pid, start);
}

std::string temporaryName(const std::string& name)
{
    return name + ".tmp." + std::to_string(::getpid()) + "." + IpcPlatform::makeSessionName().substr(0, 8);
}

} // namespace

std::unique_ptr<ShmSegment> ShmSegment::attach(int fd, const std::string& name, Kind kind)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
        st.st_size < static_cast<off_t>(headerBytes)) {
        ::close(fd);
        return nullptr;
    }
    const std::size_t total = static_cast<std::size_t>(st.st_size);
    void* base = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmSegment> s(new ShmSegment);
    s->m_name = name;
    s->m_path = IpcPlatform::localPath(name);
    s->m_device = st.st_dev;
    s->m_inode = st.st_ino;
    ::close(fd);
    s->m_base = static_cast<unsigned char*>(base);
    s->m_total = total;
    s->m_data = s->m_base + headerBytes;

    std::uint32_t magic, storedKind;
    std::uint64_t length;
    std::memcpy(&magic, s->m_base, 4);
    std::memcpy(&storedKind, s->m_base + 4, 4);
    std::memcpy(&length, s->m_base + 24, 8);
    if (magic != segmentMagic || storedKind != static_cast<std::uint32_t>(kind) || length > total - headerBytes)
        return nullptr;
    s->m_length = static_cast<std::size_t>(length);
    return s;
}

std::unique_ptr<ShmSegment> ShmSegment::open(const std::string& name, Kind kind)
{
    if (!IpcPlatform::isValidObjectName(name))
        return nullptr;
    int fd = ::open(IpcPlatform::localPath(name).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return attach(fd, name, kind);
}

std::unique_ptr<ShmSegment> ShmSegment::create(const std::string& name, Kind kind, std::size_t length, Initialiser init,
                                               bool* joined)
{
    if (joined)
        *joined = false;
    if (!IpcPlatform::isValidObjectName(name) || length > (std::size_t(1) << 40))
        return nullptr;
    const std::string path = IpcPlatform::localPath(name);

    for (int attempt = 0; attempt < 4; ++attempt) {
        // Join what exists: the link relies on creating a mutex or a queue
        // under a name in use meaning the existing object.
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            std::unique_ptr<ShmSegment> s = attach(fd, name, kind);
            if (s && s->m_length >= length) {
                if (ownerIsDead(s->m_base))
                    s->setOwner(true);
                if (joined)
                    *joined = true;
                return s;
            }
            // Unusable: replace it only when nobody alive owns it.
            unsigned char header[headerBytes] = {};
            int probe = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st;
            bool ours = probe >= 0 && ::fstat(probe, &st) == 0 && st.st_uid == ::geteuid();
            bool readable = ours && ::pread(probe, header, headerBytes, 0) == static_cast<ssize_t>(headerBytes);
            if (probe >= 0)
                ::close(probe);
            std::uint32_t magic = 0;
            std::memcpy(&magic, header, 4);
            if (!ours || (readable && magic == segmentMagic && !ownerIsDead(header)))
                return nullptr;
            ::unlink(path.c_str());
            continue;
        }
        if (errno != ENOENT)
            return nullptr;

        // Build the object completely under a temporary name, then publish it
        // with link(), which fails if someone else published first: a joiner
        // never sees a half-initialised object.
        const std::string tmpPath = IpcPlatform::localPath(temporaryName(name));
        fd = ::open(tmpPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        const std::size_t total = headerBytes + length;
        bool ok = ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, static_cast<off_t>(total)) == 0;
        // Reserve the pages now: on a full tmpfs this fails here instead of
        // a SIGBUS at the first touch of the mapping.
        ok = ok && ::posix_fallocate(fd, 0, static_cast<off_t>(total)) == 0;
        void* base = ok ? ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (base == MAP_FAILED) {
            ::unlink(tmpPath.c_str());
            ::close(fd);
            return nullptr;
        }
        std::unique_ptr<ShmSegment> s(new ShmSegment);
        s->m_name = name;
        s->m_path = path;
        s->remember(fd);
        ::close(fd);
        s->m_base = static_cast<unsigned char*>(base);
        s->m_total = total;
        s->m_data = s->m_base + headerBytes;
        s->m_length = length;
        const std::uint32_t k = static_cast<std::uint32_t>(kind);
        const std::uint64_t len = length;
        std::memcpy(s->m_base + 4, &k, 4);
        std::memcpy(s->m_base + 24, &len, 8);
        s->writeOwner();
        if (init)
            init(s->m_data, length);
        std::memcpy(s->m_base, &segmentMagic, 4);
        if (::link(tmpPath.c_str(), path.c_str()) != 0) {
            int err = errno;
            ::unlink(tmpPath.c_str());
            s->m_unlinked = true;
            if (err != EEXIST)
                return nullptr;
            continue; // lost the race: join the winner
        }
        ::unlink(tmpPath.c_str());
        s->m_owner = true;
        return s;
    }
    return nullptr;
}

ShmSegment::~ShmSegment()
{
    if (m_owner)
        unlinkName();
    if (m_base)
        ::munmap(m_base, m_total);
}

void ShmSegment::remember(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
}

void ShmSegment::writeOwner()
{
    std::int32_t pid = ::getpid();
    std::uint64_t start = ownStartTime();
    __atomic_store_n(reinterpret_cast<std::uint64_t*>(m_base + 16), start, __ATOMIC_RELAXED);
    __atomic_store_n(reinterpret_cast<std::int32_t*>(m_base + 8), pid, __ATOMIC_RELEASE);
}

void ShmSegment::setOwner(bool owner)
{
    if (owner && !m_unlinked)
        writeOwner();
    m_owner = owner;
}

void ShmSegment::unlinkName()
{
    if (m_unlinked)
        return;
    m_unlinked = true;
    // Only remove the name while it still names our object; someone may have
    // replaced a stale one meanwhile.
    if (m_inode != 0 && namesFile(m_path, m_device, m_inode))
        ::unlink(m_path.c_str());
}
