#include "plugins/common/SpiMemory.h"

#include <windows.h>

#include <cstdint>

void* SpiLocalAlloc(size_t nBytes) {
    // LocalAlloc takes a 32-bit size; more could never be had in this process.
    if (nBytes == 0 || nBytes > UINT32_MAX) return nullptr;
    return LocalAlloc(LMEM_FIXED, nBytes);
}

void* SpiLocalAddress(void* hMem) { return hMem; }

void SpiLocalFree(void* hMem) {
    if (hMem) LocalFree(static_cast<HLOCAL>(hMem));
}
