// Natively there is no Windows local memory, yet the plug-ins built as shared
// objects hand their picture blocks over by handle just as the DLLs do. A native
// handle is the address of a block that begins with its own size, so the host
// can measure what it was given before it reads it. The plug-ins allocate such
// blocks and the host locks, measures and releases them: both sides include this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace native_local {

// Room for the size, keeping the data as aligned as malloc's.
constexpr size_t kHeaderBytes = 16;

inline void* Alloc(size_t nBytes) {
    if (nBytes > SIZE_MAX - kHeaderBytes) return nullptr;
    void* h = std::malloc(kHeaderBytes + nBytes);
    if (h) *static_cast<size_t*>(h) = nBytes;
    return h;
}

inline void* Lock(void* h) { return h ? static_cast<uint8_t*>(h) + kHeaderBytes : nullptr; }

inline size_t Size(void* h) { return h ? *static_cast<const size_t*>(h) : 0; }

inline void Free(void* h) { std::free(h); }

}  // namespace native_local
