// What a picture file will take in memory once loaded, told from its header
// before a pixel is read: the batch run's workers start a file only while the
// pictures in flight fit their memory budget.
#pragma once
#include <cstdint>

struct CPictureSize {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nBitCount = 0;  // of the loaded picture: 1, 4, 8 or 24
    // A PNG whose image data is inflated at once (formats/PngImageDataReader.h):
    // its filtered rows, held beside the picture while it loads; else 0.
    uint64_t nInflatedBytes = 0;
};

// The size a BMP or a PNG declares, found where the loader finds it (a PNG
// signature behind the prefixes the loader skips wins over one at the start), at
// the depth the loader holds it; false for anything else, a plug-in's format
// among them, a depth the loader does not hold, and a file that cannot be read.
// Nothing else is checked that the loader checks: it tells, it refuses nothing.
bool PeekPictureSize(const char* pszPath, CPictureSize& size);

// The bytes of the loaded picture's rows (each padded to 4 bytes) and colour table.
uint64_t PictureBytes(const CPictureSize& size);

// PeekPictureSize and PictureBytes in one; 0 when the size cannot be told.
uint64_t PeekPictureBytes(const char* pszPath);

// What loading the picture will take as far as can be told before loading: its
// header's size, with a PNG's image data while it is inflated at once (its
// filtered rows, and the compressed data, no more than the file); for a format
// the program does not read itself (a plug-in's) four times the file's bytes, as
// compressed pictures go; 0 for a file that cannot be opened.
uint64_t GuessLoadedBytes(const char* pszPath);

// A picture this large by GuessLoadedBytes takes some 100 ms or more to read.
constexpr uint64_t kSlowLoadBytes = uint64_t{16} << 20;

// Whether loading the file may take that long: GuessLoadedBytes at or above
// kSlowLoadBytes.
bool IsSlowLoad(const char* pszPath);
