// The memory a plug-in hands to the host: blocks the host releases through their
// handles (Windows local memory, fixed so the address stays; natively the blocks
// of core/NativeLocalMemory.h).
#pragma once
#include <cstddef>

// A handle to nBytes of memory, or null.
void* SpiLocalAlloc(size_t nBytes);
// The block's address.
void* SpiLocalAddress(void* hMem);
void SpiLocalFree(void* hMem);
