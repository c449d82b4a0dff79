/*
 * Passes block requests on to native_local, except that a zero-byte request is answered with null.
 */
#include "plugins/common/SpiMemory.h"

#include "core/NativeLocalMemory.h"

void* SpiLocalAlloc(size_t nBytes) { return nBytes ? native_local::Alloc(nBytes) : nullptr; }

void* SpiLocalAddress(void* hMem) { return native_local::Lock(hMem); }

void SpiLocalFree(void* hMem) { native_local::Free(hMem); }
