#pragma once

#include "base/core/PixelFormat.h"
#include "base/core/VxImageBuffer.h"

#include <memory>
#include <string>

class IPCMemoryBuffer;
class ProxyBase;
struct msgWriteOutputPixels;

// The host document's pixels over the link, in bands of at most
// LinkConstants::bandRows square through named shared blocks this side
// makes: the input and the selection mask read band by band, the rendered
// output announced band by band.
class HostBandTransfer
{
public:
    // Creates the output block; throws InterProcessException when it cannot.
    HostBandTransfer(ProxyBase& link, const std::string& sessionName);
    ~HostBandTransfer();

    // Fills the destination from the host at the sampling rate:
    // LinkResult::ok, LinkResult::stopped when the user cancelled in the
    // host, LinkResult::failed otherwise; the destination is all zero after
    // anything but ok.
    int readInput(VxImageBuffer& destination, int samplingRate);
    // Fills the one-channel mask from the host's selection: all selected
    // when the plug-in has no mask, unselected where a failed read did not
    // reach.
    void readMask(VxImageBuffer& mask);
    // Packs the band into the output block (rows padded to 4 bytes, whatever
    // the band's own row step: the layout the announcement gives) and fills
    // in its announcement in the host's format; false when the band cannot
    // fit a block. The caller sends it.
    bool packOutput(msgWriteOutputPixels& announcement, const VxImageBuffer& band, const PixelFormat& host);

    std::string outputBlockName() const;

private:
    ProxyBase& m_link;
    std::string m_sessionName;
    std::unique_ptr<IPCMemoryBuffer> m_outputBlock;
};
