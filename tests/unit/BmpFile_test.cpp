/*
 * Checks how CDib reads and writes BMP files, by building files byte by byte, loading them and
 * comparing the stored rows. BmpBytes describes a file field by field, Plain fills in a sound one,
 * and a test spoils or extends it before the fixture writes it to a temporary folder and
 * LoadBmpFile reads it back. Two tables drive the loader: one of headers it must refuse with a
 * given code, one of run-length streams with the pixels they must give. The save tests go the
 * other way: they fill a picture, save a rectangle of it, and reload the result or inspect its raw
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "CoreTempDir.h"
#include "formats/Dib.h"

using skivtest::BmpBytes;
using skivtest::CTempDir;
using skivtest::FileExists;
using skivtest::GreyTable;
using skivtest::LoadBmpFile;
using skivtest::MakeDib;
using skivtest::ReadWholeFile;
using skivtest::StrideOf;
using skivtest::WriteWholeFile;

namespace {

// Index (1, 4, 8 bits) or blue-green-red (24 bits) of a pixel, from the raw rows.
uint32_t RawPixel(const CDib& dib, int32_t x, int32_t y) {
    // Rows are stored bottom first, so y = 0, the top row, is the last one in memory: with 3 rows
    // it starts at 2 * m_nStride.
    const uint8_t* row = dib.m_pBits + static_cast<size_t>(dib.Height() - 1 - y) * dib.m_nStride;
    switch (dib.BitCount()) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    // An even x is the high half of the byte, an odd x the low half.
    case 4: return (x % 2) ? (row[x / 2] & 15) : (row[x / 2] >> 4);
    case 8: return row[x];
    default: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
}

// Builds an uncompressed picture. The byte pattern runs through the pad bytes too, so a comparison
// of the whole block also notices a shifted row or altered padding.
BmpBytes Plain(int32_t nBits, int32_t w, int32_t h) {
    BmpBytes b;
    b.nBits = nBits;
    b.nWidth = w;
    b.nHeight = h;
    // 2, 16 or 256 entries; at 24 bits the table stays empty and the pixels follow the 54 header
    // bytes.
    if (nBits < 24) b.table = GreyTable(1 << nBits);
    b.data.assign(static_cast<size_t>(StrideOf(nBits, w)) * static_cast<size_t>(h), 0);
    for (size_t i = 0; i < b.data.size(); ++i) b.data[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

class BmpFileTest : public ::testing::Test {
protected:
    // Uses EXPECT_TRUE because an ASSERT macro cannot stand in a function that returns a value;
    // after a failed write the test goes on with the path.
    std::string Write(const std::vector<uint8_t>& bytes, const char* pszName = "in.bmp") {
        std::string strPath = m_dir.Path(pszName);
        EXPECT_TRUE(WriteWholeFile(strPath, bytes));
        return strPath;
    }
    std::string Write(const BmpBytes& b, const char* pszName = "in.bmp") { return Write(b.Build(), pszName); }

    CTempDir m_dir;
};

// One file to refuse, the depth and size the caller demands, and the code that must come back.
struct RefusalCase {
    const char* pszName;
    BmpBytes bmp;
    // -1 where the case makes no demand.
    int32_t nBits, nWidth, nHeight;  // required values
    int32_t nExpected;
};

// Each case starts from a sound picture and changes as little as it can. The cases named "before"
// are wrong in two ways at once, so the returned code shows which check comes first.
std::vector<RefusalCase> RefusalCases() {
    std::vector<RefusalCase> v;
    // Takes the picture by value, so b can be changed and used again after the call. The expected
    // code comes before the demands here but is the last member of the struct.
    auto add = [&v](const char* name, BmpBytes b, int32_t expected, int32_t bits = -1, int32_t w = -1, int32_t h = -1) {
        v.push_back({name, std::move(b), bits, w, h, expected});
    };
    BmpBytes base = Plain(8, 4, 3);
    BmpBytes b;
    b = base;
    b.nInfoSize = 12;
    add("os2 header", b, kDibUnsupported);
    b = base;
    b.nInfoSize = 108;
    add("v4 header", b, kDibUnsupported);
    b = base;
    b.nInfoSize = 124;
    add("v5 header", b, kDibUnsupported);
    b = base;
    b.nInfoSize = 124;
    // The file has 8 bits and 4 are demanded, which alone would be kDibColorMismatch; the header
    // size has to win.
    add("header size before required depth", b, kDibUnsupported, 4);
    b = Plain(24, 4, 3);
    b.nBits = 32;
    // The rows are still the 24-bit ones: 36 bytes where 32 bits would need 48. kDibUnsupported
    // rather than kDibReadFailed shows that the depth is judged before the amount of data.
    add("32 bits", b, kDibUnsupported);
    b = Plain(24, 4, 3);
    b.nBits = 32;
    add("32 bits before required depth", b, kDibUnsupported, 8);
    b = base;
    b.nBits = 0;
    add("0 bits", b, kDibUnsupported);
    b = Plain(24, 4, 3);
    b.nBits = 16;
    add("16 bits", b, kDibUnsupported);
    b = Plain(4, 4, 3);
    b.nBits = 2;
    add("2 bits", b, kDibUnsupported);
    b = base;
    b.nCompression = 3;
    add("bit fields", b, kDibUnsupported);
    b = base;
    b.nCompression = 3;
    add("compression before required depth", b, kDibUnsupported, 4);
    // The picture itself is sound here and in the next three cases; only the caller's demand
    // fails.
    add("required depth", base, kDibColorMismatch, 24);
    add("required width", base, kDibSizeMismatch, 8, 5);
    add("required height", base, kDibSizeMismatch, 8, 4, 2);
    // Depth, width and height all differ from the demand, and the depth is reported.
    add("required depth before size", base, kDibColorMismatch, 4, 5, 5);
    b = base;
    b.nWidth = 0;
    add("width 0", b, kDibUnsupported);
    b = base;
    b.nWidth = -4;
    add("negative width", b, kDibUnsupported);
    b = base;
    b.nHeight = 0;
    add("height 0", b, kDibUnsupported);
    b = base;
    b.nHeight = -3;
    add("top-down rows", b, kDibUnsupported);
    b = base;
    // 100,000 * 100,000 is 10,000,000,000 bytes, above the 4,294,967,295 that 32 bits hold.
    b.nWidth = 100000;
    b.nHeight = 100000;
    add("pixel block beyond 32 bits", b, kDibUnsupported);
    b = Plain(24, 4, 3);
    // One row alone takes about 6.4 thousand million bytes, so the stride must be worked out in
    // more than 32 bits before it is judged.
    b.nWidth = 0x7FFFFFFF;
    b.nHeight = 1;
    add("stride beyond 32 bits", b, kDibUnsupported);
    b = Plain(24, 4, 3);
    // About 6.4e9 bytes a row times 2.1e9 rows is 1.4e19, more than a signed 64-bit number holds
    // (9.2e18). An unchecked product could turn negative and pass a plain upper limit.
    b.nWidth = 0x7FFFFFFF;
    b.nHeight = 0x7FFFFFFF;
    add("pixel block beyond 64 bits", b, kDibUnsupported);
    b = base;
    // 1,600,000,000 bytes still fit in 32 bits, so the size limit lets this through; it fails
    // because the file holds only 12 pixel bytes.
    b.nWidth = 40000;
    b.nHeight = 40000;
    add("pixel block beyond the file", b, kDibReadFailed);
    b = base;
    // 11 bytes are left of the 12 that three rows of 4 need.
    b.data.pop_back();
    add("rows one byte short", b, kDibReadFailed);
    b = base;
    // This offset is negative if it is taken as a signed 32-bit number.
    b.nOffBits = 1u << 31;
    add("pixels beyond the file", b, kDibReadFailed);
    b = base;
    // Adding anything to this offset in 32 bits wraps round to a small number that would seem to
    // lie inside the file.
    b.nOffBits = 0xFFFFFFFFu;
    add("pixel offset at the top of 32 bits", b, kDibReadFailed);
    b = base;
    // The loader reads 256 entries whatever biClrUsed says. That needs 54 + 1,024 bytes, and this
    // file has 54 + 64 + 12 = 130.
    b.table.resize(16);
    b.nClrUsed = 16;
    add("short table in a short file", b, kDibReadFailed);
    b = base;
    b.nCompression = 1;
    b.data = {0, 1};
    b.nSizeImage = 1000;
    add("run-length data beyond the file", b, kDibReadFailed);
    b = base;
    b.nCompression = 1;
    b.data = {0, 1};
    b.nSizeImage = 0xFFFFFFFFu;
    add("run-length size at the top of 32 bits", b, kDibReadFailed);
    b = base;
    b.nCompression = 1;
    b.data = {0, 1};
    // 400,000,000 pixels would fit the 32-bit limit, but two bytes of stream cannot account for
    // them; the case expects a refusal, not a huge blank picture.
    b.nWidth = 20000;
    b.nHeight = 20000;
    add("run-length picture out of all proportion to its data", b, kDibReadFailed);
    return v;
}

TEST_F(BmpFileTest, RefusalsInOrderLeaveAnEmptyPicture) {
    for (const RefusalCase& c : RefusalCases()) {
        std::string strPath = Write(c.bmp);
        CDib dib;
        EXPECT_EQ(LoadBmpFile(dib, strPath, c.nBits, c.nWidth, c.nHeight), c.nExpected) << c.pszName;
        EXPECT_EQ(dib.IsEmpty(), 1) << c.pszName;
    }
}

TEST_F(BmpFileTest, ShortFilesAreBroken) {
    std::vector<uint8_t> bytes = Plain(24, 1, 1).Build();
    // One byte less than the smallest whole 24-bit picture, 54 + 4 = 58. This length gives
    // kDibBroken, while the 58 bytes of the next case get as far as kDibReadFailed.
    bytes.resize(57);
    std::string strPath = Write(bytes);
    CDib dib;
    EXPECT_EQ(LoadBmpFile(dib, strPath), kDibBroken);
    // 58 bytes: a whole header and one of two 24-bit rows.
    bytes = Plain(24, 1, 2).Build();
    bytes.resize(58);
    EXPECT_EQ(LoadBmpFile(dib, Write(bytes)), kDibReadFailed);
    // 60 bytes at 8 bits: the colour table cannot be read.
    bytes = Plain(8, 1, 1).Build();
    // Only 6 of the 1,024 table bytes remain after the headers.
    bytes.resize(60);
    EXPECT_EQ(LoadBmpFile(dib, Write(bytes)), kDibReadFailed);
    EXPECT_EQ(dib.IsEmpty(), 1);
}

TEST_F(BmpFileTest, SecondOpeningFails) {
    // LoadBmp takes the start of the file from memory and opens the path itself for the rest. A
    // sound head with a path that does not exist therefore reaches the opening and fails there.
    std::vector<uint8_t> bytes = Plain(8, 2, 2).Build();
    bytes.resize(kHeadBufferSize, 0);
    CDib dib;
    std::string strMissing = m_dir.Path("gone.bmp");
    EXPECT_EQ(dib.LoadBmp(strMissing.c_str(), bytes.data(), 1200, -1, -1, -1), kDibCannotOpen);
    EXPECT_EQ(dib.IsEmpty(), 1);
}

TEST_F(BmpFileTest, LoadsEveryDepth) {
    // A width of 13 leaves pad bytes at every depth: rows use 2, 7, 13 and 39 bytes of strides 4,
    // 8, 16 and 40.
    for (int32_t nBits : {1, 4, 8, 24}) {
        BmpBytes b = Plain(nBits, 13, 3);
        CDib dib;
        ASSERT_EQ(LoadBmpFile(dib, Write(b), nBits, 13, 3), kDibOk) << nBits;
        EXPECT_EQ(dib.Width(), 13);
        EXPECT_EQ(dib.Height(), 3);
        EXPECT_EQ(dib.BitCount(), static_cast<uint32_t>(nBits));
        EXPECT_EQ(dib.SourceFormat(), kSourceBmp);
        EXPECT_EQ(dib.DecodedFormat(), kDecodedBmp);
        EXPECT_EQ(dib.m_nStride, StrideOf(nBits, 13));
        EXPECT_EQ(dib.Header(), dib.m_pInfo);
        EXPECT_EQ(0, std::memcmp(dib.m_pBits, b.data.data(), b.data.size()));
        if (nBits < 24) {
            EXPECT_EQ(0, std::memcmp(dib.ColorTable(), b.table.data(), 4 * b.table.size()));
            // The table is grey, so multiplying one channel by 0x10101 fills all three: a grey of
            // 0x40 gives the key 0x02404040.
            EXPECT_EQ(dib.m_aColorKeys[1], 0x02000000u + (b.table[1].rgbBlue * 0x10101u));
        }
        // The unary + makes a plain temporary of the field. EXPECT_EQ takes its arguments by
        // reference, and a field of a packed struct must not be bound to one.
        EXPECT_EQ(+dib.m_fileHeader.bfOffBits, 54u + 4u * static_cast<uint32_t>(b.table.size()));
    }
}

TEST_F(BmpFileTest, MacBinaryOffsetsCountFromByte128) {
    BmpBytes b = Plain(4, 5, 2);
    b.nPrefix = 128;
    // The offset is 54 + 64 + 6 = 124, so the rows start at byte 252 of the file.
    b.nGap = 6;  // bfOffBits, measured from byte 128, points past the gap
    CDib dib;
    ASSERT_EQ(LoadBmpFile(dib, Write(b)), kDibOk);
    EXPECT_EQ(dib.SourceFormat(), kSourceMacBinary);
    EXPECT_EQ(dib.DecodedFormat(), kDecodedBmp);
    EXPECT_EQ(0, std::memcmp(dib.m_pBits, b.data.data(), b.data.size()));
    EXPECT_EQ(0, std::memcmp(dib.ColorTable(), b.table.data(), 64));
}

TEST_F(BmpFileTest, ShortTableReadsOnAndPixelsComeFromOffset) {
    BmpBytes b = Plain(8, 40, 30);  // 1,200 pixel bytes: 54 + 64 + 1,200 > 54 + 1,024
    // The pixels now start at byte 118, while a full table read from byte 54 runs to 1,078. The
    // two areas overlap, and both must be read correctly.
    b.table.resize(16);
    b.nClrUsed = 16;
    std::vector<uint8_t> bytes = b.Build();
    CDib dib;
    ASSERT_EQ(LoadBmpFile(dib, Write(bytes)), kDibOk);
    EXPECT_EQ(+dib.Header()->biClrUsed, 16u);
    EXPECT_EQ(0, std::memcmp(dib.m_pBits, b.data.data(), b.data.size()));
    // Entries 16 on are the bytes after the real table: the pixel data.
    EXPECT_EQ(0, std::memcmp(dib.ColorTable() + 16, bytes.data() + 54 + 64, 4 * 240));
    // The file says 118; the header in memory is changed to fit the full table of 256 entries that
    // the picture now holds.
    EXPECT_EQ(+dib.m_fileHeader.bfOffBits, 1078u);
}

TEST_F(BmpFileTest, PixelOffsetWithGap) {
    BmpBytes b = Plain(24, 3, 3);
    b.nGap = 10;
    CDib dib;
    ASSERT_EQ(LoadBmpFile(dib, Write(b)), kDibOk);
    EXPECT_EQ(0, std::memcmp(dib.m_pBits, b.data.data(), b.data.size()));
}

// ---- run-length data ----

struct RleCase {
    const char* pszName;
    int32_t nBits, w, h;
    std::vector<uint8_t> stream;
    // The stream fills the picture from the bottom row up, so its first row is the last one listed
    // here.
    std::vector<std::vector<uint8_t>> rows;  // expected indices, top row first
};

// How to read a case: in "delta", 1,7 puts a 7 at the left of the bottom row and moves to x = 1;
// 0,2,2,1 moves 2 right and 1 up; 1,8 then lands at x = 3 of the middle row. Pixels that are
// skipped stay 0.
std::vector<RleCase> RleCases() {
    // Data that leaves the picture or breaks off ends the decoding without an error: what was
    // drawn stays, and later codes are ignored. In "run past the right edge stops", 5,4 fills the
    // 3 columns and the 3,9 after the line end is not drawn. A cut absolute run draws nothing, not
    // even the bytes that are there. In the first rle4 absolute case 5 pixels take 3 bytes and one
    // pad byte, so the next code is 1,0x77.
    return {
        {"runs and end of line", 8, 4, 2, {2, 5, 2, 6, 0, 0, 1, 9, 0, 1}, {{9, 0, 0, 0}, {5, 5, 6, 6}}},
        {"delta", 8, 4, 3, {1, 7, 0, 2, 2, 1, 1, 8, 0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 8}, {7, 0, 0, 0}}},
        {"absolute odd run padded", 8, 4, 2, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {{0, 0, 0, 0}, {1, 2, 3, 4}}},
        {"absolute even run", 8, 5, 1, {0, 4, 9, 8, 7, 6, 1, 5}, {{9, 8, 7, 6, 5}}},
        {"run past the right edge stops", 8, 3, 2, {5, 4, 0, 0, 3, 9}, {{0, 0, 0}, {4, 4, 4}}},
        {"absolute run past the edge stops", 8, 2, 2, {0, 3, 1, 2, 3, 0, 2, 9}, {{0, 0}, {1, 2}}},
        {"delta above the top stops", 8, 2, 2, {0, 2, 0, 5, 1, 3, 0, 0, 2, 4}, {{0, 0}, {0, 0}}},
        {"end of bitmap ends", 8, 3, 1, {1, 2, 0, 1, 2, 3}, {{2, 0, 0}}},
        {"stream ends inside absolute run", 8, 4, 1, {1, 6, 0, 4, 1, 2}, {{6, 0, 0, 0}}},
        {"stream ends inside delta", 8, 4, 2, {1, 6, 0, 2, 1}, {{0, 0, 0, 0}, {6, 0, 0, 0}}},
        {"odd last byte", 8, 4, 1, {2, 3, 1}, {{3, 3, 0, 0}}},
        {"rle4 run alternates nibbles", 4, 5, 1, {5, 0x1A, 0, 1}, {{1, 10, 1, 10, 1}}},
        {"rle4 absolute odd run padded to a word", 4, 6, 1, {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x77}, {{1, 2, 3, 4, 5, 7}}},
        {"rle4 absolute run of 3", 4, 4, 2, {0, 3, 0x9A, 0xB0, 0, 0, 2, 0x33}, {{3, 3, 0, 0}, {9, 10, 11, 0}}},
        {"rle4 run past the edge", 4, 3, 1, {4, 0x12, 2, 0x55}, {{1, 2, 1}}},
    };
}

TEST_F(BmpFileTest, RunLengthDecoding) {
    for (const RleCase& c : RleCases()) {
        BmpBytes b;
        b.nBits = c.nBits;
        b.nWidth = c.w;
        b.nHeight = c.h;
        // Run-length coding has its own number for each depth: 1 for 8 bits, 2 for 4 bits.
        b.nCompression = c.nBits == 8 ? 1 : 2;
        b.table = GreyTable(1 << c.nBits);
        b.data = c.stream;
        b.data.push_back(0xCC);  // a byte after the stream that must never be decoded
        // Leaves out the extra byte, so a decoder that trusts the file length instead of
        // biSizeImage would run into it.
        b.nSizeImage = static_cast<int64_t>(c.stream.size());
        CDib dib;
        ASSERT_EQ(LoadBmpFile(dib, Write(b)), kDibOk) << c.pszName;
        // After decoding, the header describes plain rows, but biSizeImage keeps the length of the
        // stream. Code that needs the size of the rows must take it from the stride and height.
        EXPECT_EQ(+dib.Header()->biCompression, 0u);
        EXPECT_EQ(+dib.Header()->biSizeImage, c.stream.size());
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                EXPECT_EQ(RawPixel(dib, x, y), c.rows[static_cast<size_t>(y)][static_cast<size_t>(x)])
                    << c.pszName << " at " << x << "," << y;
        // The padding of each stored row stays 0.
        for (int32_t r = 0; r < c.h; ++r)
            for (int32_t k = (c.w * c.nBits + 7) / 8; k < dib.m_nStride; ++k)
                EXPECT_EQ(dib.m_pBits[r * dib.m_nStride + k], 0) << c.pszName;
    }
}

TEST_F(BmpFileTest, EmptyRunLengthStreamGivesIndexZero) {
    BmpBytes b = Plain(8, 3, 3);
    b.nCompression = 1;
    b.data.clear();
    b.nSizeImage = 0;
    CDib dib;
    ASSERT_EQ(LoadBmpFile(dib, Write(b)), kDibOk);
    // 12 bytes are three rows of 3 pixels and 1 pad byte each.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dib.m_pBits[i], 0);
}

// ---- writing ----

void FillRandom(CDib& dib, std::mt19937& rng) {
    // Counts whole strides, so the padding gets noise as well; a writer that copied it would be
    // caught by the checks for zero padding.
    size_t n = static_cast<size_t>(dib.m_nStride) * static_cast<size_t>(dib.Height());
    for (size_t i = 0; i < n; ++i) dib.m_pBits[i] = static_cast<uint8_t>(rng());
}

// Runs over the size of out, so the caller has to check that size first. A failed ASSERT leaves
// only this function, not the test that called it.
void ExpectSameRect(const CDib& src, const CDib& out, int32_t left, int32_t top) {
    for (int32_t y = 0; y < out.Height(); ++y)
        for (int32_t x = 0; x < out.Width(); ++x)
            ASSERT_EQ(RawPixel(out, x, y), RawPixel(src, left + x, top + y)) << x << "," << y;
}

TEST_F(BmpFileTest, RoundTripsAtEdgeSizesAndOffsets) {
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const int32_t sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {7, 3}, {8, 2}, {17, 4}, {33, 5}, {3, 31}};
    for (int32_t nBits : {1, 4, 8, 24}) {
        for (const auto& s : sizes) {
            CDib src;
            MakeDib(src, nBits, s[0], s[1]);
            FillRandom(src, rng);
            // The left edge takes 0, 1, 2, 3, 5, 7 and 10 as far as the width allows, which covers
            // starts on and inside a byte.
            for (int32_t left = 0; left < s[0] && left < 11; left += 1 + left / 3) {
                for (int32_t top : {0, s[1] / 2}) {
                    // An odd left edge also drops the last column. If nothing remains, as with
                    // left = 7 in a width of 8, the next line puts the column back.
                    int32_t right = s[0] - (left % 2);
                    if (right <= left) right = s[0];
                    std::string strPath = m_dir.Path("out.bmp");
                    ASSERT_EQ(src.SaveBmp(strPath.c_str(), left, top, right, s[1]), kDibOk);
                    CDib out;
                    ASSERT_EQ(LoadBmpFile(out, strPath), kDibOk);
                    ASSERT_EQ(out.Width(), right - left);
                    ASSERT_EQ(out.Height(), s[1] - top);
                    ASSERT_EQ(out.BitCount(), static_cast<uint32_t>(nBits));
                    SCOPED_TRACE(::testing::Message()
                                 << nBits << " bits " << s[0] << "x" << s[1] << " from " << left << "," << top);
                    ExpectSameRect(src, out, left, top);
                    // Bits after the last pixel of a row, and the pad bytes, are 0.
                    int32_t nUsed = (out.Width() * nBits);
                    for (int32_t r = 0; r < out.Height(); ++r) {
                        const uint8_t* row = out.m_pBits + r * out.m_nStride;
                        // With 13 bits used, the second byte holds 5 of them and the mask 0xFF >>
                        // 5 picks out the low 3.
                        if (nUsed % 8) { EXPECT_EQ(row[nUsed / 8] & (0xFF >> (nUsed % 8)), 0); }
                        for (int32_t k = (nUsed + 7) / 8; k < out.m_nStride; ++k) EXPECT_EQ(row[k], 0);
                    }
                }
            }
        }
    }
}

TEST_F(BmpFileTest, OneBitRectangleStartingMidByte) {
    CDib src;
    MakeDib(src, 1, 16, 2);
    // Row y = 0 (stored second): 0b10110011 0b01011100; row y = 1: all ones.
    src.m_pBits[4] = 0xB3;
    src.m_pBits[5] = 0x5C;
    // The first stored row is the bottom one, y = 1.
    src.m_pBits[0] = 0xFF;
    src.m_pBits[1] = 0xFF;
    std::string strPath = m_dir.Path("cut.bmp");
    // The right and bottom edges are exclusive: columns 3 to 10, 8 pixels.
    ASSERT_EQ(src.SaveBmp(strPath.c_str(), 3, 0, 11, 2), kDibOk);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(strPath, bytes));
    // 54 header bytes and 2 table entries make 62; each of the two rows is one byte padded to 4.
    ASSERT_EQ(bytes.size(), 62u + 8u);
    // Bottom row first: columns 3..10 of y = 1, then of y = 0.
    const uint8_t expected[8] = {0xFF, 0, 0, 0, 0x9A, 0, 0, 0};
    // From 10110011 01011100, columns 3 to 10 are 10011 and 010, which join to 10011010 = 0x9A.
    // The writer has to shift bits across the byte border.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 62, expected, 8));
    DibInfoHeader ih;
    std::memcpy(&ih, bytes.data() + 14, 40);
    EXPECT_EQ(+ih.biWidth, 8);
    EXPECT_EQ(+ih.biHeight, 2);
}

TEST_F(BmpFileTest, SavedHeaderFields) {
    BmpBytes b = Plain(8, 40, 30);
    b.table.resize(16);
    b.nClrUsed = 16;
    CDib src;
    ASSERT_EQ(LoadBmpFile(src, Write(b)), kDibOk);
    std::string strPath = m_dir.Path("out.bmp");
    // 7 columns and 5 rows; at 8 bits a row of 7 is padded to 8.
    ASSERT_EQ(src.SaveBmp(strPath.c_str(), 2, 3, 9, 8), kDibOk);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(strPath, bytes));
    DibFileHeader fh;
    DibInfoHeader ih;
    std::memcpy(&fh, bytes.data(), 14);
    std::memcpy(&ih, bytes.data() + 14, 40);
    EXPECT_EQ(+fh.bfType, 0x4D42);
    EXPECT_EQ(+fh.bfOffBits, 1078u);
    EXPECT_EQ(+fh.bfSize, 1078u + 8u * 5u);
    EXPECT_EQ(+fh.bfSize, bytes.size());
    EXPECT_EQ(+fh.bfReserved1, 0);
    EXPECT_EQ(+fh.bfReserved2, 0);
    EXPECT_EQ(+ih.biSize, 40u);
    EXPECT_EQ(+ih.biWidth, 7);
    EXPECT_EQ(+ih.biHeight, 5);
    EXPECT_EQ(+ih.biPlanes, 1);
    EXPECT_EQ(+ih.biBitCount, 8);
    EXPECT_EQ(+ih.biCompression, 0u);
    EXPECT_EQ(+ih.biSizeImage, 0u);
    EXPECT_EQ(+ih.biXPelsPerMeter, 2835);
    EXPECT_EQ(+ih.biClrUsed, 16u);
    // All 256 entries are written although biClrUsed stays 16; this matches the offset of 1,078.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 54, src.ColorTable(), 1024));

    CDib rgb;
    MakeDib(rgb, 24, 5, 5);
    // Saves over the larger file from above (1,118 bytes). The size check at the end shows that
    // nothing of it remains behind the new 134 bytes.
    ASSERT_EQ(rgb.SaveBmp(strPath.c_str(), 0, 0, 5, 5), kDibOk);
    ASSERT_TRUE(ReadWholeFile(strPath, bytes));
    std::memcpy(&fh, bytes.data(), 14);
    EXPECT_EQ(+fh.bfOffBits, 54u);
    EXPECT_EQ(+fh.bfSize, 54u + 16u * 5u);
    EXPECT_EQ(bytes.size(), +fh.bfSize);
}

TEST_F(BmpFileTest, RectangleBeyondThePictureIsCut) {
    CDib src;
    MakeDib(src, 8, 6, 4);
    std::mt19937 rng(3);
    FillRandom(src, rng);
    std::string strPath = m_dir.Path("out.bmp");
    // Right and bottom are cut to 6 and 4, which leaves 4 columns and 3 rows.
    ASSERT_EQ(src.SaveBmp(strPath.c_str(), 2, 1, 100, 100), kDibOk);
    CDib out;
    ASSERT_EQ(LoadBmpFile(out, strPath), kDibOk);
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Height(), 3);
    ExpectSameRect(src, out, 2, 1);
}

TEST_F(BmpFileTest, LargeRectangleRoundTrip) {
    // Megabytes of rows: the writer flushes several times on the way.
    for (int32_t nBits : {1, 8, 24}) {
        CDib src;
        MakeDib(src, nBits, 1501, 1300);
        std::mt19937 rng(11);
        FillRandom(src, rng);
        std::string strPath = m_dir.Path("big.bmp");
        // Starting at column 1 makes each 1-bit row a shifted copy, here over 1,300 - 3 = 1,297
        // rows.
        ASSERT_EQ(src.SaveBmp(strPath.c_str(), 1, 3, 1501, 1300), kDibOk);
        CDib out;
        ASSERT_EQ(LoadBmpFile(out, strPath), kDibOk);
        ASSERT_EQ(out.Width(), 1500);
        ASSERT_EQ(out.Height(), 1297);
        SCOPED_TRACE(nBits);
        ExpectSameRect(src, out, 1, 3);
        int32_t nUsed = (out.Width() * nBits + 7) / 8;
        for (int32_t r = 0; r < out.Height(); ++r)
            for (int32_t k = nUsed; k < out.m_nStride; ++k) ASSERT_EQ(out.m_pBits[r * out.m_nStride + k], 0) << r;
    }
}

TEST_F(BmpFileTest, SaveRefusals) {
    std::string strPath = m_dir.Path("out.bmp");
    CDib empty;
    EXPECT_EQ(empty.SaveBmp(strPath.c_str(), 0, 0, 1, 1), kDibNotLoaded);
    CDib src;
    MakeDib(src, 4, 6, 4);
    // Left equals the width, so nothing remains after cutting; the next two have top equal to the
    // height, and right equal to left.
    EXPECT_EQ(src.SaveBmp(strPath.c_str(), 6, 0, 8, 4), kDibNoSelection);
    EXPECT_EQ(src.SaveBmp(strPath.c_str(), 0, 4, 6, 5), kDibNoSelection);
    EXPECT_EQ(src.SaveBmp(strPath.c_str(), 0, 0, 0, 4), kDibNoSelection);
    // The selection is judged before the target is created, so a refusal leaves no empty file.
    EXPECT_FALSE(FileExists(strPath));
    EXPECT_EQ(src.SaveBmp(m_dir.Path("no/such/folder/out.bmp").c_str(), 0, 0, 6, 4), kDibCannotOpen);
    EXPECT_TRUE(m_dir.List().empty());
}

TEST_F(BmpFileTest, FailedSaveLeavesTheOldFile) {
    const std::vector<uint8_t> old = {'k', 'e', 'e', 'p'};
    CDib src;
    MakeDib(src, 24, 4, 4);
    // The target is a folder: it cannot be written, as a file cannot be created
    // there, and nothing is left behind.
    std::string strFolder = m_dir.Path("taken");
    ASSERT_TRUE(skivtest::MakeFolder(strFolder));
    EXPECT_EQ(src.SaveBmp(strFolder.c_str(), 0, 0, 4, 4), kDibCannotOpen);
    // The folder is still there, and no temporary lies beside it.
    EXPECT_EQ(m_dir.List(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(skivtest::RemoveFolder(strFolder));
    // A save that succeeds replaces it.
    std::string strPath = Write(old, "old.bmp");
    ASSERT_EQ(src.SaveBmp(strPath.c_str(), 0, 0, 4, 4), kDibOk);
    CDib out;
    EXPECT_EQ(LoadBmpFile(out, strPath), kDibOk);
    // One name in the list means that the new file took the old one's place and no temporary
    // stayed.
    EXPECT_EQ(m_dir.List(), std::vector<std::string>{"old.bmp"});
}

}  // namespace
