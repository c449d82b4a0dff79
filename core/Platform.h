// The few platform facts the portable code needs, each with one Windows body
// (Platform_win.cpp) and one native body (Platform_posix.cpp).
#pragma once
#include <cstdint>

// Releases a memory block a plug-in handed over by its local memory handle
// (LocalFree on Windows; nothing can hand one over natively).
void PlatformReleaseLocalMemory(void* hMem);

// Lead-byte test of the ANSI code page the program runs under.
bool PlatformIsLeadByte(uint8_t ch);

// Moves the finished temporary file over the target in one step, replacing it.
bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget);

// Removes a file; false when it could not be removed.
bool PlatformRemoveFile(const char* pszPath);
