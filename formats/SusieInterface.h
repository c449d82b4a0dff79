// What the host and an import plug-in share across the library boundary: the
// calling convention of the exports, the picture-information record, the
// progress function and the interface's result numbers. The plug-ins of plugins/
// include this and nothing else of the host.
#pragma once
#include <cstdint>

#ifdef _WIN32
#define SUSIE_API __stdcall
#else
#define SUSIE_API
#endif

// The plug-in interface's picture-information record (26 bytes, packed).
#pragma pack(push, 1)
struct SusiePictureInfo {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t x_density;
    uint16_t y_density;
    int16_t colorDepth;
    void* hInfo;  // global memory handle of text information, or none
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(SusiePictureInfo) == 26, "the record is 26 bytes on 32-bit Windows");

typedef int(SUSIE_API* SusieProgressCallback)(int nNum, int nDenom, intptr_t lData);

// The interface's results; a decoding result r reaches the user as code r + 20.
enum : int {
    kSusieNotImplemented = -1,
    kSusieOk = 0,
    kSusieAborted = 1,        // the progress function asked to stop
    kSusieUnknownFormat = 2,  // not this plug-in's format, or a variant it does not read
    kSusieBroken = 3,
    kSusieNoMemory = 4,  // also a picture larger than the host takes
    kSusieReadError = 6,
    kSusieEndOfFile = 10,  // the data ends before the picture does
};

// The flag argument's input kinds (its low three bits): a file name with the
// picture's offset in it, or the picture's bytes in memory with their length.
constexpr unsigned kSusieInputMask = 7;
constexpr unsigned kSusieFileInput = 0;
constexpr unsigned kSusieMemoryInput = 1;
