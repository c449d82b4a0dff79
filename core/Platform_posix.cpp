#include "core/Platform.h"

#include <cstdio>

void PlatformReleaseLocalMemory(void*) {}

// Natively the program's strings are taken as Shift-JIS (code page 932), the code
// page the program runs under on Windows, so the same tests hold on both builds.
bool PlatformIsLeadByte(uint8_t ch) {
    return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
}

bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget) {
    return std::rename(pszTemp, pszTarget) == 0;
}

bool PlatformRemoveFile(const char* pszPath) { return std::remove(pszPath) == 0; }
