// The session record of a plug-in run and the guard's times.

#include "ipc/core/LinkProtocol.h"
#include "ipc/host/RemoteHostTimings.h"
#include "ipc/host/RemoteSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

msgSessionInfo documentInfo()
{
    msgSessionInfo info;
    info.bytesPerSample = 2;
    info.imageRect = IntRect(0, 0, 640, 480);
    info.wholeRect = info.imageRect;
    info.selectionBounds = IntRect(10, 20, 300, 200);
    info.hasSelectionMask = true;
    info.filterCaseWithSelection = true;
    info.colorModel = PixelFormat::ModelRGB;
    info.channelCount = 3;
    info.alpha = true;
    return info;
}

TEST(RemoteSession, AnInvalidRecordAnswersAsNoSession)
{
    // Either half of the validity makes every answer the empty one, however
    // much else the record holds.
    for (const bool noDepth : {true, false}) {
        RemoteSession::Record record = RemoteSession::fromMessage(documentInfo(), IccProfileBytes{1, 2, 3});
        if (noDepth)
            record.bytesPerChannel = 0;
        else
            record.colorModel = -1;
        RemoteSession session;
        session.start(record);
        const RemoteSession::Record current = session.current();
        EXPECT_FALSE(current.valid());
        EXPECT_EQ(current.bytesPerChannel, 0);
        EXPECT_EQ(current.selectionCase, 0);
        EXPECT_FALSE(current.maskRead);
        EXPECT_EQ(current.imageRect, IntRect(0, 0, 0, 0));
        EXPECT_EQ(current.selectionBounds, IntRect(0, 0, 0, 0));
        EXPECT_EQ(current.pixelFormat().samplesPerPixel, 0);
        EXPECT_FALSE(current.pixelFormat().iccProfile);
    }
}

TEST(RemoteSession, AStartedSessionAnswersFromTheMessage)
{
    RemoteSession session;
    EXPECT_FALSE(session.current().valid());
    session.start(RemoteSession::fromMessage(documentInfo(), IccProfileBytes{7, 8, 9}));
    const RemoteSession::Record current = session.current();
    ASSERT_TRUE(current.valid());
    EXPECT_EQ(current.bytesPerChannel, 2);
    EXPECT_EQ(current.imageRect, IntRect(0, 0, 640, 480));
    EXPECT_EQ(current.selectionBounds, IntRect(10, 20, 300, 200));
    EXPECT_TRUE(current.maskRead);
    EXPECT_EQ(current.selectionCase, 1);
    const PixelFormat format = current.pixelFormat();
    EXPECT_EQ(format.samplesPerPixel, 4);
    EXPECT_TRUE(format.hasAlpha);
    ASSERT_TRUE(format.iccProfile);
    EXPECT_EQ(*format.iccProfile, (IccProfileBytes{7, 8, 9}));
    EXPECT_EQ(format.workingSpace, PixelFormat::SpaceEmbeddedProfile);
    // Each format has its own copy: a caller that changes it changes
    // nothing of the session.
    format.iccProfile->push_back(1);
    EXPECT_EQ(*session.current().pixelFormat().iccProfile, (IccProfileBytes{7, 8, 9}));
    // A new start replaces everything, the profile too.
    msgSessionInfo second = documentInfo();
    second.hasSelectionMask = false;
    session.start(RemoteSession::fromMessage(second, IccProfileBytes()));
    EXPECT_FALSE(session.current().maskRead);
    EXPECT_FALSE(session.current().pixelFormat().iccProfile);
    EXPECT_EQ(session.current().pixelFormat().workingSpace, PixelFormat::SpaceSRGB);
}

TEST(RemoteSession, SessionInformationIsRefusedBeforeAnythingIsMade)
{
    struct Case
    {
        const char* what;
        void (*change)(msgSessionInfo&);
        const char* refusal; // null: accepted
    };
    const Case cases[] = {
        {"a plain document", [](msgSessionInfo&) {}, nullptr},
        {"grey, Lab and CMYK", [](msgSessionInfo& i) { i.colorModel = PixelFormat::ModelLab; }, nullptr},
        {"an unknown colour model", [](msgSessionInfo& i) { i.colorModel = 99; }, "session information (colour model)"},
        {"2^30 pixels and one more row", [](msgSessionInfo& i) { i.imageRect = IntRect(0, 0, 32768, 32769); },
         "session information (document size)"},
        {"a band row past 2 GB",
         [](msgSessionInfo& i) {
             i.bytesPerSample = 4;
             i.imageRect = IntRect(0, 0, 300000, 2);
         },
         "session information (document size)"},
        {"selection outside the image", [](msgSessionInfo& i) { i.selectionBounds = IntRect(600, 400, 700, 500); },
         "session information (selection bounds)"},
        {"selection bounds without a mask are not looked at",
         [](msgSessionInfo& i) {
             i.hasSelectionMask = false;
             i.selectionBounds = IntRect(600, 400, 700, 500);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        msgSessionInfo info = documentInfo();
        c.change(info);
        const char* refusal = RemoteSession::refusalOf(info);
        if (c.refusal)
            EXPECT_STREQ(refusal, c.refusal) << c.what;
        else
            EXPECT_EQ(refusal, nullptr) << c.what << ": " << refusal;
    }
}

TEST(RemoteHostTimings, TheEnvironmentOverridesOnlyWithPositiveWholeMilliseconds)
{
    struct Case
    {
        const char* watch; // null: unset
        const char* ack;
        int expectedWatch, expectedAck;
    };
    RemoteHostTimings injected;
    injected.watchIdleMs = 1234;
    injected.ackTimeoutMs = 567;
    injected.fastPollMs = 3;
    const Case cases[] = {
        {nullptr, nullptr, 1234, 567}, {"250", "80", 250, 80},     {"0", "-5", 1234, 567},
        {"soon", "", 1234, 567},       {"100", nullptr, 100, 567},
    };
    for (const Case& c : cases) {
        if (c.watch)
            ::setenv("LUMETRA_LINK_WATCH_MS", c.watch, 1);
        else
            ::unsetenv("LUMETRA_LINK_WATCH_MS");
        if (c.ack)
            ::setenv("LUMETRA_LINK_ACK_TIMEOUT_MS", c.ack, 1);
        else
            ::unsetenv("LUMETRA_LINK_ACK_TIMEOUT_MS");
        const RemoteHostTimings timings = injected.withEnvironment();
        EXPECT_EQ(timings.watchIdleMs, c.expectedWatch) << (c.watch ? c.watch : "unset");
        EXPECT_EQ(timings.ackTimeoutMs, c.expectedAck) << (c.ack ? c.ack : "unset");
        // What the environment does not name keeps the injected value.
        EXPECT_EQ(timings.fastPollMs, 3);
        EXPECT_EQ(timings.ackWaitStepMs, injected.ackWaitStepMs);
    }
    ::unsetenv("LUMETRA_LINK_WATCH_MS");
    ::unsetenv("LUMETRA_LINK_ACK_TIMEOUT_MS");
}

} // namespace
