// The image data's chunks, written straight to the file after libpng has
// written every chunk before them: IDAT chunks of libpng's own size
// (png_get_compression_buffer_size) from the zlib stream as it comes, the last
// one shorter, then IEND. The bytes are those libpng's chunk writer makes, and
// any thread may write them: no libpng call, so no jump out of a thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class CPngChunkWriter {
public:
    CPngChunkWriter(std::FILE* pFile, size_t nChunkBytes);

    // Appends stream bytes; false once a write has failed.
    bool Append(const uint8_t* p, size_t n);
    // The last IDAT and IEND; false when a write failed, now or before.
    bool Finish();

private:
    bool WriteChunk(const char* pszType, const uint8_t* p, size_t n);

    std::FILE* m_pFile;
    std::vector<uint8_t> m_buffer;
    size_t m_nUsed = 0;
    bool m_bFailed = false;
};
