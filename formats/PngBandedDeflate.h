// The image data of a PNG that is not interlaced, deflated in bands of rows on
// several threads into one zlib stream that any inflater reads. The rows are
// filtered as libpng filters them (formats/PngRowFilter.h); each band is
// deflated at libpng's level, strategy and window with the 32 KiB of filtered
// data before it as its dictionary and ends with a sync flush, the last with the
// stream's end; the bands' Adler-32 sums are combined into the stream's own. One
// band gives libpng's stream byte for byte; every further band ends one more
// deflate block early, which costs a few hundred bytes.
//
// The PNG writers (formats/PngFile.cpp, formats/PngStreamCrop.cpp) have libpng
// write every chunk before the image data, deflate with DeflatePngRows, and hand
// the result to WritePngImageData, which writes the IDAT chunks and IEND through
// libpng's chunk writer. A large image in one band they leave to libpng's own
// row writer (WritePngRowsInOneBand), which writes the image data as it goes
// (PngOneBandGoesThroughLibpng).
#pragma once
#include <cstddef>
#include <cstdint>

#include <png.h>

// The rows of an image as the writer holds them.
struct PngImageRows {
    uint32_t nWidth;
    uint32_t nHeight;
    int nBitDepth;   // of the PNG: 1, 4 or 8
    int nColorType;  // PNG_COLOR_TYPE_PALETTE, or PNG_COLOR_TYPE_RGB at depth 8
    bool bBgr;       // RGB rows held blue, green, red, swapped as png_set_bgr swaps them
};

// The bytes of one row.
size_t PngRowBytes(const PngImageRows& rows);

// Where the rows come from. Several threads may ask at once.
class IPngRowSource {
public:
    virtual ~IPngRowSource() = default;
    // Row k (top first, PngRowBytes bytes), waiting for it where rows arrive over
    // time; null when it will never come.
    virtual const uint8_t* Row(uint32_t k) = 0;
    // With one band, rows are asked for in order, and row k is not asked for
    // again once this is called.
    virtual void Done(uint32_t) {}
};

// How many bands the image data is deflated in when nPlannedThreads threads are
// planned for it: one per 256 KiB of filtered rows at most, one per planned
// thread at most, and one (libpng's own stream) for anything smaller.
int PngBandCount(const PngImageRows& rows, int nPlannedThreads);

// The bands a save deflates rows in now: PngBandCount for the threads this
// machine's processor pool plans for one worker. The whole-picture save and the
// streaming crop both ask here, so that both write the same bytes.
int PngSaveBandCount(const PngImageRows& rows);

// Whether an image deflated in nBands is written by libpng's own row writer
// rather than through DeflatePngRows: one band of more than 8 MiB of filtered
// rows. The bytes are the same either way; below that size our filter and
// deflate take less time and hold the stream, above it libpng's writer holds
// nothing of the stream but its buffer.
bool PngOneBandGoesThroughLibpng(const PngImageRows& rows, int nBands);

// For tests and the fuzz targets: the least filtered data of a band in
// PngBandCount, so that small pictures are banded too (0 restores 256 KiB).
// Returns the size before.
uint64_t SetPngMinBandBytes(uint64_t nBytes);

// A deflated image: the zlib stream in blocks, owned.
class CPngImageData {
public:
    CPngImageData() = default;
    ~CPngImageData();
    CPngImageData(const CPngImageData&) = delete;
    CPngImageData& operator=(const CPngImageData&) = delete;

    size_t Size() const;

    struct CBlock;  // defined where the stream is made

private:
    friend int32_t DeflatePngRows(const PngImageRows&, IPngRowSource&, int, int, CPngImageData&);
    friend int32_t WritePngImageData(png_structp, const CPngImageData&);
    CBlock* m_pFirst = nullptr;
};

// Filters and deflates every row of rows from source into out, in nBands bands
// on nThreads threads at most, the calling thread one of them. Every thread it
// starts is joined before it returns. 0; 6 when memory ran out or a thread could
// not be started; 5 when zlib failed; 11 when the source gave no row (its reader
// met damaged data). On failure out stays empty.
int32_t DeflatePngRows(const PngImageRows& rows, IPngRowSource& source, int nBands, int nThreads, CPngImageData& out);

// Writes data as IDAT chunks of libpng's own size (png_get_compression_buffer_size),
// then IEND, through libpng's chunk writer. 0, or 5 when libpng met a write
// error: the function sets libpng's recovery point itself (the caller must set
// its own again before it calls libpng further, png_destroy_write_struct aside).
int32_t WritePngImageData(png_structp png, const CPngImageData& data);

// One band written by libpng itself: each row of source goes through libpng's
// row writer, which filters and deflates it and writes an IDAT chunk whenever
// its buffer fills, then png_write_end ends the file. These are the bytes
// DeflatePngRows gives in one band, without ever holding the image data whole.
// 0, 5 when libpng met a write error, 11 when the source gave no row. Sets
// libpng's recovery point itself, as WritePngImageData does.
int32_t WritePngRowsInOneBand(png_structp png, png_infop info, IPngRowSource& source, uint32_t nHeight);

// For tests: the next DeflatePngRows on any thread fails as though that step had
// failed: an allocation or a deflate call in band nIndex, or the start of its
// nIndex-th thread besides the caller's (1 for the first).
enum class EPngBandFault { kNone, kAllocation, kDeflate, kThreadStart };
void InjectPngBandFault(EPngBandFault eFault, int nIndex);
