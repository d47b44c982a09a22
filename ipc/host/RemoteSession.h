#pragma once

#include "base/core/IntRect.h"
#include "base/core/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <mutex>

struct msgSessionInfo;

// The host document a plug-in session announced: what the host queries and
// the pixel transfer read of it. Render threads ask while the GUI thread
// starts a session, so every read takes a consistent copy.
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
    static Record fromMessage(const msgSessionInfo& info, IccProfileBytes profile);

    void start(Record record);
    // The session while it is valid, else an empty record: the answers of a
    // program that has no document.
    Record current() const;

private:
    mutable std::mutex m_lock;
    Record m_record;
};
