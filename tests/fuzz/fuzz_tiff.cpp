// The Tiff import plug-in's decoder on arbitrary bytes.
#include "FuzzDecoder.h"
#include "plugins/tiff/TiffDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    return FuzzDecoder(TiffFormat(), pData, nSize);
}
