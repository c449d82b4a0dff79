// The memory handles a plug-in hands over: local memory for the picture's two
// blocks, global memory for its text information. Windows bodies in
// PluginMemory_win.cpp; natively the blocks of core/NativeLocalMemory.h.
// A local block is released by PlatformReleaseLocalMemory (core/Platform.h), the
// one release the picture itself uses when it frees a plug-in's blocks.
#pragma once
#include <cstddef>

// The block's address (its memory does not move: plug-ins allocate it fixed).
void* PluginLocalLock(void* hMem);
void PluginLocalUnlock(void* hMem);
// The block's size in bytes, 0 when it cannot be told.
size_t PluginLocalSize(void* hMem);

void* PluginGlobalLock(void* hMem);
void PluginGlobalUnlock(void* hMem);
size_t PluginGlobalSize(void* hMem);
void PluginGlobalFree(void* hMem);
