#include "batch/BatchOptions.h"
#include "core/Platform.h"
#include "formats/PictureSize.h"

// A plug-in's picture, which no header here tells, counts by its file's size.
uint64_t CBatchMemoryPolicy::FromHeader(const std::string& strSourcePath) {
    return GuessLoadedBytes(strSourcePath.c_str());
}

uint64_t CBatchMemoryPolicy::HalfOfMachine() { return PlatformMemorySize() / 2; }
