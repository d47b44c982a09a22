// One slot of the link's message queue as it arrives from the plug-in:
// its bytes, at most one slot, read as every kind of record, whatever its
// selector says (a lying selector must not matter either).
#include "FuzzSupport.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/msgBase.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const msgBase in(data, int(std::min<size_t>(size, msgBase::maxLength)));
    LinkSelector::recordSize(in.selector());
    msgHostInfo host;
    msgHostInfo::read(in, host);
    msgSessionInfo session;
    msgSessionInfo::read(in, session);
    msgParameterBlock block;
    msgParameterBlock::read(in, block);
    msgIntValue value;
    msgIntValue::read(in, in.selector(), value);
    msgReadScaledInputPixels input;
    msgReadScaledInputPixels::read(in, input);
    msgReadScaledMaskPixels mask;
    msgReadScaledMaskPixels::read(in, mask);
    msgReadScaledMaskPixelsResponse maskResponse;
    msgReadScaledMaskPixelsResponse::read(in, maskResponse);
    msgWriteOutputPixels output;
    msgWriteOutputPixels::read(in, output);
    msgSetApplyDirectly direct;
    msgSetApplyDirectly::read(in, direct);
    msgFinishedRendering finished;
    msgFinishedRendering::read(in, finished);
    msgGetNewLayerParametersResponse layer;
    msgGetNewLayerParametersResponse::read(in, layer);
    msgProgress progress;
    msgProgress::read(in, progress);
    return 0;
}
