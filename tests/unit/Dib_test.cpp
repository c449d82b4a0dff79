/*
 * Drives a CDib and its CDibText entries through small pictures made by the fixture and compares
 * the raw stored bytes, the colour keys and the file header with values worked out by hand. Pixels
 * go in by index or by colour and come out as keys, as quads or straight from m_pBits, so the
 * tests pin both the lookup and the memory layout. The later tests cover the error texts, whose
 * buffer for undefined codes is shared within a thread, and the copying rules of the text entries.
 */
#include "formats/Dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "BmpFixture.h"

using skivtest::MakeDib;
using skivtest::SetRgb;

namespace {

TEST(DibTest, NewPictureIsEmpty) {
    CDib dib;
    EXPECT_EQ(dib.IsEmpty(), 1);
    EXPECT_EQ(dib.DecodedFormat(), 0);
    EXPECT_EQ(dib.SourceFormat(), 0);
    EXPECT_EQ(dib.m_nTextCount, 0);
    EXPECT_EQ(dib.m_pTexts, nullptr);
    EXPECT_EQ(dib.m_nInterlace, 0);
}

// The picture is given an interlace code and two text entries first, so the checks after Free see
// real values being reset. The second Free runs on an already empty picture and must leave it
// empty.
TEST(DibTest, FreeTwiceAndResetsSourceCodes) {
    CDib dib;
    MakeDib(dib, 8, 3, 2);
    dib.m_nInterlace = 1;
    dib.m_nTextCount = 2;
    dib.m_pTexts.reset(new CDibText[2]);
    dib.m_pTexts[0].Assign(-1, "Title", "x", 1);
    EXPECT_EQ(dib.IsEmpty(), 0);
    dib.Free();
    EXPECT_EQ(dib.IsEmpty(), 1);
    EXPECT_EQ(dib.DecodedFormat(), 0);
    EXPECT_EQ(dib.SourceFormat(), 0);
    EXPECT_EQ(dib.m_nInterlace, 0);
    EXPECT_EQ(dib.m_nTextCount, 0);
    EXPECT_EQ(dib.m_pTexts, nullptr);
    dib.Free();
    EXPECT_EQ(dib.IsEmpty(), 1);
}

// At 1 bit the key is 0 for index 0 and 0x00FFFFFF for index 1, whatever the table says. Here
// index 1 is black in the table, so the key and the quad of pixel 8 disagree on purpose.
TEST(DibTest, OneBitKeysFollowTheIndexNotTheColour) {
    CDib dib;
    // Entry 0 white, entry 1 black.
    MakeDib(dib, 1, 9, 1, {{255, 255, 255, 0}, {0, 0, 0, 0}});
    ASSERT_EQ(dib.SetPixelIndex(8, 0, 1), 1);
    EXPECT_EQ(dib.GetPixel(8, 0), 0x00FFFFFFu);
    EXPECT_EQ(dib.GetPixel(7, 0), 0u);
    DibRgbQuad q = dib.GetPixelQuad(8, 0);
    EXPECT_EQ(q.rgbRed, 0);
    // Pixel 8 is the first of the second byte, and the leftmost pixel sits in the top bit, hence
    // 0x80.
    EXPECT_EQ(dib.m_pBits[1], 0x80);
}

TEST(DibTest, TwentyFourBitKeyAndQuad) {
    CDib dib;
    MakeDib(dib, 24, 2, 2);
    // Red 0x30, green 0x20 and blue 0x10 give the key 0x02102030: 0x02 on top, then blue, green
    // and red.
    SetRgb(dib, 1, 0, 0x30, 0x20, 0x10);
    EXPECT_EQ(dib.GetPixel(1, 0), 0x02102030u);
    // The first argument is the byte offset of a stored row, not y. With two rows, y = 0 is stored
    // row 1, so its offset is one stride.
    EXPECT_EQ(dib.GetPixelInRow(1 * dib.m_nStride, 1), 0x02102030u);
    DibRgbQuad q = dib.GetPixelQuad(1, 0);
    EXPECT_EQ(q.rgbBlue, 0x10);
    EXPECT_EQ(q.rgbGreen, 0x20);
    EXPECT_EQ(q.rgbRed, 0x30);
    EXPECT_EQ(q.rgbReserved, 0);
    // Rows are stored bottom-up: y = 0 is the last stored row.
    EXPECT_EQ(dib.m_pBits[dib.m_nStride + 3], 0x10);
}

TEST(DibTest, EqualTableColoursGiveEqualKeys) {
    std::vector<DibRgbQuad> table = skivtest::GreyTable(256);
    // The quad's fields run blue, green, red, reserved, so this is pure red and its key ends in
    // 0000FF.
    table[3] = {0, 0, 255, 0};
    table[7] = {0, 0, 255, 0};
    CDib dib;
    MakeDib(dib, 8, 4, 1, table);
    dib.SetPixelIndex(0, 0, 3);
    dib.SetPixelIndex(1, 0, 7);
    dib.SetPixelIndex(2, 0, 8);
    EXPECT_EQ(dib.GetPixel(0, 0), dib.GetPixel(1, 0));
    EXPECT_EQ(dib.GetPixel(0, 0), 0x020000FFu);
    EXPECT_NE(dib.GetPixel(0, 0), dib.GetPixel(2, 0));
}

// At 4 bits the even x takes the high nibble and the odd x the low one, and a value is cut to its
// low four bits: 0x1F stores F and 0x13 stores 3. Pixel 4 of the top row lies in byte 2 of the
// last stored row, and writing one nibble must keep its neighbour.
TEST(DibTest, SetPixelIndexNibblesAndBounds) {
    CDib dib;
    MakeDib(dib, 4, 7, 2);
    std::memset(dib.m_pBits, 0, static_cast<size_t>(dib.m_nStride) * 2);
    EXPECT_EQ(dib.SetPixelIndex(4, 0, 0x1F), 1);
    EXPECT_EQ(dib.m_pBits[dib.m_nStride + 2], 0xF0);
    EXPECT_EQ(dib.SetPixelIndex(5, 0, 0x1F), 1);
    EXPECT_EQ(dib.m_pBits[dib.m_nStride + 2], 0xFF);
    EXPECT_EQ(dib.SetPixelIndex(4, 0, 0x13), 1);
    EXPECT_EQ(dib.m_pBits[dib.m_nStride + 2], 0x3F);

    std::vector<uint8_t> before(dib.m_pBits, dib.m_pBits + dib.m_nStride * 2);
    // x = 7 is the telling case: a row of 7 nibbles is padded to 4 bytes, so the write would land
    // inside the buffer and still has to be refused.
    const int32_t outside[][2] = {{7, 0}, {-1, 0}, {0, 2}, {0, -1}};
    for (const auto& p : outside) EXPECT_EQ(dib.SetPixelIndex(p[0], p[1], 1), 0);
    EXPECT_EQ(std::vector<uint8_t>(dib.m_pBits, dib.m_pBits + dib.m_nStride * 2), before);

    CDib rgb;
    MakeDib(rgb, 24, 2, 1);
    // A 24-bit picture answers 1 for a pixel in range, yet the pixel reads black and not 0xFF. The
    // return value therefore tells about the position, not about a stored index.
    EXPECT_EQ(rgb.SetPixelIndex(0, 0, 0xFF), 1);
    EXPECT_EQ(rgb.GetPixel(0, 0), 0x02000000u);
    EXPECT_EQ(rgb.SetPixelIndex(2, 0, 0xFF), 0);

    CDib one;
    MakeDib(one, 1, 10, 1);
    // Pixel 9 is the second bit of byte 1, 0x40. The value 5 sets it and 0 clears it again.
    one.SetPixelIndex(9, 0, 5);
    EXPECT_EQ(one.m_pBits[1], 0x40);
    one.SetPixelIndex(9, 0, 0);
    EXPECT_EQ(one.m_pBits[1], 0x00);
}

TEST(DibTest, GetPixelInRowMatchesGetPixelAtEveryDepth) {
    for (int32_t nBits : {1, 4, 8, 24}) {
        CDib dib;
        MakeDib(dib, nBits, 13, 5);
        // Since 37 is odd, the bytes run through all 256 values before repeating, so neighbouring
        // pixels differ and a wrong offset shows up.
        for (size_t i = 0; i < static_cast<size_t>(dib.m_nStride) * 5; ++i)
            dib.m_pBits[i] = static_cast<uint8_t>(i * 37 + 11);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 13; ++x)
                ASSERT_EQ(dib.GetPixelInRow((4 - y) * dib.m_nStride, x), dib.GetPixel(x, y))
                    << nBits << " " << x << "," << y;
    }
}

// The pixel offset is 14 bytes of file header, 40 of info header and 4 per colour: 54 + 4 * 16 =
// 118 at 4 bits, and plain 54 at 24 bits, which has no table.
TEST(DibTest, FinishLoadBuildsFileHeaderAndKeys) {
    const struct {
        int32_t nBits;
        uint32_t nOffBits;
    } cases[] = {{1, 62}, {4, 118}, {8, 1078}, {24, 54}};
    for (const auto& c : cases) {
        CDib dib;
        MakeDib(dib, c.nBits, 5, 3);
        // The unary plus hands the macro a promoted copy of the field instead of a reference to
        // it. 0x4D42 is "BM" in little-endian order.
        EXPECT_EQ(+dib.m_fileHeader.bfType, 0x4D42);
        EXPECT_EQ(+dib.m_fileHeader.bfOffBits, c.nOffBits) << c.nBits;
        EXPECT_EQ(+dib.m_fileHeader.bfSize, c.nOffBits + 3u * static_cast<uint32_t>(dib.m_nStride));
        EXPECT_EQ(+dib.m_fileHeader.bfReserved1, 0);
    }
    CDib dib;
    std::vector<DibRgbQuad> table(16, DibRgbQuad{0, 0, 0, 0});
    // The reserved byte 0x99 must not reach the key, whose top byte is 0x02 regardless.
    table[5] = {0x11, 0x22, 0x33, 0x99};
    MakeDib(dib, 4, 2, 2, table);
    EXPECT_EQ(dib.m_aColorKeys[5], 0x02112233u);
    EXPECT_EQ(dib.m_aColorKeys[0], 0x02000000u);
}

// Codes 12 to 18 and 31 upwards are probed at their edges, as are negative ones. The smallest int
// is written as a subtraction because 2147483648 does not fit an int literal.
TEST(DibTest, ErrorMessages) {
    const struct {
        int32_t nCode;
        const char* pszText;
    } cases[] = {
        {0, "異常なし"},
        {1, "ファイルを開く事ができません"},
        {2, "ファイルの読み込みに失敗しました"},
        {3, "BMPファイルではありません"},
        {4, "未対応のフォーマットです"},
        {5, "ファイルアクセス・エラー"},
        {6, "必要な量のメモリを確保できません"},
        {7, "画像をロードする前にセーブしようとしました"},
        {8, "色数が違います"},
        {9, "画像のサイズが違います"},
        {10, "選択範囲に含まれる画像がありません"},
        {11, "データが壊れています"},
        {19, "インプリメントされていない機能を呼び出しました"},
        {20, "正常終了"},
        {21, "コールバック関数が非0を返したので展開を中止した"},
        {22, "未知のファイルフォーマットです"},
        {23, "データが壊れています"},
        {24, "メモリーが確保出来ません"},
        {25, "メモリーエラー"},
        {26, "ファイルリードエラー"},
        {27, "（予約）"},
        {28, "プラグイン内部エラー #8"},
        {29, "プラグイン内部エラー #9"},
        {30, "ファイル終端エラー"},
        {12, "未定義エラー #12"},
        {18, "未定義エラー #18"},
        {31, "未定義エラー #31"},
        {-1, "未定義エラー #-1"},
        {-2147483647 - 1, "未定義エラー #-2147483648"},
    };
    for (const auto& c : cases) EXPECT_STREQ(CDib::ErrorMessage(c.nCode), c.pszText) << c.nCode;
    // Undefined codes share one buffer per thread, kept until the thread's next
    // undefined code.
    const char* p = CDib::ErrorMessage(12);
    CDib::ErrorMessage(4);
    EXPECT_STREQ(p, "未定義エラー #12");
    EXPECT_EQ(CDib::ErrorMessage(99), p);
    EXPECT_STREQ(p, "未定義エラー #99");
    // Another thread's message leaves this one's alone.
    std::string strOther;
    // The text is copied into a string inside the thread, as the buffer belongs to that thread and
    // is gone after the join.
    std::thread([&strOther] { strOther = CDib::ErrorMessage(77); }).join();
    EXPECT_EQ(strOther, "未定義エラー #77");
    EXPECT_STREQ(p, "未定義エラー #99");
}

TEST(DibTest, PowerOfTwo) {
    EXPECT_EQ(PowerOfTwo(1), 2);
    EXPECT_EQ(PowerOfTwo(4), 16);
    EXPECT_EQ(PowerOfTwo(8), 256);
    EXPECT_EQ(PowerOfTwo(23), 8388608);
}

TEST(DibTextTest, ConstructedAndAssigned) {
    CDibText t;
    EXPECT_EQ(t.m_nCompression, -1);
    EXPECT_EQ(t.m_pszKey, nullptr);
    EXPECT_EQ(t.m_pszText, nullptr);
    EXPECT_EQ(t.m_nTextLength, 0u);

    // Four of the six characters are taken and a zero is added, so five bytes are compared.
    t.Assign(0, "Comment", "abcdef", 4);
    EXPECT_EQ(t.m_nCompression, 0);
    EXPECT_STREQ(t.m_pszKey.get(), "Comment");
    EXPECT_EQ(t.m_nTextLength, 4u);
    EXPECT_EQ(std::string(t.m_pszText.get(), 5), std::string("abcd\0", 5));

    // A zero byte inside the length ends the copy; the rest is zeros.
    const char text[] = {'x', 'y', 0, 'z', 'w'};
    // A null key drops the key of the previous Assign, and the stored length stays 5 although the
    // copy stopped after two characters.
    t.Assign(-1, nullptr, text, 5);
    EXPECT_EQ(t.m_pszKey, nullptr);
    EXPECT_EQ(t.m_nTextLength, 5u);
    EXPECT_EQ(std::string(t.m_pszText.get(), 6), std::string("xy\0\0\0\0", 6));

    // With length 0 no text is kept, even though a pointer was passed, while the key is still
    // stored.
    t.Assign(-1, "Key", "ignored", 0);
    EXPECT_EQ(t.m_pszText, nullptr);
    EXPECT_EQ(t.m_nTextLength, 0u);
    EXPECT_STREQ(t.m_pszKey.get(), "Key");

    t.Clear();
    EXPECT_EQ(t.m_pszKey, nullptr);
    EXPECT_EQ(t.m_pszText, nullptr);
    EXPECT_EQ(t.m_nTextLength, 0u);
}

}  // namespace
