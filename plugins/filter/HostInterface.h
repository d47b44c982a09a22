#pragma once

#include <cstddef>
#include <cstdint>

#include "ipc/core/LinkResult.h"

// The image editor's side of a filter plug-in as this plug-in uses it: the
// record the host hands over at every selector, its callbacks and the suites
// the plug-in acquires. The editor does not exist on Linux; this layer is
// ours, holds only what the plug-in touches, and the host simulator in the
// tests implements it. All of it is plain C data so it crosses dlopen().

extern "C" {

// Four-character code, first character in the most significant byte.
constexpr std::int32_t hostCode(const char (&c)[5])
{
    return std::int32_t((std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
                        (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3])));
}

// Selectors of the entry point.
enum HostSelector : std::int16_t {
    SelectorAbout = 0,
    SelectorParameters = 1,
    SelectorPrepare = 2,
    SelectorStart = 3,
    SelectorContinue = 4,
    SelectorFinish = 5,
};

// Host result codes the plug-in meets.
enum HostResult : std::int16_t {
    HostNoError = LinkResult::ok,
    HostUserCanceled = LinkResult::userCancelled,
    HostMemoryFull = LinkResult::memoryFull,
    HostOutOfMemory = LinkResult::hostOutOfMemory,
};

// Filter cases: what the host is filtering.
enum HostFilterCase : std::int16_t {
    FilterCaseFlatNoSelection = 1,
    FilterCaseFlatWithSelection = 2,
    FilterCaseFloatingSelection = 3,
    FilterCaseEditableTransparencyNoSelection = 4,
    FilterCaseEditableTransparencyWithSelection = 5,
    FilterCaseProtectedTransparencyNoSelection = 6,
    FilterCaseProtectedTransparencyWithSelection = 7,
};

// Image modes the host reports for a document.
enum HostImageMode : std::int16_t {
    ImageModeGrayScale = 1,
    ImageModeIndexed = 2,
    ImageModeRGB = 3,
    ImageModeCMYK = 4,
    ImageModeMultichannel = 7,
    ImageModeDuotone = 8,
    ImageModeLab = 9,
    ImageModeGray16 = 10,
    ImageModeRGB48 = 11,
    ImageModeLab48 = 12,
    ImageModeCMYK64 = 13,
    ImageModeDuotone16 = 15,
    ImageModeGray32 = 17,
    ImageModeRGB96 = 18,
};

// A relocatable block of host memory.
typedef struct HostHandleBlock* HostHandle;

// Rectangles in the host's order; the 16-bit form is the record's own, the
// 32-bit form lives in the big-document data.
struct HostRect16
{
    std::int16_t top, left, bottom, right;
};
struct HostRect32
{
    std::int32_t top, left, bottom, right;
};
// Points are (vertical, horizontal).
struct HostPoint16
{
    std::int16_t v, h;
};
struct HostPoint32
{
    std::int32_t v, h;
};

// Colours in 16 bits per component (0 to 65535).
struct HostColor
{
    std::uint16_t red, green, blue;
};

// 16.16 fixed point; 1.0 is 0x10000.
typedef std::int32_t HostFixed;

typedef std::int16_t (*HostAdvanceStateProc)();
typedef bool (*HostAbortProc)();
typedef void (*HostProgressProc)(std::int32_t done, std::int32_t total);

struct HostHandleProcs
{
    std::int16_t handleProcsVersion;
    std::int16_t numHandleProcs;
    HostHandle (*newProc)(std::int32_t size);
    void (*disposeProc)(HostHandle handle);
    std::int32_t (*getSizeProc)(HostHandle handle);
    std::int16_t (*setSizeProc)(HostHandle handle, std::int32_t size);
    void* (*lockProc)(HostHandle handle, bool moveHigh);
    void (*unlockProc)(HostHandle handle);
};

// Host properties: a simple value, or a complex one handed over in a new
// handle that the caller disposes.
struct HostPropertyProcs
{
    std::int16_t propertyProcsVersion;
    std::int16_t numPropertyProcs;
    std::int16_t (*getPropertyProc)(std::int32_t signature, std::int32_t key, std::int32_t index,
                                    std::intptr_t* simpleProperty, HostHandle* complexProperty);
    std::int16_t (*setPropertyProc)(std::int32_t signature, std::int32_t key, std::int32_t index,
                                    std::intptr_t simpleProperty, HostHandle complexProperty);
};

// Only their presence is tested (the host's filter needs them); the plug-in
// calls none of their operations.
struct HostBufferProcs
{
    std::int16_t bufferProcsVersion;
    std::int16_t numBufferProcs;
};
typedef std::int16_t (*HostDisplayPixelsProc)(const void* source, const HostRect16* srcRect, std::int32_t dstRow,
                                              std::int32_t dstCol, void* platformContext);
typedef std::int16_t (*HostColorServicesProc)(void* info);

struct HostPlatformData
{
    std::intptr_t hwnd; // host window; only its presence matters on Linux
};

struct HostBigDocumentData
{
    std::int32_t PluginUsing32BitCoordinates;
    HostPoint32 imageSize32;
    HostRect32 filterRect32;
    HostRect32 inRect32;
    HostRect32 outRect32;
    HostRect32 maskRect32;
    HostPoint32 floatCoord32;
    HostPoint32 wholeSize32;
};

typedef struct HostDescriptorRecord* HostDescriptor;

// Play and record information of scripting.
enum HostPlayInfo : std::int16_t {
    PlayDontDisplay = 0,
    PlayDisplay = 1,
    PlaySilent = 2,
};
struct HostDescriptorParameters
{
    std::int16_t descriptorParametersVersion;
    std::int16_t playInfo;
    std::int16_t recordInfo;
    HostHandle descriptor; // the scripting descriptor as a handle, or null
};

struct HostSPBasicSuite
{
    std::int32_t (*AcquireSuite)(const char* name, std::int32_t version, const void** suite);
    std::int32_t (*ReleaseSuite)(const char* name, std::int32_t version);
    // Non-zero when the two strings are equal (the automation plug-in's
    // caller and selector test); the filter plug-in never calls it.
    std::int32_t (*IsEqual)(const char* a, const char* b);
};

struct FilterRecord
{
    std::int32_t serialNumber;
    HostAbortProc abortProc;
    HostProgressProc progressProc;
    HostHandle parameters;

    HostPoint16 imageSize;
    std::int16_t planes;
    HostRect16 filterRect;
    HostColor background;
    HostColor foreground;
    std::int32_t maxSpace;
    std::int32_t bufferSpace;

    HostRect16 inRect;
    std::int16_t inLoPlane;
    std::int16_t inHiPlane;
    HostRect16 outRect;
    std::int16_t outLoPlane;
    std::int16_t outHiPlane;

    void* inData;
    std::int32_t inRowBytes;
    void* outData;
    std::int32_t outRowBytes;

    bool isFloating;
    bool haveMask;
    bool autoMask;
    HostRect16 maskRect;
    void* maskData;
    std::int32_t maskRowBytes;

    HostAdvanceStateProc advanceState;
    HostBufferProcs* bufferProcs;
    HostDisplayPixelsProc displayPixels;
    HostHandleProcs* handleProcs;
    HostColorServicesProc colorServices;
    HostPropertyProcs* propertyProcs;
    HostPlatformData* platformData;

    std::int16_t imageMode;
    HostFixed inputRate;
    HostFixed maskRate;

    std::int16_t filterCase;
    std::int16_t inLayerPlanes;
    std::int16_t inTransparencyMask;
    std::int16_t inLayerMasks;
    std::int16_t inInvertedLayerMasks;
    std::int16_t inNonLayerPlanes;
    std::int16_t outLayerPlanes;
    std::int16_t outTransparencyMask;
    std::int16_t outLayerMasks;
    std::int16_t outInvertedLayerMasks;
    std::int16_t outNonLayerPlanes;

    HostPoint16 wholeSize;
    HostDescriptorParameters* descriptorParameters;
    HostSPBasicSuite* sSPBasic;
    HostHandle iCCprofileData;
    std::int32_t depth; // bits per sample: 0 or 8, 16, 32
    HostBigDocumentData* bigDocumentData;
};

// Descriptor type codes.
constexpr std::int32_t HostTypeText = hostCode("TEXT");
constexpr std::int32_t HostTypeInteger = hostCode("long");
constexpr std::int32_t HostTypeFloat = hostCode("doub");
constexpr std::int32_t HostTypeBoolean = hostCode("bool");
constexpr std::int32_t HostTypeUnitFloat = hostCode("UntF");
constexpr std::int32_t HostTypeEnumerated = hostCode("enum");
constexpr std::int32_t HostTypeObject = hostCode("Objc");
constexpr std::int32_t HostTypeGlobalObject = hostCode("GlbO");
constexpr std::int32_t HostTypeList = hostCode("VlLs");
constexpr std::int32_t HostTypeReference = hostCode("obj ");
constexpr std::int32_t HostTypeClass = hostCode("type");
constexpr std::int32_t HostTypeGlobalClass = hostCode("GlbC");
constexpr std::int32_t HostTypeAlias = hostCode("alis");
constexpr std::int32_t HostTypePath = hostCode("Pth ");
constexpr std::int32_t HostTypeLargeInteger = hostCode("comp");

typedef struct HostZStringRecord* HostZString;
typedef struct HostReferenceRecord* HostReference;
typedef struct HostListRecord* HostList;

// Names and versions the plug-in acquires.
#define HOST_CHANNEL_PORTS_SUITE "Photoshop ChannelPorts Suite for Plug-ins"
#define HOST_DESCRIPTOR_REGISTRY_SUITE "61e608b0-40fd-11d1-8da3-00c04fd5f7ee"
#define HOST_ACTION_DESCRIPTOR_SUITE "df135115-c769-11d0-8079-00c04fd7ec47"
#define HOST_HANDLE_SUITE "Photoshop Handle Suite for Plug-ins"
#define HOST_COLOR_SPACE_SUITE "Photoshop ColorSpace Suite for Plug-ins"
#define HOST_ZSTRING_SUITE "AS ZString Suite"

struct HostChannelPortsSuite
{
    std::int32_t (*CountLevels)(void* port, std::int32_t* levels);
};
struct HostColorSpaceSuite
{
    std::int32_t (*Make)(void** colorID);
};

struct HostDescriptorRegistrySuite
{
    std::int32_t (*Register)(const char* key, HostDescriptor descriptor, bool isPersistent);
    std::int32_t (*Erase)(const char* key);
    // Hands out a new descriptor (the caller frees it), or null when absent.
    std::int32_t (*Get)(const char* key, HostDescriptor* descriptor);
};

struct HostActionDescriptorSuite
{
    std::int32_t (*Make)(HostDescriptor* descriptor);
    std::int32_t (*Free)(HostDescriptor descriptor);
    std::int32_t (*HandleToDescriptor)(HostHandle handle, HostDescriptor* descriptor);
    std::int32_t (*AsHandle)(HostDescriptor descriptor, HostHandle* handle);
    std::int32_t (*GetCount)(HostDescriptor descriptor, std::uint32_t* count);
    std::int32_t (*GetKey)(HostDescriptor descriptor, std::uint32_t index, std::int32_t* key);
    std::int32_t (*HasKey)(HostDescriptor descriptor, std::int32_t key, bool* hasKey);
    std::int32_t (*GetType)(HostDescriptor descriptor, std::int32_t key, std::int32_t* type);
    std::int32_t (*PutInteger)(HostDescriptor descriptor, std::int32_t key, std::int32_t value);
    std::int32_t (*GetInteger)(HostDescriptor descriptor, std::int32_t key, std::int32_t* value);
    std::int32_t (*PutFloat)(HostDescriptor descriptor, std::int32_t key, double value);
    std::int32_t (*GetFloat)(HostDescriptor descriptor, std::int32_t key, double* value);
    std::int32_t (*PutBoolean)(HostDescriptor descriptor, std::int32_t key, bool value);
    std::int32_t (*GetBoolean)(HostDescriptor descriptor, std::int32_t key, bool* value);
    // Plain zero-terminated string.
    std::int32_t (*PutString)(HostDescriptor descriptor, std::int32_t key, const char* value);
    std::int32_t (*PutZString)(HostDescriptor descriptor, std::int32_t key, HostZString value);
    std::int32_t (*GetZString)(HostDescriptor descriptor, std::int32_t key, HostZString* value);

    // The rest of the suite: only the automation plug-in calls these.
    std::int32_t (*PutUnitFloat)(HostDescriptor descriptor, std::int32_t key, std::int32_t unit, double value);
    std::int32_t (*PutEnumerated)(HostDescriptor descriptor, std::int32_t key, std::int32_t type, std::int32_t value);
    std::int32_t (*PutReference)(HostDescriptor descriptor, std::int32_t key, HostReference reference);
    // Copies the object; the caller still frees its own.
    std::int32_t (*PutObject)(HostDescriptor descriptor, std::int32_t key, std::int32_t classId, HostDescriptor object);
    // Zero-terminated, at most maxLength bytes including the terminator.
    std::int32_t (*GetString)(HostDescriptor descriptor, std::int32_t key, char* value, std::uint32_t maxLength);
    // Bytes without the terminator.
    std::int32_t (*GetStringLength)(HostDescriptor descriptor, std::int32_t key, std::uint32_t* length);
    std::int32_t (*GetUnitFloat)(HostDescriptor descriptor, std::int32_t key, std::int32_t* unit, double* value);
    std::int32_t (*GetEnumerated)(HostDescriptor descriptor, std::int32_t key, std::int32_t* type, std::int32_t* value);
    // Objects, lists and references are handed out new: the caller frees them.
    std::int32_t (*GetObject)(HostDescriptor descriptor, std::int32_t key, std::int32_t* classId,
                              HostDescriptor* object);
    std::int32_t (*GetGlobalObject)(HostDescriptor descriptor, std::int32_t key, std::int32_t* classId,
                                    HostDescriptor* object);
    std::int32_t (*GetClass)(HostDescriptor descriptor, std::int32_t key, std::int32_t* classId);
    std::int32_t (*GetList)(HostDescriptor descriptor, std::int32_t key, HostList* list);
    std::int32_t (*GetReference)(HostDescriptor descriptor, std::int32_t key, HostReference* reference);
    std::int32_t (*GetAlias)(HostDescriptor descriptor, std::int32_t key, HostHandle* alias);
    std::int32_t (*GetInteger64)(HostDescriptor descriptor, std::int32_t key, std::int64_t* value);
};

struct HostZStringSuite
{
    // count includes the terminating zero when the text has one.
    std::int32_t (*MakeFromUnicode)(const std::uint16_t* text, std::size_t count, HostZString* zstring);
    // Code units without the terminator.
    std::int32_t (*LengthAsUnicodeCString)(HostZString zstring, std::size_t* length);
    // Writes at most capacity units including a terminating zero.
    std::int32_t (*AsUnicodeCString)(HostZString zstring, std::uint16_t* buffer, std::size_t capacity, bool);
    std::int32_t (*Release)(HostZString zstring);
};

struct HostHandleSuite
{
    HostHandle (*New)(std::int32_t size);
    void (*Dispose)(HostHandle handle);
};

// The plug-in's one export.
typedef void (*HostEntryPoint)(std::int16_t selector, FilterRecord* record, std::intptr_t* data, std::int16_t* result);

} // extern "C"
