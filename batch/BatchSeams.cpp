#include "batch/BatchSeams.h"

#include "core/Platform.h"
#include "formats/PictureSize.h"

uint64_t IBatchHost::PictureMemory(const std::string& strSourcePath) { return PeekPictureBytes(strSourcePath.c_str()); }

uint64_t IBatchHost::MemoryBudget() { return PlatformMemorySize() / 2; }
