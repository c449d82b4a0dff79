#include "batch/BatchSeams.h"

#include "core/Platform.h"
#include "formats/PictureSize.h"

// A plug-in's picture, which no header here tells, counts by its file's size.
uint64_t IBatchHost::PictureMemory(const std::string& strSourcePath) { return GuessLoadedBytes(strSourcePath.c_str()); }

uint64_t IBatchHost::MemoryBudget() { return PlatformMemorySize() / 2; }
