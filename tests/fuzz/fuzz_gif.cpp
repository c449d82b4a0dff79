// The Gif import plug-in's decoder on arbitrary bytes.
#include "FuzzDecoder.h"
#include "plugins/gif/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    return FuzzDecoder(GifFormat(), pData, nSize);
}
