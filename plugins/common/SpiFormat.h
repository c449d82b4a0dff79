// What a decoder tells the plug-in glue about its format: the texts it reports,
// how it recognises a file from its head, and how it reads the size and the
// picture from the file's bytes.
#pragma once
#include <cstddef>
#include <cstdint>

class CSpiPicture;

// What GetPictureInfo reports: the size and depth of the picture GetPicture makes.
struct CSpiInfo {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int nBitCount = 0;
};

struct CSpiFormat {
    const char* pszAbout;
    // Pattern and description of each file type in turn, closed by a null.
    const char* const* apszTypes;
    // Whether the head of a file (nHead bytes, zero-filled past the file's end)
    // is this format's.
    bool (*pfnIsSupported)(const uint8_t* pHead, size_t nHead);
    // Both answer one of the interface's results (kSusieOk, ...).
    int (*pfnReadInfo)(const uint8_t* pData, size_t nSize, CSpiInfo& info);
    int (*pfnDecode)(const uint8_t* pData, size_t nSize, CSpiPicture& picture);
};
