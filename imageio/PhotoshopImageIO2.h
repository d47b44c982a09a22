#pragma once

#include "imageio/ImageIO2.h"

#include <memory>

// What the host document reader needs of the program's link to the image
// editor that hosts it. The link lives above this folder and installs
// itself with PhotoshopImageIO2::setHost.
class HostDocumentAccess
{
public:
    // The whole document, read once and then shared.
    virtual std::shared_ptr<VxImageBuffer> getHostImage() = 0;
    // Whether the one read of the document failed or was cancelled.
    virtual bool hostImageReadFailed() = 0;
    // The selection mask over the selection's bounds; empty without one.
    virtual std::shared_ptr<VxImageBuffer> getHostMask() = 0;
    virtual bool hasHostMask() = 0;
    virtual IntRect getHostImageRect() = 0;
    // 0 sent (or skipped in a cancelled run), -1 failed.
    virtual int writeOutputPixels(std::shared_ptr<VxImageBuffer> buffer) = 0;

protected:
    ~HostDocumentAccess() = default;
};

// The host document as an image file: reads its pixels and selection mask
// and writes the rendered pixels back, through the host installed at the
// time of each call. Holds no state of its own.
class PhotoshopImageIO2 : public ImageIO2
{
public:
    PhotoshopImageIO2() = default;

    // nullptr when the program serves no plug-in run.
    static void setHost(HostDocumentAccess* host);
    static HostDocumentAccess* host();
    // The factory hook's maker.
    static std::shared_ptr<ImageIO2> make();

    void readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort) override;
    void readMaskScaled(ReadImageResult& result, BufferPtr& mask, int width, int height, AbortPtr abort) override;
    void getSize(ReadImageResult& result, int size[2]) override;
    void write(WriteImageResult& result, BufferPtr image, QString targetPath, QString sourcePath,
               AbortPtr abort) override;
    bool hasMask() override;
};
