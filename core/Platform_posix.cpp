#include "core/Platform.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdio>

void PlatformReleaseLocalMemory(void*) {}

namespace {
unsigned g_nCodePage = kCodePageUtf8;
}

unsigned PlatformChooseCodePage(unsigned nCodePage) {
    const unsigned nBefore = g_nCodePage;
    g_nCodePage = nCodePage;
    return nBefore;
}

bool PlatformIsLeadByte(uint8_t ch) {
    if (g_nCodePage != kCodePageShiftJis) return false;
    return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
}

bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget) { return std::rename(pszTemp, pszTarget) == 0; }

bool PlatformRemoveFile(const char* pszPath) { return std::remove(pszPath) == 0; }

char PlatformPathSeparator() { return '/'; }

size_t PlatformMaxPathLength() { return PATH_MAX - 1; }

std::string PlatformPathCompareKey(const std::string& strPath) { return strPath; }

bool PlatformPathExists(const char* pszPath) {
    struct stat st;
    return stat(pszPath, &st) == 0;
}
