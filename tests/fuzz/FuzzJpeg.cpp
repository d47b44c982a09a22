// JPEG files: size, thumbnail, whole read and a write that copies the
// source's tables and metadata.
#include "ImageFileHarness.h"
#include "imageio/JpegImageIO2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runImageFile<JpegImageIO2>(data, size, "in.jpg");
    return 0;
}
