#pragma once

#include "base/core/IntRect.h"
#include "base/core/VxImageBuffer.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/LinkProtocol.h"
#include "plugins/filter/ParameterMap.h"
#include "plugins/filter/ServerProxy.h"

#include <cstdint>
#include <memory>

// The state of one filter run, from the first selector to the end of the
// finish selector, and the handlers of the program's requests.
class FilterGlobals : public ServerProxy
{
public:
    FilterGlobals();
    ~FilterGlobals() override;

    virtual std::intptr_t hostWindow();

    void sendShowUI();
    void sendRender();
    void sendSetApplyDirectly();
    void sendHostInfo();
    void sendSessionInfo(const IntRect& imageRect, const IntRect& wholeRect, int selector);
    // msgSessionInfo with the image and whole rectangles of the record ('SSow'
    // and 'SSoh' long values override the whole size).
    void startSession(const ParameterMap& map, int selector);

    ParameterMap getParameters();
    void setParameters(const ParameterMap& map);
    msgGetNewLayerParametersResponse getNewLayerParameters();

    void onOK(const msgBase* message);
    void onCancel(const msgBase* message);
    void onFinishedRendering(const msgBase* message);
    void onRenderFailure(const msgBase* message);
    void onProgress(const msgBase* message);
    void onReadScaledInputPixels(const msgBase* message);
    void onReadScaledMaskPixels(const msgBase* message);
    void onWriteOutputPixels(const msgBase* message);

    std::unique_ptr<VxImageBuffer> selectionMask;
    bool selectionFullySelected = false;
    bool maskFromTransparency = false;
    bool outputToNewLayer = false;
    bool isAutomationReplay = false;
    bool dialogAccepted = true;
    bool suppressFinalRender = false;
    bool replayOnSmartObject = false;
    bool applyDirectly = false;
    IPCMemoryBuffer inputBlock{true};
    IPCMemoryBuffer outputBlock{true};
    IPCMemoryBuffer maskBlock{true};
    std::shared_ptr<IPCMemoryBuffer> iccProfileBlock;

    // The worst status of this run's band writes: a failed write must not
    // end as a success at the host.
    std::int32_t worstWriteStatus = 0;
    // Why the program's last render failed, in its words (UTF-8); empty
    // when it said nothing.
    std::string renderFailureReason;
};
