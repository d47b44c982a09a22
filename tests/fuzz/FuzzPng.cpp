// PNG files (textures and thumbnails) through the Qt image reader.
#include "ImageFileHarness.h"
#include "imageio/QImageIO2.h"

#include <QtGlobal>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt's PNG handler warns about every damaged chunk.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runImageFile<QImageIO2>(data, size, "in.png");
    return 0;
}
