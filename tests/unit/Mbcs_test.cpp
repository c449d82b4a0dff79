#include "core/Mbcs.h"

#include <gtest/gtest.h>

#include "ShiftJisScope.h"

namespace {

// Shift-JIS characters whose trail byte is "\" (0x5C).
#define HYO "\x95\x5C"  // 表
#define SO "\x83\x5C"   // ソ
#define NO "\x94\x5C"   // 能

TEST(Mbcs, ReverseFindSkipsTrailBytes) {
    const skivtest::CShiftJisScope shiftJis;
    struct Case {
        const char* s;
        char ch;
        size_t pos;
    } cases[] = {
        {"C:\\a\\b.bmp", '\\', 4},
        {"C:\\" HYO, '\\', 2},
        {"C:\\" HYO "\\" SO ".bmp", '\\', 5},
        {HYO SO NO, '\\', std::string::npos},
        {"a.b.c", '.', 3},
        {"abc", '.', std::string::npos},
        {"", '\\', std::string::npos},
        {"x|y" NO "|z", '|', 5},
        {"*.bmp;*.png;", ';', 11},
        {"a*b", '*', 1},
        // A lead byte cut off at the end of the text stands for itself.
        {"a\\\x95", '\\', 1},
    };
    for (const auto& c : cases) EXPECT_EQ(MbcsReverseFind(c.s, c.ch), c.pos) << c.s;
}

TEST(Mbcs, FindSkipsTrailBytes) {
    const skivtest::CShiftJisScope shiftJis;
    EXPECT_EQ(MbcsFind(SO "|a|", '|'), 2u);
    EXPECT_EQ(MbcsFind(SO "|a|", '|', 3), 4u);
    EXPECT_EQ(MbcsFind(NO NO, '\\'), std::string::npos);
    EXPECT_EQ(MbcsFind("", '|'), std::string::npos);
}

TEST(Mbcs, MakeLowerFoldsOnlyAsciiLetters) {
    const skivtest::CShiftJisScope shiftJis;
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {".BMP", ".bmp"},
        {".Png;", ".png;"},
        // 0x82 0x60 is a full-width A: its trail byte 0x60 is not a letter, but
        // 0x83 0x41 (ア) has the trail byte "A", which must stay.
        {"\x83\x41.JPG", "\x83\x41.jpg"},
        {"\xC0\xDF", "\xC0\xDF"},  // single-byte kana untouched
        {"[@Z]", "[@z]"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        MbcsMakeLower(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(Mbcs, CompareNoCaseFoldsOnlyAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a.bmp", "A.BMP", 0},
        {"a.bmp", "B.bmp", -1},
        {"a10.bmp", "a2.bmp", -1},
        {"_x.bmp", "a.bmp", -1},    // '_' 0x5F is below 'a' 0x61 but above 'A'
        {"z.bmp", HYO ".bmp", -1},  // lead bytes are above every ASCII byte
        {"a", "ab", -1},
        {"\x83\x41", "\x83\x61", 0},  // byte folding ignores double-byte boundaries
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const int r = CompareNoCaseAscii(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        const int s = CompareNoCaseAscii(c.b, c.a);
        EXPECT_EQ((s > 0) - (s < 0), -c.sign) << c.b << " / " << c.a;
    }
    EXPECT_TRUE(EqualNoCaseAscii("C:\\Pics\\A.bmp", "c:\\pics\\a.BMP"));
    EXPECT_FALSE(EqualNoCaseAscii("a", "a "));
}

TEST(Mbcs, PathParts) {
    const skivtest::CShiftJisScope shiftJis;
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\pics\\a.bmp", "C:\\pics", "a.bmp"},
        {"C:\\" HYO "\\" SO ".bmp", "C:\\" HYO, SO ".bmp"},
        {"C:\\" NO, "C:", NO},
        {"pic.bmp", "", "pic.bmp"},
        {"C:\\", "C:", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MbcsFolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(MbcsFileNamePart(c.path), c.name) << c.path;
    }
    EXPECT_TRUE(MbcsEndsWithBackslash("C:\\"));
    EXPECT_FALSE(MbcsEndsWithBackslash("C:\\" HYO));
    EXPECT_FALSE(MbcsEndsWithBackslash(""));
}

#ifndef _WIN32
// Natively names are UTF-8: every byte of a multi-byte character is above 0x7F,
// so each ASCII sign is found where it is and each ASCII letter is folded.
#define ZO "\xE5\x83\x8F"  // 像, whose last byte reads as a Shift-JIS lead byte
#define KA "\xE3\x82\xAB"  // カ

TEST(Mbcs, NativeUtf8NamesHaveNoDoubleByteCharacters) {
    EXPECT_EQ(MbcsReverseFind("/x/" ZO "/a.bmp", '/'), 6u);
    EXPECT_EQ(MbcsFind(ZO "/a", '/'), 3u);
    EXPECT_EQ(MbcsFileNamePart("x\\" ZO "\\" KA ".bmp"), KA ".bmp");
    EXPECT_EQ(MbcsFolderPart("x\\" ZO "\\" KA ".bmp"), "x\\" ZO);
    EXPECT_TRUE(MbcsEndsWithBackslash(ZO "\\"));
    std::string s = ZO "A." KA "BMP";
    MbcsMakeLower(s);
    EXPECT_EQ(s, ZO "a." KA "bmp");
}
#endif

}  // namespace
