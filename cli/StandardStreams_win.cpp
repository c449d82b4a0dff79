#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstring>

#include "cli/StandardStreams.h"

// A stream the caller closed is a handle of nothing on Windows, and gets the
// null device as natively, so that both builds run to the same end.
//
// Under Wine on Linux the process is a Linux process, and a stream its starter
// closed (skivcrop.exe ... >&-) leaves that descriptor free when Wine starts:
// Wine's own files take it (the folder it started in, its connection to the
// wine server), and the standard handle is then made from one of them. A log
// line or a message written there goes to the wine server, which ends the
// process at once with status 0: a failure, and files half done, reported as
// success. A plain console program does the same. Wine marks its descriptors
// close-on-exec, which a descriptor that came through the starter's exec never
// is; that tells the two apart.

namespace {

bool UnderWineOnLinux() {
    using HostVersion = void(__cdecl*)(const char**, const char**);
    const HMODULE hNtdll = GetModuleHandleA("ntdll.dll");
    const auto pfnHostVersion =
        hNtdll ? reinterpret_cast<HostVersion>(reinterpret_cast<void*>(GetProcAddress(hNtdll, "wine_get_host_version")))
               : nullptr;
    if (!pfnHostVersion) return false;
    const char* pszSystem = nullptr;
    const char* pszRelease = nullptr;
    pfnHostVersion(&pszSystem, &pszRelease);
    return pszSystem != nullptr && std::strcmp(pszSystem, "Linux") == 0;
}

// fcntl(fd, F_GETFD) of the Linux process this is, by its own system call (the
// 32-bit one, as this build is): the flags, or a negative error.
long LinuxDescriptorFlags(int fd) {
#if defined(__i386__)
    long nResult;
    __asm__ volatile("int $0x80" : "=a"(nResult) : "0"(55L), "b"(static_cast<long>(fd)), "c"(1L) : "memory");
    return nResult;
#else
    (void)fd;
    return 0;
#endif
}

constexpr long kLinuxCloseOnExec = 1;

}  // namespace

void OpenClosedStandardStreams() {
    static const DWORD s_adwStd[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const bool bWine = UnderWineOnLinux();
    for (int fd = 0; fd < 3; ++fd) {
        const HANDLE h = GetStdHandle(s_adwStd[fd]);
        bool bClosed = h == nullptr || h == INVALID_HANDLE_VALUE;
        if (!bClosed && bWine) {
            const long nFlags = LinuxDescriptorFlags(fd);
            bClosed = nFlags < 0 || (nFlags & kLinuxCloseOnExec) != 0;
        }
        if (!bClosed) continue;
        const HANDLE hNull =
            CreateFileA("NUL", fd == 0 ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hNull == INVALID_HANDLE_VALUE) continue;
        SetStdHandle(s_adwStd[fd], hNull);
        // The runtime's descriptor, which its streams write through, on the same.
        const int nNull = _open_osfhandle(reinterpret_cast<intptr_t>(hNull), fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (nNull >= 0 && nNull != fd) {
            _dup2(nNull, fd);
            _close(nNull);
        }
    }
}
