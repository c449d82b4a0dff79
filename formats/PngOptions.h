// What a PNG load, save or streaming crop may be told besides the picture and
// the file: the processors a save takes its helpers from, and for tests the
// band size, the largest image data read at once, and a fault to play. None of
// it changes a byte of a good file but the band size, nor the outcome of a
// damaged one but the read limit.
#pragma once
#include <cstdint>

#include "formats/PngBandDeflate.h"
#include "formats/PngBandPlan.h"
#include "formats/PngImageDataReader.h"

class CProcessorPool;

struct PngOptions {
    CProcessorPool* pPool = nullptr;  // the machine's when null
    uint64_t nBandBytes = kPngBandBytes;
    uint64_t nInflateAtOnceBytes = kPngInflateAtOnceBytes;
    PngBandFault fault;
};
