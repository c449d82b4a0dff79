/*
 * Gathers the zlib stream in one buffer and frames each full buffer as a chunk: length, type,
 * data, CRC. Finish comes once, after the last Append, as a second call would write another IEND.
 * The first failed write stops all later ones.
 */
#include "formats/PngChunkWriter.h"

#include <algorithm>

#include <zlib.h>

namespace {

void PutBe32(uint8_t* p, uint32_t n) {
    p[0] = static_cast<uint8_t>(n >> 24);
    p[1] = static_cast<uint8_t>(n >> 16);
    p[2] = static_cast<uint8_t>(n >> 8);
    p[3] = static_cast<uint8_t>(n);
}

}  // namespace

// At least one byte: with an empty buffer Append would take nothing and loop forever.
CPngChunkWriter::CPngChunkWriter(std::FILE* pFile, size_t nChunkBytes)
    : m_pFile(pFile), m_buffer(std::max<size_t>(1, nChunkBytes)) {}

bool CPngChunkWriter::Append(const uint8_t* p, size_t n) {
    while (n > 0 && !m_bFailed) {
        const size_t nTake = std::min(n, m_buffer.size() - m_nUsed);
        std::copy(p, p + nTake, m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nUsed));
        m_nUsed += nTake;
        p += nTake;
        n -= nTake;
        // Written as soon as it fills, so 16 bytes in chunks of 8 leave Finish no empty IDAT to
        // write.
        if (m_nUsed == m_buffer.size()) {
            m_bFailed = !WriteChunk("IDAT", m_buffer.data(), m_nUsed);
            m_nUsed = 0;
        }
    }
    return !m_bFailed;
}

bool CPngChunkWriter::Finish() {
    if (!m_bFailed && m_nUsed > 0) m_bFailed = !WriteChunk("IDAT", m_buffer.data(), m_nUsed);
    m_nUsed = 0;
    if (!m_bFailed) m_bFailed = !WriteChunk("IEND", nullptr, 0);
    return !m_bFailed;
}

bool CPngChunkWriter::WriteChunk(const char* pszType, const uint8_t* p, size_t n) {
    uint8_t aHead[8];
    PutBe32(aHead, static_cast<uint32_t>(n));
    std::copy(pszType, pszType + 4, aHead + 4);
    uLong nCrc = crc32(0L, aHead + 4, 4);
    // The CRC covers type and data, not the length. For IEND p is null, and crc32 given null
    // returns its start value, losing the type's sum.
    if (n > 0) nCrc = crc32(nCrc, p, static_cast<uInt>(n));
    uint8_t aCrc[4];
    PutBe32(aCrc, static_cast<uint32_t>(nCrc));
    return std::fwrite(aHead, 1, 8, m_pFile) == 8 && (n == 0 || std::fwrite(p, 1, n, m_pFile) == n) &&
           std::fwrite(aCrc, 1, 4, m_pFile) == 4;
}
