// The Jpeg import plug-in's decoder on arbitrary bytes.
#include "FuzzDecoder.h"
#include "plugins/jpeg/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    return FuzzDecoder(JpegFormat(), pData, nSize);
}
