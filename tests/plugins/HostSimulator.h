#pragma once

#include "plugins/filter/HostInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A document as the host holds it: interleaved samples, 8-bit 0 to 255,
// 16-bit 0 to 32768 (the host's range, not 65535).
struct SimDocument
{
    int width = 0;
    int height = 0;
    int colorChannels = 3;
    bool alpha = false;
    int bytesPerSample = 1;
    std::vector<std::uint8_t> samples;

    int samplesPerPixel() const { return colorChannels + (alpha ? 1 : 0); }
    std::size_t rowBytes() const { return std::size_t(width) * samplesPerPixel() * bytesPerSample; }
    std::uint8_t* pixel(int x, int y)
    {
        return samples.data() + std::size_t(y) * rowBytes() + std::size_t(x) * samplesPerPixel() * bytesPerSample;
    }
};

// 8-bit selection, 0 not selected to 255 selected.
struct SimMask
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;
};

// TIFF in and out. 16-bit files map 0..65535 onto the host's 0..32768.
bool readTiffDocument(const std::string& path, SimDocument& document, std::string& error);
bool writeTiffDocument(const std::string& path, const SimDocument& document, std::string& error);
bool readTiffMask(const std::string& path, SimMask& mask, std::string& error);

struct SimDescriptorData;
struct SimValue;

// An action reference: its forms in the order they were put.
struct SimReferenceForm
{
    enum Kind { Class, Index, Enumerated, Property } kind = Class;
    std::int32_t desiredClass = 0;
    std::uint32_t index = 0;   // Index
    std::int32_t enumType = 0; // Enumerated
    std::int32_t enumValue = 0;
    std::int32_t key = 0; // Property
};
struct SimReferenceData
{
    std::vector<SimReferenceForm> forms;
};

// A descriptor value as the simulator stores it.
struct SimValue
{
    std::int32_t type = 0;    // HostTypeText, HostTypeInteger, HostTypeFloat, HostTypeBoolean and the action types
    std::int64_t integer = 0; // also the enumerated value
    double real = 0.0;        // also the unit float's value
    std::u16string text;
    bool zstring = false; // text stored through PutZString rather than PutString
    // The class of an object or class value, the unit of a unit float, the
    // type of an enumerated value.
    std::int32_t classId = 0;
    std::shared_ptr<SimDescriptorData> object;
    std::shared_ptr<std::vector<SimValue>> list;
    std::shared_ptr<SimReferenceData> reference;
};
struct SimDescriptorData
{
    std::vector<std::pair<std::int32_t, SimValue>> entries; // in insertion order
    const SimValue* find(std::int32_t key) const;
    void put(std::int32_t key, const SimValue& value);
    std::vector<std::uint8_t> serialise() const;
    static bool parse(const std::vector<std::uint8_t>& bytes, SimDescriptorData& out);
    bool saveFile(const std::string& path) const;
    static bool loadFile(const std::string& path, SimDescriptorData& out);
};

// Host memory shared with the automation suites (SimActionHost.cpp).
HostDescriptor simMakeDescriptor(const SimDescriptorData& data);
// Null when the descriptor is not one the host handed out and still holds.
SimDescriptorData* simDescriptorData(HostDescriptor descriptor);
HostZString simMakeZString(const std::u16string& text);
const std::u16string* simZStringText(HostZString zstring);
// The suites the filter plug-in acquires, found without counting.
const void* simFilterSuite(const char* name, std::int32_t version);
// Live automation handles (references and lists), for the leak count.
int simLiveActionHandles();

// Plays the image editor for one plug-in: loads it, builds the filter record
// from a document and an optional selection, and runs the selectors in the
// host's order. One simulator per process: the host callbacks are plain C
// functions and reach it through a process-wide pointer.
class HostSimulator
{
public:
    struct Options
    {
        bool bigDocument = false;   // offer the 32-bit rectangles
        bool hostHasSuites = true;  // sSPBasic present
        int failAdvanceStateAt = 0; // the Nth call returns failAdvanceStateCode (0 never)
        std::int16_t failAdvanceStateCode = -1;
        int abortAfterCalls = 0;     // abortProc reports an abort from the Nth call on (0 never)
        bool withDescriptor = false; // hand a scripting descriptor to the plug-in
        std::int16_t playInfo = PlayDisplay;
        std::intptr_t playedInAction = 0; // property 'plip'
        std::intptr_t inSmartLayer = 0;   // property 'liss'
        std::u16string documentName = u"Untitled";
        bool protectedTransparency = false;
        int maxContinueCalls = 1000000;
    };

    struct Statistics
    {
        int advanceStateCalls = 0;
        int abortCalls = 0;
        int progressCalls = 0;
        std::int32_t lastProgressDone = 0;
        std::int32_t lastProgressTotal = 0;
        int continueCalls = 0;
        std::map<std::string, int> suiteBalance; // acquisitions minus releases
        int suiteAcquisitions = 0;
        std::int16_t startResult = 0;
        std::int16_t continueResult = 0;
        std::int16_t finishResult = 0;
        bool finishRan = false;
    };

    HostSimulator();
    ~HostSimulator();
    HostSimulator(const HostSimulator&) = delete;
    HostSimulator& operator=(const HostSimulator&) = delete;

    bool loadPlugin(const std::string& path, std::string& error);
    void unloadPlugin();

    void setDocument(const SimDocument& document) { m_document = document; }
    void setMask(const SimMask* mask);
    const SimDocument& document() const { return m_document; }
    // The document's embedded colour profile (none when empty).
    void setIccProfile(const std::vector<std::uint8_t>& bytes);
    Options& options() { return m_options; }

    // Scripting descriptor handed to the next run, and the one the last run
    // left (recorded).
    SimDescriptorData& descriptorIn() { return m_descriptorIn; }
    const SimDescriptorData& descriptorOut() const { return m_descriptorOut; }
    bool hasDescriptorOut() const { return m_hasDescriptorOut; }

    // Descriptor registry shared by every run of this process.
    std::map<std::string, SimDescriptorData>& registry() { return m_registry; }

    // Prepare, start, continue while asked, finish. Returns the host's view
    // of the run: the first non-zero selector result, else 0.
    int run();
    // The selector alone (tests of one selector).
    std::int16_t callSelector(std::int16_t selector);

    const Statistics& statistics() const { return m_stats; }
    // Handles the plug-in holds that the host does not keep (leaks), after a run.
    int liveHandleCount() const;
    int leakedHandleCount() const;
    bool suitesBalanced() const;
    // The host keeps the parameters handle between runs.
    std::vector<std::uint8_t> parametersBytes() const;
    void setParametersBytes(const std::vector<std::uint8_t>& bytes);
    FilterRecord& record() { return m_record; }

    // What the plug-in wrote into the host properties.
    std::map<std::int32_t, std::intptr_t>& simpleProperties() { return m_simpleProperties; }

    // Callback implementations (public for the C trampolines).
    std::int16_t advanceState();
    bool abortProc();
    void progressProc(std::int32_t done, std::int32_t total);

private:
    void buildRecord();
    void commitOutput();
    void releaseRequestBuffers();
    void prepareInput();
    void prepareOutput();
    void prepareMask();
    HostRect32 requestRect(const HostRect16& r16, const HostRect32& r32) const;
    bool continueWanted() const;

    void* m_library = nullptr;
    HostEntryPoint m_entry = nullptr;
    SimDocument m_document;
    SimMask m_mask;
    bool m_hasMask = false;
    SimDocument m_original; // document before the run, for masking
    Options m_options;
    Statistics m_stats;
    FilterRecord m_record{};
    HostBigDocumentData m_big{};
    HostPlatformData m_platform{};
    HostDescriptorParameters m_descriptorParameters{};
    SimDescriptorData m_descriptorIn;
    SimDescriptorData m_descriptorOut;
    bool m_hasDescriptorOut = false;
    std::map<std::string, SimDescriptorData> m_registry;
    std::map<std::int32_t, std::intptr_t> m_simpleProperties;
    std::vector<std::uint8_t> m_parameters; // carried between runs
    bool m_hasParameters = false;
    HostHandle m_iccProfile = nullptr;

    // Current requests as the host delivered them.
    HostRect32 m_inRect{}, m_outRect{}, m_maskRect{};
    int m_outLo = 0, m_outHi = -1;
    std::vector<std::uint8_t> m_inBuffer, m_outBuffer, m_maskBuffer;
    bool m_outPending = false;
    std::intptr_t m_data = 0;
};
