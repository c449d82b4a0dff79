#include "core/Platform.h"

#include <windows.h>

void PlatformReleaseLocalMemory(void* hMem) {
    if (hMem) LocalFree(static_cast<HLOCAL>(hMem));
}

bool PlatformIsLeadByte(uint8_t ch) { return IsDBCSLeadByte(ch) != FALSE; }

bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget) {
    return MoveFileExA(pszTemp, pszTarget, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool PlatformRemoveFile(const char* pszPath) { return DeleteFileA(pszPath) != FALSE; }

char PlatformPathSeparator() { return '\\'; }

bool PlatformPathExists(const char* pszPath) { return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES; }

int PlatformProcessorCount() {
    DWORD_PTR dwProcess = 0, dwSystem = 0;
    int n = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &dwProcess, &dwSystem)) {
        for (; dwProcess != 0; dwProcess &= dwProcess - 1) ++n;
    }
    if (n > 0) return n;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}
