#include "core/Platform.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "core/CodePageNames.h"
#include "core/DeviceName.h"

#include "core/Mbcs.h"

void PlatformReleaseLocalMemory(void* hMem) {
    if (hMem) LocalFree(static_cast<HLOCAL>(hMem));
}

bool PlatformIsLeadByte(uint8_t ch) { return IsDBCSLeadByte(ch) != FALSE; }

namespace {

// A stream of the C runtime on a handle of our own opening; the handle is closed
// with the stream, or here when no stream can be made.
FILE* StreamOnHandle(HANDLE h, int nOpenFlags, const char* pszMode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), nOpenFlags);
    if (fd == -1) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* pFile = _fdopen(fd, pszMode);
    if (pFile == nullptr) _close(fd);
    return pFile;
}

// A program that holds the target open (another process's probe or read of an
// output that this one replaces; under Wine any open handle, whatever it shares)
// lets go within moments: its sharing violation is waited out for this long.
constexpr DWORD kHeldTargetWaitMs = 2000;
void (*g_pfnReplaceWaits)() = nullptr;

bool IsHeldError(DWORD dwError) { return dwError == ERROR_SHARING_VIOLATION || dwError == ERROR_ACCESS_DENIED; }

// Tries again while attempt() fails with a sharing violation (or, for a move,
// the access denied that an open target gives under Wine), for a bounded time.
template <class Attempt>
bool RetryWhileHeld(Attempt attempt, bool bAccessDeniedToo) {
    const DWORD dwStart = GetTickCount();
    DWORD dwPause = 1;
    for (;;) {
        if (attempt()) return true;
        const DWORD dwError = GetLastError();
        const bool bHeld = bAccessDeniedToo ? IsHeldError(dwError) : dwError == ERROR_SHARING_VIOLATION;
        if (!bHeld || GetTickCount() - dwStart >= kHeldTargetWaitMs) {
            SetLastError(dwError);
            return false;
        }
        if (g_pfnReplaceWaits) g_pfnReplaceWaits();
        Sleep(dwPause);
        if (dwPause < 50) dwPause *= 2;
    }
}

// Every sharing a reader or a probe can grant: another process may replace or
// remove the file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

void PlatformOnReplaceWait(void (*pfnWaits)()) { g_pfnReplaceWaits = pfnWaits; }

FILE* PlatformOpenForReading(const char* pszPath) {
    // A device name opens the device in any folder, and a serial port can hold
    // the open or the first read for ever: it is never opened.
    if (pszPath == nullptr || IsDeviceName(pszPath)) return nullptr;
    HANDLE h = CreateFileA(pszPath, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    // A pipe or a character device behind some other name.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return nullptr;
    }
    return StreamOnHandle(h, _O_RDONLY | _O_BINARY, "rb");
}

bool PlatformMayReplace(const char* pszTarget) {
    if (IsDeviceName(pszTarget)) return false;
    const DWORD dwAttributes = GetFileAttributesA(pszTarget);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD dwError = GetLastError();
        return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
    }
    if (dwAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    // Held by another program that lets nobody write: the move over it would
    // fail only once everything was written.
    HANDLE h = INVALID_HANDLE_VALUE;
    RetryWhileHeld(
        [&] {
            h = CreateFileA(pszTarget, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
            return h != INVALID_HANDLE_VALUE;
        },
        false);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool bDisk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return bDisk;
}

FILE* PlatformCreateTemporary(const char* pszTemp, const char*, bool& bNameTaken) {
    bNameTaken = false;
    HANDLE h =
        CreateFileA(pszTemp, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD dwError = GetLastError();
        bNameTaken = dwError == ERROR_FILE_EXISTS || dwError == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    FILE* pFile = StreamOnHandle(h, _O_WRONLY | _O_BINARY, "wb");
    if (pFile == nullptr) DeleteFileA(pszTemp);
    return pFile;
}

unsigned long PlatformProcessId() { return GetCurrentProcessId(); }

bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget) {
    return RetryWhileHeld(
        [&] { return MoveFileExA(pszTemp, pszTarget, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE; },
        true);
}

bool PlatformMoveWithoutReplacing(const char* pszTemp, const char* pszTarget, bool& bTaken) {
    bTaken = false;
    if (MoveFileExA(pszTemp, pszTarget, MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD dwError = GetLastError();
    bTaken = dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_FILE_EXISTS;
    return false;
}

namespace {
// Whether the process's default DLL directories were set: the plug-ins are then
// loaded with the search flags that go with them.
bool g_bDefaultDllDirectories = false;
}  // namespace

void PlatformSecureDllSearch() {
    // Looked up: Windows XP SP1 has the first, Windows 8 (and 7 with its update)
    // the second.
    const HMODULE hKernel = GetModuleHandleA("kernel32.dll");
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const auto pfnSetDllDirectory =
        reinterpret_cast<SetDllDirectoryFn>(reinterpret_cast<void*>(GetProcAddress(hKernel, "SetDllDirectoryW")));
    const auto pfnSetDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(hKernel, "SetDefaultDllDirectories")));
    // An empty folder takes the current one out of the standard search.
    if (pfnSetDllDirectory) pfnSetDllDirectory(L"");
    // The program's own folder and the system's only, not the PATH either.
    if (pfnSetDefault)
        g_bDefaultDllDirectories = pfnSetDefault(0x00001000 /* LOAD_LIBRARY_SEARCH_DEFAULT_DIRS */) != FALSE;
}

uint32_t PlatformPluginLoadFlags() {
    // The altered search path starts at the plug-in's folder; once the default
    // directories are set, the search flags that name the DLL's folder and those
    // directories do the same (the two ways are not to be mixed).
    return g_bDefaultDllDirectories ? 0x00000100 /* LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR */ | 0x00001000
                                    : LOAD_WITH_ALTERED_SEARCH_PATH;
}

bool PlatformRemoveFile(const char* pszPath) { return DeleteFileA(pszPath) != FALSE; }

char PlatformPathSeparator() { return '\\'; }

bool PlatformPathExists(const char* pszPath) { return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES; }

bool PlatformIsFolder(const char* pszPath) {
    const DWORD dwAttributes = GetFileAttributesA(pszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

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

std::string PlatformExecutablePath() {
    std::wstring strWide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &strWide[0], static_cast<DWORD>(strWide.size()));
        if (n == 0) return std::string();
        if (n < strWide.size()) {
            strWide.resize(n);
            break;
        }
        if (strWide.size() >= 32768) return std::string();
        strWide.resize(strWide.size() * 2);
    }
    std::string strAnsi;
    return PathFromWide(strWide.c_str(), strAnsi) == ENameProblem::kNone ? strAnsi : std::string();
}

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
