#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One named shared-memory object: a file in the object folder holding a small
// bookkeeping header (kind, current owner) followed by the object's bytes.
// The header lets any process tell whether the owner of a leftover object is
// still alive, which Linux needs because names outlive their processes.
// The current owner removes the name when it lets go of the segment.
class ShmSegment
{
public:
    enum class Kind : std::uint32_t { Mutex = 1, Event = 2, Block = 3 };
    using Initialiser = void (*)(void* bytes, std::size_t length);

    // Creates the object with `length` zeroed bytes passed through `init`
    // before the name appears, or joins the existing object of that name when
    // it is of the same kind and at least that long. An object whose owner is
    // dead is taken over (or replaced when too small). Null on failure,
    // including a full file system (the space is reserved up front, so a
    // later access can never fault).
    static std::unique_ptr<ShmSegment> create(const std::string& name, Kind kind, std::size_t length, Initialiser init,
                                              bool* joined = nullptr);
    // Opens an existing object; null when it is missing, of another user or
    // kind, or too short for its header.
    static std::unique_ptr<ShmSegment> open(const std::string& name, Kind kind);

    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    void* data() const { return m_data; }
    std::size_t length() const { return m_length; }
    const std::string& name() const { return m_name; }

    // Whether this process removes the name when the segment goes.
    bool isOwner() const { return m_owner; }
    // Taking ownership records this process in the header, so a sweep keeps
    // the object while we live; giving it up leaves the header as it is, so
    // the object is swept if nobody takes it over before its owner dies.
    void setOwner(bool owner);
    // Removes the name now (only if it still names this object); the bytes
    // stay mapped for everyone who holds them.
    void unlinkName();

    static constexpr std::size_t headerBytes = 64;

private:
    ShmSegment() = default;
    static std::unique_ptr<ShmSegment> attach(int fd, const std::string& name, Kind kind);
    void remember(int fd);
    void writeOwner();

    std::string m_name;
    std::string m_path;
    // Identity of our file, so the name is removed only while it still
    // names it; the descriptor itself is closed once mapped.
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    unsigned char* m_base = nullptr;
    std::size_t m_total = 0;
    void* m_data = nullptr;
    std::size_t m_length = 0;
    bool m_owner = false;
    bool m_unlinked = false;
};
