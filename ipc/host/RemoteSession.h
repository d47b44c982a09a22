#pragma once

#include "base/core/IntRect.h"
#include "base/core/PixelFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

struct msgBase;
struct msgSessionInfo;

// The host document a plug-in session announced, and the host's own
// information before it: what the host queries and the pixel transfer read
// of them. Render threads ask while the GUI thread starts a session, so
// every read takes a consistent copy.
class RemoteSession
{
public:
    struct Record
    {
        std::uint8_t bytesPerChannel = 0; // 0: no session
        bool maskRead = false;
        std::uint8_t selectionCase = 0;
        IntRect imageRect;
        IntRect selectionBounds;
        std::int32_t colorModel = -1; // -1: no session
        std::uint8_t channels = 0;
        std::uint8_t alpha = 0;
        // Shared by the copies; replaced whole by the next start.
        std::shared_ptr<const IccProfileBytes> iccProfile;

        bool valid() const { return bytesPerChannel != 0 && colorModel != -1; }
        // The document's format with sRGB or its embedded profile (a fresh
        // copy of the bytes) at gamma 2.2; no samples without a session.
        PixelFormat pixelFormat() const;
    };

    // Why the plug-in's session information cannot start a session (the
    // refusal's name), or null when it can.
    static const char* refusalOf(const msgSessionInfo& info);
    // Copies the profile block the session information names (none: an
    // empty profile) into `profile`: the refusal's name when the block is not
    // the plug-in's, too large or cannot be opened, else null. Here beside
    // refusalOf, as the rest of what a session start takes from the plug-in.
    static const char* readProfile(const msgSessionInfo& info, std::int32_t peerProcessId, IccProfileBytes& profile);
    static Record fromMessage(const msgSessionInfo& info, IccProfileBytes profile);

    void start(Record record);
    // The session while it is valid, else an empty record: the answers of a
    // program that has no document.
    Record current() const;

    // The host information's bytes 4 to 33, kept as they came: it is the
    // plug-in's announcement of its host, so it lives here with the
    // document's.
    void setHostInfo(const msgBase& message);
    // The flag byte at `offset` of the host information; off without one.
    bool hostFlag(int offset) const;
    // An RGB colour at `offset` (into the copy of its bytes 4 to 33);
    // without host information the arguments stay as they are.
    void hostColor(int offset, std::int32_t& model, std::uint16_t components[4]) const;

private:
    mutable std::mutex m_lock;
    Record m_record;
    std::unique_ptr<std::array<std::uint8_t, 30>> m_hostInfo;
};
