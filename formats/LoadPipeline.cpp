// The loading pipeline: a picture file is recognised by its first bytes, never by
// its name, and handed to the PNG reader, the BMP reader or the plug-ins, in that
// order. The head is read once and serves every test and every plug-in.
#include <cstdio>
#include <cstring>

#include "core/Platform.h"
#include "core/ScopedFile.h"
#include "formats/Dib.h"
#include "formats/HeadSignatures.h"

int32_t CDib::Load(const char* pszPath, int32_t nBitCount, int32_t nWidth, int32_t nHeight) {
    Free();

    // A FIFO or a device (natively, or a device name such as com1.png on Windows)
    // is refused as a file that cannot be opened: reading one could wait for ever.
    CScopedFile file(PlatformOpenForReading(pszPath));
    if (!file) return kDibCannotOpen;

    // Zero-filled, so the tests at 102 and 128 see zeros past the end of a short
    // file rather than stale bytes.
    uint8_t aHead[kHeadBufferSize];
    std::memset(aHead, 0, sizeof aHead);
    size_t nRead = std::fread(aHead, 1, sizeof aHead, file.Get());
    bool bReadError = std::ferror(file.Get()) != 0;
    file.Close();
    if (bReadError) return kDibFileError;
    if (nRead < 8) return kDibBroken;

    // A PNG signature at any of its places wins over "BM", and both built-in
    // readers win over every plug-in, even when the built-in reader then refuses
    // the file.
    int32_t nResult;
    if (HasPngSignature(aHead)) {
        nResult = LoadPng(pszPath, aHead, nRead, nBitCount, nWidth, nHeight);
    } else if (HasBmpType(aHead, 0) || HasBmpType(aHead, kMacBinaryOffset)) {
        nResult = LoadBmp(pszPath, aHead, nRead, nBitCount, nWidth, nHeight);
    } else {
        nResult = LoadFromPlugin(pszPath, aHead, nRead, nBitCount, nWidth, nHeight);
    }

    if (nResult == kDibOk) {
        FinishLoad();
    } else {
        // Whatever a branch left behind (a plug-in's comment, say) goes, so a
        // failed load always leaves an empty picture with no stale source codes.
        Free();
    }
    return nResult;
}
