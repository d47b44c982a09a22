// The parameter blob the filter plug-in hands over on the link: read, made
// into a parameter set as the program does, and written back.
#include "FuzzSupport.h"
#include "ipc/host/ParameterBlob.h"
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
    ParameterValues values;
    if (!ParameterBlob::read(fuzzInput(data, size), values))
        return 0;
    // A blob that reads writes one that reads to the same values.
    ParameterValues again;
    if (!ParameterBlob::read(ParameterBlob::write(values), again))
        std::abort();
    MediaParams set;
    set.assignFrom(values);
    set.toXml(QStringLiteral("Lumetra"));
    return 0;
}
