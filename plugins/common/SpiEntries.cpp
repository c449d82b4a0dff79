#include "plugins/common/SpiEntries.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugins/common/SpiPicture.h"

namespace {

// The head the host hands to IsSupported.
constexpr size_t kHeadBytes = 2048;

// A file larger than this is not read whole into memory: no picture the host
// could hold comes from one.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

// The picture's bytes: the caller's memory, or the file's from the offset on.
class CSpiInput {
public:
    // kSusieOk, or kSusieReadError / kSusieNoMemory.
    int Open(const char* pBuf, intptr_t nLen, unsigned int uFlag) {
        if (!pBuf) return kSusieReadError;
        if ((uFlag & kSusieInputMask) == kSusieMemoryInput) {
            if (nLen < 0) return kSusieReadError;
            m_pData = reinterpret_cast<const uint8_t*>(pBuf);
            m_nSize = static_cast<size_t>(nLen);
            return kSusieOk;
        }
        if ((uFlag & kSusieInputMask) != kSusieFileInput || nLen < 0) return kSusieReadError;
        return ReadFile(pBuf, static_cast<uint64_t>(nLen));
    }
    const uint8_t* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }

private:
    int ReadFile(const char* pszPath, uint64_t nOffset) {
        FILE* pFile = std::fopen(pszPath, "rb");
        if (!pFile) return kSusieReadError;
        int nResult = ReadOpenFile(pFile, nOffset);
        std::fclose(pFile);
        return nResult;
    }

    int ReadOpenFile(FILE* pFile, uint64_t nOffset) {
        if (nOffset > static_cast<uint64_t>(LONG_MAX) || std::fseek(pFile, static_cast<long>(nOffset), SEEK_SET) != 0)
            return kSusieReadError;
        // Read in growing steps rather than trusting a length the file system
        // tells: what counts is what can be read.
        size_t nCapacity = 0, nSize = 0;
        std::unique_ptr<uint8_t, FreeDeleter> pData;
        for (;;) {
            if (nSize == nCapacity) {
                const size_t nNext = nCapacity ? nCapacity * 2 : 256 * 1024;
                if (nNext > kMaxFileBytes) return kSusieNoMemory;
                uint8_t* p = static_cast<uint8_t*>(std::realloc(pData.get(), nNext));
                if (!p) return kSusieNoMemory;
                pData.release();
                pData.reset(p);
                nCapacity = nNext;
            }
            const size_t nRead = std::fread(pData.get() + nSize, 1, nCapacity - nSize, pFile);
            nSize += nRead;
            if (nRead == 0) break;
        }
        if (std::ferror(pFile)) return kSusieReadError;
        m_pOwned = std::move(pData);
        m_pData = m_pOwned.get();
        m_nSize = nSize;
        return kSusieOk;
    }

    std::unique_ptr<uint8_t, FreeDeleter> m_pOwned;
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
};

int CopyText(char* pBuf, int nBufLen, const char* pszText) {
    if (!pBuf || nBufLen <= 0) return 0;
    const size_t nLength = std::strlen(pszText);
    const size_t nCopy = nLength < static_cast<size_t>(nBufLen - 1) ? nLength : static_cast<size_t>(nBufLen - 1);
    std::memcpy(pBuf, pszText, nCopy);
    pBuf[nCopy] = 0;
    return static_cast<int>(nCopy);
}

}  // namespace

int SpiGetPluginInfo(const CSpiFormat& format, int nInfoNo, char* pBuf, int nBufLen) {
    if (nInfoNo == 0) return CopyText(pBuf, nBufLen, "00IN");
    if (nInfoNo == 1) return CopyText(pBuf, nBufLen, format.pszAbout);
    if (nInfoNo < 2) return 0;
    // 2k + 2 is type k's pattern, 2k + 3 its description: entry nInfoNo - 2.
    for (int i = 0; format.apszTypes[i]; i++) {
        if (i == nInfoNo - 2) return CopyText(pBuf, nBufLen, format.apszTypes[i]);
    }
    return 0;
}

int SpiIsSupported(const CSpiFormat& format, const char*, const void* pHead) {
    // The interface also allows a file handle here (a value below 0x10000);
    // the host always passes the head it read, and nothing else is taken.
    if (reinterpret_cast<uintptr_t>(pHead) < 0x10000) return 0;
    return format.pfnIsSupported(static_cast<const uint8_t*>(pHead), kHeadBytes) ? 1 : 0;
}

int SpiGetPictureInfo(const CSpiFormat& format, const char* pBuf, intptr_t nLen, unsigned int uFlag,
                      SusiePictureInfo* pInfo) {
    if (!pInfo) return kSusieReadError;
    CSpiInput input;
    int nResult = input.Open(pBuf, nLen, uFlag);
    if (nResult != kSusieOk) return nResult;
    CSpiInfo info;
    nResult = format.pfnReadInfo(input.Data(), input.Size(), info);
    if (nResult != kSusieOk) return nResult;
    std::memset(pInfo, 0, sizeof(*pInfo));
    pInfo->width = info.nWidth;
    pInfo->height = info.nHeight;
    pInfo->colorDepth = static_cast<int16_t>(info.nBitCount);
    pInfo->hInfo = nullptr;
    return kSusieOk;
}

int SpiGetPicture(const CSpiFormat& format, const char* pBuf, intptr_t nLen, unsigned int uFlag, void** phInfo,
                  void** phBits, SusieProgressCallback pfnProgress, intptr_t lData) {
    if (!phInfo || !phBits) return kSusieReadError;
    *phInfo = nullptr;
    *phBits = nullptr;
    CSpiInput input;
    int nResult = input.Open(pBuf, nLen, uFlag);
    if (nResult != kSusieOk) return nResult;
    CSpiPicture picture(kDibMaxPixelBytes, pfnProgress, lData);
    if (!picture.Progress(0, 1)) return kSusieAborted;
    nResult = format.pfnDecode(input.Data(), input.Size(), picture);
    if (nResult != kSusieOk) return nResult;
    if (picture.Width() <= 0) return kSusieBroken;
    picture.HandOver(phInfo, phBits);
    return kSusieOk;
}
