#include "core/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "core/Platform.h"

std::string CSafeFileWriter::FolderOf(const char* pszPath) {
    // The separator is found scanning forward, so the trail byte of a double-byte
    // character (0x5C in 表, ソ, ...) is never taken for "\".
    size_t nEnd = 0;
    for (size_t i = 0; pszPath[i] != '\0'; ++i) {
        uint8_t ch = static_cast<uint8_t>(pszPath[i]);
        if (PlatformIsLeadByte(ch) && pszPath[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (ch == '\\' || ch == '/' || ch == ':') nEnd = i + 1;
    }
    return std::string(pszPath, nEnd);
}

bool CSafeFileWriter::Open(const char* pszTarget) {
    Abandon();
    if (pszTarget == nullptr || *pszTarget == '\0') return false;
    // A target that exists but could not be written in place (read-only, held by
    // another program, a folder) is refused here, as creating it would be: moving
    // the temporary over it would either fail only after all was written, or
    // (POSIX, and Wine for read-only files) replace a file the user protected.
    // Opening for update creates and changes nothing.
    errno = 0;
    if (FILE* pExisting = std::fopen(pszTarget, "r+b")) {
        std::fclose(pExisting);
    } else if (errno != ENOENT) {
        return false;
    }
    m_strTarget = pszTarget;
    std::string strFolder = FolderOf(pszTarget);
    // A name of our own making, unique by a counter and the clock. The old C
    // runtime of the Windows build knows no exclusive "x" mode, so a name already
    // taken is skipped by looking first; nothing else writes these names. The
    // counter is shared by writers on several threads (batch steps side by side).
    static std::atomic<unsigned> s_nCounter{0};
    unsigned nSeed =
        static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
    for (int nTry = 0; nTry < 100; ++nTry) {
        char szName[64];
        std::snprintf(szName, sizeof szName, "~skv%08x%04x.tmp", nSeed, (++s_nCounter) & 0xFFFF);
        std::string strTemp = strFolder + szName;
        if (FILE* pExisting = std::fopen(strTemp.c_str(), "rb")) {
            std::fclose(pExisting);
            continue;
        }
        FILE* pFile = std::fopen(strTemp.c_str(), "wb");
        if (pFile) {
            // Writers hand over a row at a time: a large buffer turns that into
            // few big writes.
            std::setvbuf(pFile, nullptr, _IOFBF, 1 << 16);
            m_pFile = pFile;
            m_strTemp = strTemp;
            m_bFailed = false;
            return true;
        }
        break;
    }
    m_strTarget.clear();
    return false;
}

bool CSafeFileWriter::Write(const void* pData, size_t n) {
    if (m_pFile == nullptr || m_bFailed) return false;
    if (n != 0 && std::fwrite(pData, 1, n, m_pFile) != n) m_bFailed = true;
    return !m_bFailed;
}

bool CSafeFileWriter::Commit() {
    if (m_pFile == nullptr) return false;
    bool bOk = !m_bFailed && std::fflush(m_pFile) == 0 && std::ferror(m_pFile) == 0;
    bOk = (std::fclose(m_pFile) == 0) && bOk;
    m_pFile = nullptr;
    if (bOk) bOk = PlatformReplaceFile(m_strTemp.c_str(), m_strTarget.c_str());
    if (!bOk) PlatformRemoveFile(m_strTemp.c_str());
    m_strTemp.clear();
    m_strTarget.clear();
    m_bFailed = false;
    return bOk;
}

void CSafeFileWriter::Abandon() {
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
        PlatformRemoveFile(m_strTemp.c_str());
    }
    m_strTemp.clear();
    m_strTarget.clear();
    m_bFailed = false;
}
