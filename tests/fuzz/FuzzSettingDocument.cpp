// Setting documents (.f1s) as the batch and the preset library read them:
// from a file, with the product's parameters registered; a document that
// reads is written out and read back, as saving a look does.
#include "FuzzSupport.h"
#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"
#include "params/MediaParams.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!GeneralFilter::current)
        createGeneralFilter(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzScratchPath("look.f1s");
    if (!writeFuzzFile(path, fuzzInput(data, size)))
        return 0;
    MediaParams set;
    if (!MediaParams::load(path, MediaParams::FormatXml, set, false))
        return 0;
    // What a read document holds must survive its own writing.
    const QByteArray written = set.toXml(QStringLiteral("Lumetra"));
    MediaParams again;
    if (!written.isEmpty() && !MediaParams::fromXml(written, again))
        std::abort();
    return 0;
}
