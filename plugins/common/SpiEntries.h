// The four import entry points, written once for every format: the plug-in's
// texts, recognition from the head, and reading the picture from a file (at an
// offset) or from memory. Each plug-in's exports call these with its format.
#pragma once
#include <cstdint>

#include "formats/SusieInterface.h"
#include "plugins/common/SpiFormat.h"

int SpiGetPluginInfo(const CSpiFormat& format, int nInfoNo, char* pBuf, int nBufLen);
int SpiIsSupported(const CSpiFormat& format, const char* pszPath, const void* pHead);
int SpiGetPictureInfo(const CSpiFormat& format, const char* pBuf, intptr_t nLen, unsigned int uFlag,
                      SusiePictureInfo* pInfo);
int SpiGetPicture(const CSpiFormat& format, const char* pBuf, intptr_t nLen, unsigned int uFlag, void** phInfo,
                  void** phBits, SusieProgressCallback pfnProgress, intptr_t lData);

// The exports of one plug-in, undecorated and visible, calling the entries above
// with FORMAT (an expression giving a const CSpiFormat&).
#ifdef _WIN32
#define SPI_EXPORT extern "C" __declspec(dllexport)
#else
#define SPI_EXPORT extern "C" __attribute__((visibility("default")))
#endif
#define SPI_DEFINE_EXPORTS(FORMAT)                                                                                  \
    SPI_EXPORT int SUSIE_API GetPluginInfo(int nInfoNo, char* pBuf, int nBufLen) {                                  \
        return SpiGetPluginInfo(FORMAT, nInfoNo, pBuf, nBufLen);                                                    \
    }                                                                                                               \
    SPI_EXPORT int SUSIE_API IsSupported(const char* pszPath, const void* pHead) {                                  \
        return SpiIsSupported(FORMAT, pszPath, pHead);                                                              \
    }                                                                                                               \
    SPI_EXPORT int SUSIE_API GetPictureInfo(const char* pBuf, intptr_t nLen, unsigned int uFlag,                    \
                                            SusiePictureInfo* pInfo) {                                              \
        return SpiGetPictureInfo(FORMAT, pBuf, nLen, uFlag, pInfo);                                                 \
    }                                                                                                               \
    SPI_EXPORT int SUSIE_API GetPicture(const char* pBuf, intptr_t nLen, unsigned int uFlag, void** phInfo,         \
                                        void** phBits, SusieProgressCallback pfnProgress, intptr_t lData) {         \
        return SpiGetPicture(FORMAT, pBuf, nLen, uFlag, phInfo, phBits, pfnProgress, lData);                        \
    }                                                                                                               \
    SPI_EXPORT int SUSIE_API GetPreview(const char*, intptr_t, unsigned int, void**, void**, SusieProgressCallback, \
                                        intptr_t) {                                                                 \
        return kSusieNotImplemented;                                                                                \
    }
