// CDib: the picture the program uses, the record of core/Dib.h with the
// operations that need the formats: the loading pipeline that recognises a file
// by its content, the PNG reader and writer (libpng) and the plug-in branch (the
// loaded Susie plug-ins). Portable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Dib.h"

struct PngOptions;

class CDib : public CDibCore {
public:
    // Loading pipeline: recognises the file by its content (formats/LoadPipeline.cpp).
    int32_t Load(const char* pszPath, int32_t nBitCount = -1, int32_t nWidth = -1, int32_t nHeight = -1);
    // The other branches, each given the head buffer (kHeadBufferSize bytes,
    // zero-filled past the file's end) and the number of bytes actually read into
    // it; the BMP branch is CDibCore::LoadBmp.
    int32_t LoadPng(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount, int32_t nWidth,
                    int32_t nHeight);  // formats/PngFile.cpp
    // The same with options; of them only the read limit (for tests) matters.
    int32_t LoadPng(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount, int32_t nWidth,
                    int32_t nHeight, const PngOptions& options);
    int32_t LoadFromPlugin(const char* pszPath, const uint8_t* pHead, size_t nHeadRead, int32_t nBitCount,
                           int32_t nWidth, int32_t nHeight);  // formats/PluginLoad.cpp

    // formats/PngFile.cpp; the options (the processors for its helpers, for
    // tests a band size or a fault) change no byte of a good file but by the
    // band size.
    int32_t SavePng(const char* pszPath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    ETargetFile nTarget = ETargetFile::kReplace) const;
    int32_t SavePng(const char* pszPath, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const PngOptions& options, ETargetFile nTarget = ETargetFile::kReplace) const;

private:
    // LoadPng's reading; LoadPng frees what a failure leaves behind.
    int32_t ReadPngFile(const char* pszPath, const uint8_t* pHead, int32_t nBitCount, int32_t nWidth, int32_t nHeight,
                        const PngOptions& options);
};
