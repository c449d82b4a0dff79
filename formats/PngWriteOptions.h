// What a PNG save may be told besides the picture and the file: the processors
// it takes its helpers from, and for tests the band size and a fault to play.
// None of it changes a byte of a good file but the band size.
#pragma once
#include <cstdint>

#include "formats/PngBandDeflate.h"
#include "formats/PngBandPlan.h"

class CProcessorPool;

struct PngWriteOptions {
    CProcessorPool* pPool = nullptr;  // the machine's when null
    uint64_t nBandBytes = kPngBandBytes;
    PngBandFault fault;
};
