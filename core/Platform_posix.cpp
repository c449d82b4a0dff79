#include "core/Platform.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool PlatformPathExists(const char* pszPath) {
    struct stat st;
    return stat(pszPath, &st) == 0;
}

int PlatformProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}
