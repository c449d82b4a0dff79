// The Webp import plug-in's decoder on arbitrary bytes.
#include "FuzzDecoder.h"
#include "plugins/webp/WebpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    return FuzzDecoder(WebpFormat(), pData, nSize);
}
