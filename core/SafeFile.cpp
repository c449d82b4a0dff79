#include "core/SafeFile.h"

#include <atomic>
#include <cstdint>

#include "core/Mbcs.h"
#include "core/Platform.h"

std::string CSafeFileWriter::FolderOf(const char* pszPath) {
    // Never cut at the trail byte of a double-byte character (0x5C in 表, ソ, ...).
    return std::string(pszPath, MbcsNameStart(pszPath));
}

std::string CSafeFileWriter::TemporaryName(unsigned long nProcessId, unsigned nNumber) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "~skv%08lx%08x.tmp", nProcessId & 0xFFFFFFFFul, nNumber);
    return szName;
}

bool CSafeFileWriter::IsTemporaryName(const std::string& strName) {
    static const char kPrefix[] = "~skv";
    static const char kSuffix[] = ".tmp";
    const size_t nPrefix = sizeof kPrefix - 1, nSuffix = sizeof kSuffix - 1;
    if (strName.size() <= nPrefix + nSuffix) return false;
    if (!EqualNoCaseAscii(strName.substr(0, nPrefix), kPrefix) ||
        !EqualNoCaseAscii(strName.substr(strName.size() - nSuffix), kSuffix))
        return false;
    for (size_t i = nPrefix; i < strName.size() - nSuffix; ++i) {
        const char ch = strName[i];
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) return false;
    }
    return true;
}

bool CSafeFileWriter::Open(const char* pszTarget, ETargetFile nTarget) {
    Abandon();
    m_bTargetTaken = false;
    if (pszTarget == nullptr || *pszTarget == '\0') return false;
    // Nothing is written for a file that is to be kept: the move would refuse it.
    if (nTarget == ETargetFile::kKeep && PlatformPathExists(pszTarget)) {
        m_bTargetTaken = true;
        return false;
    }
    // A target that may not be replaced (read-only, held by another program, a
    // folder) is refused here, as creating it would be: moving the temporary over
    // it would either fail only after all was written, or (POSIX, and Wine for
    // read-only files) replace a file the user protected.
    if (!PlatformMayReplace(pszTarget)) return false;
    m_strTarget = pszTarget;
    const std::string strFolder = FolderOf(pszTarget);
    // Several writers at once, in this process (batch steps side by side) and in
    // others (several runs into one folder): the process id and the counter keep
    // the names apart, the exclusive creation makes sure of it.
    static std::atomic<unsigned> s_nCounter{0};
    const unsigned long nProcessId = PlatformProcessId();
    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::string strTemp = strFolder + TemporaryName(nProcessId, ++s_nCounter);
        bool bNameTaken = false;
        FILE* pFile = PlatformCreateTemporary(strTemp.c_str(), pszTarget, bNameTaken);
        if (pFile) {
            // Writers hand over a row at a time: a large buffer turns that into
            // few big writes.
            std::setvbuf(pFile, nullptr, _IOFBF, 1 << 16);
            m_pFile = pFile;
            m_nTarget = nTarget;
            m_strTemp = strTemp;
            m_bFailed = false;
            return true;
        }
        if (!bNameTaken) break;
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
    if (bOk && m_nTarget == ETargetFile::kKeep) {
        bool bTaken = false;
        bOk = PlatformMoveWithoutReplacing(m_strTemp.c_str(), m_strTarget.c_str(), bTaken);
        m_bTargetTaken = bTaken;
    } else if (bOk) {
        bOk = PlatformReplaceFile(m_strTemp.c_str(), m_strTarget.c_str());
    }
    if (!bOk) PlatformRemoveFile(m_strTemp.c_str());
    m_strTemp.clear();
    m_strTarget.clear();
    m_bFailed = false;
    m_nTarget = ETargetFile::kReplace;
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
