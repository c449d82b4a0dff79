#include "core/Platform.h"

#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/NativeLocalMemory.h"

void PlatformReleaseLocalMemory(void* hMem) { native_local::Free(hMem); }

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

FILE* PlatformOpenForReading(const char* pszPath) {
    // A look first, so that no device is opened at all (opening one can have
    // effects of its own); then, for what took the name since, O_NONBLOCK, as a
    // FIFO without a writer would hold open() for ever.
    struct stat st;
    if (pszPath == nullptr || stat(pszPath, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int fd = open(pszPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    const int nFlags = fcntl(fd, F_GETFL);
    if (nFlags != -1) fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
    FILE* pFile = fdopen(fd, "rb");
    if (pFile == nullptr) close(fd);
    return pFile;
}

bool PlatformMayReplace(const char* pszTarget) {
    struct stat st;
    if (stat(pszTarget, &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return false;
    // Opening for writing creates and truncates nothing, and is exactly the
    // permission a write in place would need.
    const int fd = open(pszTarget, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

FILE* PlatformCreateTemporary(const char* pszTemp, const char* pszTarget, bool& bNameTaken) {
    bNameTaken = false;
    struct stat st;
    const bool bReplaces = stat(pszTarget, &st) == 0 && S_ISREG(st.st_mode);
    // Never more open than the end result, not even for the moment before the
    // bits are set: the umask can only take permissions away.
    const mode_t nMode = bReplaces ? (st.st_mode & 0777) : 0666;
    const int fd = open(pszTemp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, nMode);
    if (fd < 0) {
        bNameTaken = errno == EEXIST;
        return nullptr;
    }
    if (bReplaces) {
        // The owner first: a change of owner may clear permission bits. Only a
        // privileged process may give a file away; a group the user is in is
        // allowed to everyone. What cannot be given stays ours.
        struct stat own;
        if (fstat(fd, &own) == 0 && (own.st_uid != st.st_uid || own.st_gid != st.st_gid) &&
            fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        (void)!fchmod(fd, st.st_mode & 0777);
    }
    FILE* pFile = fdopen(fd, "wb");
    if (pFile == nullptr) {
        close(fd);
        unlink(pszTemp);
    }
    return pFile;
}

unsigned long PlatformProcessId() { return static_cast<unsigned long>(getpid()); }

bool PlatformReplaceFile(const char* pszTemp, const char* pszTarget) { return std::rename(pszTemp, pszTarget) == 0; }

void PlatformOnReplaceWait(void (*)()) {}

bool PlatformMoveWithoutReplacing(const char* pszTemp, const char* pszTarget, bool& bTaken) {
    bTaken = false;
    if (renameat2(AT_FDCWD, pszTemp, AT_FDCWD, pszTarget, RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        bTaken = true;
        return false;
    }
    // A file system without the exclusive rename: a new link fails on a name
    // that is taken, just as well.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    if (link(pszTemp, pszTarget) == 0) {
        unlink(pszTemp);
        return true;
    }
    bTaken = errno == EEXIST;
    return false;
}

void PlatformSecureDllSearch() {}

uint32_t PlatformPluginLoadFlags() { return 0; }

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

bool PlatformIsFolder(const char* pszPath) {
    struct stat st;
    return stat(pszPath, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PlatformExecutablePath() {
    std::string strPath(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", &strPath[0], strPath.size());
    if (n <= 0 || static_cast<size_t>(n) >= strPath.size()) return std::string();
    strPath.resize(static_cast<size_t>(n));
    return strPath;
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
