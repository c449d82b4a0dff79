#include "core/Platform.h"

#include <windows.h>

#include "core/Mbcs.h"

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

std::string PlatformPathCompareKey(const std::string& strPath) {
    std::string s = strPath;
    MbcsMakeLower(s);
    return s;
}

size_t PlatformMaxPathLength() { return MAX_PATH - 1; }

uint64_t PlatformMemorySize() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return uint64_t{1} << 30;
    return status.ullTotalPhys < status.ullTotalVirtual ? status.ullTotalPhys : status.ullTotalVirtual;
}
