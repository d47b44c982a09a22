// TIFF files: size, thumbnail, whole read and a write that copies the
// source's tags.
#include "ImageFileHarness.h"
#include "imageio/TiffImageIO2.h"

#include <tiffio.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libtiff's complaints about each damaged file would drown the fuzzer's
    // own lines; the reader's verdict is what counts.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runImageFile<TiffImageIO2>(data, size, "in.tif");
    return 0;
}
