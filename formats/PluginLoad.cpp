// The plug-in branch of the loader: the first plug-in that recognises the file
// decodes it, and its two memory blocks become the picture as they are.
#include "formats/PluginLoad.h"

#include <cstring>
#include <mutex>

#include "core/Platform.h"
#include "formats/Dib.h"
#include "formats/PluginMemory.h"
#include "formats/SusiePlugin.h"

namespace {

// Plug-ins are outside libraries written for one thread; none promises to be
// reentrant. Loads on several threads (the command line's batch workers) take
// their turns here, while BMP and PNG files go on side by side, and so do the
// files the program's own plug-ins read: they keep nothing between calls.
std::mutex g_pluginCalls;

// Length of a text in a block of nSize bytes, stopping at the block's end when the
// plug-in forgot the terminating zero.
size_t BoundedLength(const char* psz, size_t nSize) {
    size_t n = 0;
    while (n < nSize && psz[n]) n++;
    return n;
}

// Free releases a plug-in's handle only together with its block's address; a
// handle whose block could not be locked is released here.
void FreeHandedOver(CDib& dib) {
    if (!dib.m_pInfo && dib.m_hInfoMem) PlatformReleaseLocalMemory(dib.m_hInfoMem);
    if (!dib.m_pBits && dib.m_hBitsMem) PlatformReleaseLocalMemory(dib.m_hBitsMem);
    if (!dib.m_pInfo) dib.m_hInfoMem = nullptr;
    if (!dib.m_pBits) dib.m_hBitsMem = nullptr;
    dib.Free();
    dib.m_pHeader = nullptr;
}

}  // namespace

int32_t CheckPluginPicture(const void* pInfo, size_t nInfoSize, size_t nBitsSize, int32_t& nStride) {
    nStride = 0;
    if (!pInfo || nInfoSize < sizeof(DibInfoHeader)) return kDibUnsupported;
    DibInfoHeader header;
    std::memcpy(&header, pInfo, sizeof(header));
    if (header.biSize != sizeof(DibInfoHeader) || header.biCompression != 0) return kDibUnsupported;
    uint32_t n = header.biBitCount;
    // Only the depths the picture holds; others (2, 16, 32 ...) would be drawn and
    // compared wrongly.
    if (n != 1 && n != 4 && n != 8 && n != 24) return kDibUnsupported;
    if (header.biWidth <= 0 || header.biHeight <= 0) return kDibUnsupported;
    uint64_t nTable = n < 24 ? (uint64_t{4} << n) : 0;
    if (nInfoSize < sizeof(DibInfoHeader) + nTable) return kDibUnsupported;
    uint64_t nRowBytes = (uint64_t{n} * static_cast<uint64_t>(header.biWidth) + 31) / 32 * 4;
    if (nRowBytes > INT32_MAX) return kDibUnsupported;
    if (nRowBytes * static_cast<uint64_t>(header.biHeight) > nBitsSize) return kDibUnsupported;
    nStride = static_cast<int32_t>(nRowBytes);
    return kDibOk;
}

int32_t CDib::LoadFromPlugin(const char* pszPath, const uint8_t* pHead, size_t /*nHeadRead*/, int32_t nBitCount,
                             int32_t nWidth, int32_t nHeight) {
    std::unique_lock<std::mutex> lock(g_pluginCalls);
    CSusiePlugin* pPlugin = nullptr;
    intptr_t nOffset = 0;
    for (int i = 0; i < g_nPlugins && !pPlugin; i++) {
        if (g_apPlugins[i]->IsSupported(pszPath, pHead)) pPlugin = g_apPlugins[i];
    }
    if (!pPlugin && g_nPlugins > 0) {
        // The same head seen from byte 128; what lies beyond the head read is zero.
        uint8_t aMacHead[kHeadBufferSize];
        std::memset(aMacHead, 0, sizeof(aMacHead));
        std::memcpy(aMacHead, pHead + kMacBinaryOffset, kHeadBufferSize - kMacBinaryOffset);
        for (int i = 0; i < g_nPlugins && !pPlugin; i++) {
            if (g_apPlugins[i]->IsSupported(pszPath, aMacHead)) {
                pPlugin = g_apPlugins[i];
                nOffset = static_cast<intptr_t>(kMacBinaryOffset);
            }
        }
    }
    if (!pPlugin) return kDibUnsupported;
    if (pPlugin->m_bOwn) lock.unlock();

    SusiePictureInfo info;
    std::memset(&info, 0, sizeof(info));
    if (pPlugin->GetPictureInfo(pszPath, nOffset, 0, &info) == 0 && info.hInfo) {
        const char* pszText = static_cast<const char*>(PluginGlobalLock(info.hInfo));
        if (pszText) {
            size_t nLength = BoundedLength(pszText, PluginGlobalSize(info.hInfo));
            std::string strText(pszText, nLength);
            m_pTexts.reset(new (std::nothrow) CDibText[1]);
            m_nTextCount = m_pTexts ? 1 : 0;
            if (m_pTexts) m_pTexts[0].Assign(-1, "Comment", strText.c_str(), static_cast<uint32_t>(nLength));
            PluginGlobalUnlock(info.hInfo);
        }
        PluginGlobalFree(info.hInfo);
    }

    void* hInfo = nullptr;
    void* hBits = nullptr;
    int r = pPlugin->GetPicture(pszPath, nOffset, 0, &hInfo, &hBits, ProgressCallback, 0);
    if (r != 0) {
        PlatformReleaseLocalMemory(hInfo);
        PlatformReleaseLocalMemory(hBits);
        // Computed without overflow: a plug-in may answer any number, and one far
        // outside -1 to 10 simply gives an undefined code.
        return static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(kDibPluginBase));
    }
    if (hInfo && hInfo == hBits) {
        // One block cannot be both; releasing it twice would corrupt the heap.
        PlatformReleaseLocalMemory(hInfo);
        return kDibUnsupported;
    }
    // From here the picture owns both blocks; Free releases them through their handles.
    m_hInfoMem = hInfo;
    m_hBitsMem = hBits;
    if (hInfo) {
        m_pInfo = PluginLocalLock(hInfo);
        PluginLocalUnlock(hInfo);
    }
    if (hBits) {
        m_pBits = static_cast<uint8_t*>(PluginLocalLock(hBits));
        PluginLocalUnlock(hBits);
    }
    m_pHeader = static_cast<DibInfoHeader*>(m_pInfo);
    int32_t nStride = 0;
    if (!m_pInfo || !m_pBits ||
        CheckPluginPicture(m_pInfo, PluginLocalSize(hInfo), PluginLocalSize(hBits), nStride) != kDibOk) {
        FreeHandedOver(*this);
        return kDibUnsupported;
    }
    m_nStride = nStride;

    if (nBitCount != -1 && static_cast<int32_t>(m_pHeader->biBitCount) != nBitCount) {
        FreeHandedOver(*this);
        return kDibColorMismatch;
    }
    if ((nWidth != -1 && m_pHeader->biWidth != nWidth) || (nHeight != -1 && m_pHeader->biHeight != nHeight)) {
        FreeHandedOver(*this);
        return kDibSizeMismatch;
    }
    return kDibOk;
}
