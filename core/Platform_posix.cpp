#include "core/Platform.h"

#include <limits.h>
#include <unistd.h>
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

uint64_t PlatformMemorySize() {
    const long nPages = sysconf(_SC_PHYS_PAGES), nPageSize = sysconf(_SC_PAGESIZE);
    if (nPages <= 0 || nPageSize <= 0) return uint64_t{1} << 30;
    return uint64_t(nPages) * uint64_t(nPageSize);
}

std::string PlatformPathCompareKey(const std::string& strPath) { return strPath; }

bool PlatformPathExists(const char* pszPath) {
    struct stat st;
    return stat(pszPath, &st) == 0;
}
