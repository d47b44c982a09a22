#pragma once

#include "base/core/IntRect.h"
#include "ipc/core/msgBase.h"

#include <array>
#include <cstdint>
#include <string>

// The records that cross the link between the program and the filter
// plug-in. Each record has a fixed size and little-endian fields at fixed,
// often odd, offsets. write() builds the exact record; read() takes a
// received slot and accepts it only when every field that later sizes or
// addresses memory is sane, so a hostile or garbled message is refused here.
struct LinkSelector
{
    enum : std::int32_t {
        Ping = 0,
        PingResponse = 1,
        HostInfo = 2,
        SessionInfoStart = 3,
        SessionInfoUpdate = 4,
        OK = 5,
        Cancel = 6,
        ShowUI = 7,
        HideUI = 8,
        BringToFront = 9,
        SetParameters = 10,
        SetParametersResponse = 11,
        GetParameters = 12,
        GetParametersResponse = 13,
        GetParametersSize = 14,
        GetParametersSizeResponse = 15,
        ReadScaledInputPixels = 16,
        ReadScaledInputPixelsResponse = 17,
        ReadScaledMaskPixels = 18,
        ReadScaledMaskPixelsResponse = 19,
        WriteOutputPixels = 20,
        WriteOutputPixelsResult = 21,
        SetApplyDirectly = 22,
        Render = 23,
        FinishedRendering = 24,
        Exit = 25,
        KeepAlive = 27,
        GetNewLayerParameters = 28,
        GetNewLayerParametersResponse = 29,
        Progress = 36,
        // Why a render failed, in the user's words; sent just before a
        // msgFinishedRendering with a failure result.
        RenderFailure = 37,
    };

    // Bytes of the record with this selector; 0 for an unknown selector.
    static int recordSize(std::int32_t selector);
};

// Names and sizes the link agrees on.
struct LinkConstants
{
    static constexpr int slotCount = 10;
    static constexpr int slotSize = 768;
    static constexpr int sendTimeoutMs = 10000;
    static constexpr int replyWaitStepMs = 60000;
    // Block names travel in 32-byte fields; keep them shorter so a
    // terminator always fits.
    static constexpr int maxBlockName = 31;
    static constexpr std::int32_t outputBlockInitialSize = 2097152;
    static constexpr std::int32_t bandRows = 500;
    static constexpr const char* requestQueuePrefix = "vxipcreq";
    static constexpr const char* responseQueuePrefix = "vxipcrsp";
    static constexpr const char* inputBlockPrefix = "In";
    static constexpr const char* maskBlockPrefix = "MaskBuffer";
    static constexpr const char* outputBlockPrefix = "OutData";
    static constexpr const char* setParamsBlockPrefix = "SetParams";
    static constexpr const char* getParamsBlockPrefix = "GetParams";
};

// Checks shared by the pixel bands: sample width, pixel size, row bytes
// and the block that carries the band.
struct LinkBand
{
    static bool validBytesPerSample(std::int32_t bytesPerSample);
    // Rows of the band times row bytes lie within payloadBytes, and a row
    // holds width × pixel bytes.
    static bool fitsBlock(const IntRect& band, std::int32_t rowBytes, std::int32_t bytesPerSample,
                          std::int32_t samplesPerPixel, std::int64_t payloadBytes);
    // Non-empty, non-negative and inside `image`.
    static bool insideImage(const IntRect& band, const IntRect& image);
};

struct msgHostInfo
{
    static constexpr std::int32_t selector = LinkSelector::HostInfo;
    static constexpr int size = 36;
    bool newLayerPossible = false;
    bool transparencyMask = false;
    bool fullySelected = false;
    bool scriptParameters = false;
    bool inSmartLayer = false;
    bool playedInAction = false;
    // Red, green, blue 0 to 255, then 255.
    std::array<std::uint16_t, 4> background{{0, 0, 0, 255}};
    std::array<std::uint16_t, 4> foreground{{0, 0, 0, 255}};
    // Bytes 4 to 16 as received (the program keeps them).
    std::array<std::uint8_t, 13> flagBytes{};

    msgBase write() const;
    static bool read(const msgBase& in, msgHostInfo& out);
};

struct msgSessionInfo
{
    static constexpr int size = 608;
    std::int32_t selector = LinkSelector::SessionInfoStart; // or SessionInfoUpdate
    std::int32_t imageId = 1;
    std::uint8_t bytesPerSample = 1;
    bool hasSelectionMask = false;
    bool filterCaseWithSelection = false;
    // Up to 255 UTF-16 code units; a longer name is sent as no name.
    std::u16string documentName;
    IntRect imageRect;
    IntRect wholeRect;
    IntRect selectionBounds;
    std::uint8_t colorModel = 0;
    std::uint8_t channelCount = 3;
    bool alpha = false;
    // Empty when the host has no profile.
    std::string profileBlockName;

    msgBase write() const;
    static bool read(const msgBase& in, msgSessionInfo& out);
};

// msgSetParameters (10) and msgGetParameters (12).
struct msgParameterBlock
{
    static constexpr int size = 36;
    std::int32_t selector = LinkSelector::SetParameters;
    std::string blockName;

    msgBase write() const;
    static bool read(const msgBase& in, msgParameterBlock& out);
};

// The 8-byte records of one int32 after the selector: the responses 11, 13,
// 15 and 17, msgWriteOutputPixelsResult (21) and msgKeepAlive (27).
struct msgIntValue
{
    static constexpr int size = 8;
    std::int32_t selector = 0;
    std::int32_t value = 0;

    msgBase write() const;
    static bool read(const msgBase& in, std::int32_t expectedSelector, msgIntValue& out);
};

struct msgReadScaledInputPixels
{
    static constexpr std::int32_t selector = LinkSelector::ReadScaledInputPixels;
    static constexpr int size = 76;
    IntRect band;
    std::int32_t samplingRate = 1;
    std::uint8_t flag24 = 0;
    bool firstBand = false;
    std::int32_t rowBytes = 0;
    std::int32_t bytesPerSample = 1;
    std::int32_t samplesPerPixel = 3;
    std::uint8_t colorModel = 0;
    std::uint8_t channelCount = 3;
    bool alpha = false;
    std::string blockName;

    msgBase write() const;
    static bool read(const msgBase& in, msgReadScaledInputPixels& out);
};

struct msgReadScaledMaskPixels
{
    static constexpr std::int32_t selector = LinkSelector::ReadScaledMaskPixels;
    static constexpr int size = 76;
    IntRect band;
    // Non-zero makes the plug-in answer at once that it has no mask.
    std::uint8_t noMaskRequest = 0;
    bool firstBand = false;
    std::int32_t rowBytes = 0;
    std::int32_t bytesPerSample = 1;
    std::int32_t samplesPerPixel = 1;
    std::string blockName;

    msgBase write() const;
    static bool read(const msgBase& in, msgReadScaledMaskPixels& out);
};

struct msgReadScaledMaskPixelsResponse
{
    static constexpr std::int32_t selector = LinkSelector::ReadScaledMaskPixelsResponse;
    static constexpr int size = 12;
    std::int32_t result = 0;
    bool hasMask = false;

    msgBase write() const;
    static bool read(const msgBase& in, msgReadScaledMaskPixelsResponse& out);
};

struct msgWriteOutputPixels
{
    static constexpr std::int32_t selector = LinkSelector::WriteOutputPixels;
    static constexpr int size = 76;
    IntRect band;
    std::int32_t rowBytes = 0;
    std::int32_t bytesPerSample = 1;
    std::int32_t samplesPerPixel = 3;
    std::int32_t colorModel = 0;
    std::int32_t channelCount = 3;
    bool alpha = false;
    std::string blockName;
    bool recreated = false;

    msgBase write() const;
    static bool read(const msgBase& in, msgWriteOutputPixels& out);
};

struct msgSetApplyDirectly
{
    static constexpr std::int32_t selector = LinkSelector::SetApplyDirectly;
    static constexpr int size = 8;
    bool applyDirectly = false;

    msgBase write() const;
    static bool read(const msgBase& in, msgSetApplyDirectly& out);
};

struct msgFinishedRendering
{
    static constexpr std::int32_t selector = LinkSelector::FinishedRendering;
    static constexpr int size = 12;
    std::int32_t imageId = 1;
    std::int32_t result = 0;

    msgBase write() const;
    static bool read(const msgBase& in, msgFinishedRendering& out);
};

struct msgGetNewLayerParametersResponse
{
    static constexpr std::int32_t selector = LinkSelector::GetNewLayerParametersResponse;
    static constexpr int size = 204;
    // Bytes, truncated to 32 on the wire.
    std::string filterName;
    std::string uniqueName;
    bool notMode2 = false;
    bool mode3 = false;
    bool mode4 = false;
    // At most 64 UTF-16 code units on the wire.
    std::u16string settingName;

    msgBase write() const;
    static bool read(const msgBase& in, msgGetNewLayerParametersResponse& out);
};

struct msgRenderFailure
{
    static constexpr std::int32_t selector = LinkSelector::RenderFailure;
    static constexpr int size = 768;
    // The text's bytes on the wire: what the slot holds after the selector
    // and the length.
    static constexpr int maxTextBytes = size - 8;
    // UTF-8; write() cuts it at a character boundary to maxTextBytes.
    std::string reason;

    msgBase write() const;
    // Refuses a length beyond the record; a text cut inside a character
    // loses that character.
    static bool read(const msgBase& in, msgRenderFailure& out);
};

struct msgProgress
{
    static constexpr std::int32_t selector = LinkSelector::Progress;
    static constexpr int size = 16;
    // 0 to 1000, or -1 to ask whether the user aborted in the host.
    std::int32_t value = 0;
    std::int32_t maximum = 1000;

    msgBase write() const;
    static bool read(const msgBase& in, msgProgress& out);
};
