// The image data of a PNG that is not interlaced, read after libpng has read
// every chunk before it: the IDAT chunks, each checked against its CRC, one zlib
// stream inflated to its end (its Adler-32 checked) that holds exactly the rows,
// each row's filter type, then the chunks after the data up to IEND, checked as
// libpng's png_read_end checks them. The whole-picture load and the streaming
// crop both read through it, so a file damaged for one is damaged for the
// other; the crop unfilters only what it needs.
//
// Image data of up to kPngInflateAtOnceBytes of filtered rows is gathered and
// inflated at once by libdeflate, larger image data row by row by zlib: which
// follows from the file alone, so both paths read a file with the same
// inflater. Unlike libpng, which takes the end of the stream after the last row
// as a check it may leave half done (a bad Adler-32 or corrupt data there was a
// warning, or unseen, depending on where the chunks fell), the end is always
// read and a fault there is damage. Data after the stream's end inside the IDAT
// chunks is allowed, as libpng allows it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <zlib.h>

// The most filtered rows inflated at once, in one buffer beside the gathered
// image data: a 4000 x 3000 photo's 36 MB among them, whose zlib inflate takes
// a third of its crop on one processor, and all of the streaming crop on many.
constexpr uint64_t kPngInflateAtOnceBytes = 64u << 20;

class CPngImageDataReader {
public:
    // Rows of nRowBytes (without the filter type) whose compared bytes are
    // nPixelBytes apart, nRows of them; each row read is unfiltered up to
    // nUnfilterBytes. pFile stands after the first IDAT's type, of nFirstLength.
    CPngImageDataReader(std::FILE* pFile, uint32_t nFirstLength, size_t nRowBytes, size_t nPixelBytes, uint32_t nRows,
                        size_t nUnfilterBytes, uint64_t nAtOnceBytes = kPngInflateAtOnceBytes);
    ~CPngImageDataReader();
    CPngImageDataReader(const CPngImageDataReader&) = delete;
    CPngImageDataReader& operator=(const CPngImageDataReader&) = delete;

    // 0; 6 when its buffers cannot be had; 11 when image data read at once is
    // damaged.
    int32_t Start();
    // The next row, unfiltered up to nUnfilterBytes (the bytes after that are
    // left filtered); null when the data is damaged.
    const uint8_t* NextRow();
    // Reads the next row without unfiltering it, to learn only whether it is
    // there; once a row has been skipped, NextRow gives no more. False when
    // damaged.
    bool SkipRow();
    // After the last row: the stream's end and the chunks up to IEND. 0 or 11.
    int32_t Finish();
    // Whether the image data is read at once: then every row NextRow gives stays
    // where it is until the reader goes.
    bool ReadsAtOnce() const { return m_bAtOnce; }

private:
    int32_t InflateAtOnce();
    bool Inflate(uint8_t* pOut, size_t nOut);
    bool Refill();
    bool ReadChunkHeader(uint32_t& nLength, uint32_t& nType);
    bool EndChunk(bool& bMatches);
    int32_t ReadToEnd(uint32_t nType);

    std::FILE* m_pFile;
    size_t m_nRowBytes, m_nPixelBytes, m_nUnfilterBytes;
    uint32_t m_nRows;
    uint32_t m_nRowsLeft;
    bool m_bAtOnce;
    uint32_t m_nChunkLeft;  // data bytes of the current chunk not yet read
    uint32_t m_nChunkType;  // once the image data has been read at once: the chunk after it
    uLong m_nCrc = 0;
    z_stream m_z{};
    bool m_bOpen = false;
    bool m_bEnded = false;  // the zlib stream's end was met
    bool m_bDamaged = false;
    uint8_t* m_pIn = nullptr;
    uint8_t* m_pRow = nullptr;    // filter type and the row
    uint8_t* m_pAbove = nullptr;  // the row above, unfiltered
    uint8_t* m_pRows = nullptr;   // read at once: every row (formats/PngBlockCache.h)
    size_t m_nRowsCapacity = 0;
};
