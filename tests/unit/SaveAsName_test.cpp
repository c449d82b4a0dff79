/*
 * Checks the rules behind Save and Save As, and the text of the window title, by calling free
 * functions with literal inputs and comparing what they return. Table rows put their input into
 * the failure message where the loop streams it, so a failing row can be told apart. Paths with
 * Shift JIS characters are written as raw bytes, and the two tests that cut a file name out of
 * such a path hold a CShiftJisScope until they end.
 */
#include "document/SaveAsName.h"

#include <gtest/gtest.h>

#include "core/Dib.h"
#include "document/DocumentTitle.h"
#include "ShiftJisScope.h"

namespace {

// Both characters end in 0x5C, the byte of the path separator, so a byte-wise search for the last
// "\" would cut inside the character. Each is a literal of its own, which also ends the hex escape
// before any following text.
#define HYO "\x95\x5C"  // 表, trail byte "\"
#define SO "\x83\x5C"   // ソ

// Only the BMP and PNG sources may be overwritten, and they share one question. The Mac Binary
// refusal alone points to Save As; 99, a value with no name here, must get the general refusal.
TEST(SaveRules, SaveBySourceFormat) {
    struct Case {
        int32_t format;
        CSaveDecision::Action action;
        const char* message;
    } cases[] = {
        {kSourceBmp, CSaveDecision::kSaveBmp, "ファイルを上書きします。よろしいですか?"},
        {kSourcePng, CSaveDecision::kSavePng, "ファイルを上書きします。よろしいですか?"},
        {kSourceMacBinary, CSaveDecision::kRefuse,
         "Mac Binary ヘッダの付いたファイルには上書きできません\n[名前を付けて保存] を使用してください"},
        {kSourcePlugin, CSaveDecision::kRefuse, "この形式のファイルには上書きできません"},
        {kSourcePngAt102, CSaveDecision::kRefuse, "この形式のファイルには上書きできません"},
        {99, CSaveDecision::kRefuse, "この形式のファイルには上書きできません"},
    };
    for (const auto& c : cases) {
        const CSaveDecision d = DecideSave(c.format);
        EXPECT_EQ(d.nAction, c.action) << c.format;
        EXPECT_STREQ(d.pszMessage, c.message) << c.format;
    }
}

TEST(SaveRules, SaveOfferedForBuiltInReadersWithSelection) {
    struct Case {
        bool sel;
        int32_t decoded;
        bool save;
    } cases[] = {
        {true, kDecodedBmp, true},   {true, kDecodedPng, true},   {true, kDecodedNone, false},
        {false, kDecodedBmp, false}, {false, kDecodedPng, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CanSave(c.sel, c.decoded), c.save);
    EXPECT_TRUE(CanSaveAs(true));
    EXPECT_FALSE(CanSaveAs(false));
}

// Only the last extension goes, so a.b.png gives a.b, and the dot in the folder my.pics does not
// count as one. An empty path gives an empty name.
TEST(SaveRules, InitialName) {
    const skivtest::CShiftJisScope shiftJis;
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\pics\\pic.bmp", "pic"},    {"C:\\pics\\a.b.png", "a.b"}, {"C:\\my.pics\\README", "README"},
        {"C:\\" HYO "\\" SO ".bmp", SO}, {"C:\\d\\" HYO, HYO},         {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveAsInitialName(c.path), c.name) << c.path;
}

// The index counts from 1 and alone picks the format: pic.bmp with index 2 stays pic.bmp but gets
// PNG data. An extension is added only if the file name has no dot, so "pic." is left alone.
TEST(SaveRules, SaveAsTargetPath) {
    struct Case {
        const char* path;
        int32_t index;
        bool png;
        const char* out;
        bool added;
    } cases[] = {
        {"C:\\d\\pic", 2, true, "C:\\d\\pic.png", true},
        {"C:\\d\\pic", 1, false, "C:\\d\\pic.bmp", true},
        {"C:\\d\\pic.png", 1, false, "C:\\d\\pic.png", false},  // BMP data into pic.png
        {"C:\\d\\pic.bmp", 2, true, "C:\\d\\pic.bmp", false},
        {"C:\\d\\pic.", 1, false, "C:\\d\\pic.", false},
        {"C:\\my.pics\\pic", 2, true, "C:\\my.pics\\pic.png", true},
        {"C:\\" HYO "\\" SO, 1, false, "C:\\" HYO "\\" SO ".bmp", true},
    };
    for (const auto& c : cases) {
        const CSaveAsTarget t = SaveAsTarget(c.path, c.index);
        EXPECT_EQ(t.bPng, c.png) << c.path;
        EXPECT_EQ(t.strPath, c.out) << c.path;
        EXPECT_EQ(t.bExtensionAdded, c.added) << c.path;
    }
    // The order of the pairs must match the index above: BMP is 1, PNG is 2.
    EXPECT_STREQ(kSaveAsFilter, "(*.bmp) BMP|*.bmp|(*.png) PNG|*.png||");
}

TEST(SaveRules, OpenFileComparedCaseBlind) {
    EXPECT_TRUE(IsOpenFile("C:\\PICS\\Pic.BMP", "c:\\pics\\pic.bmp"));
    EXPECT_FALSE(IsOpenFile("C:\\pics\\pic2.bmp", "C:\\pics\\pic.bmp"));
    // Only A-Z fold: the trail byte 0x41 of ア is not the letter of 0x61's case.
    EXPECT_TRUE(IsOpenFile("C:\\\x83\x41.bmp", "C:\\\x83\x41.bmp"));
    // These bytes differ by 0x20, as "A" and "a" do, so a fold that flips that bit without
    // checking for A-Z would wrongly match them.
    EXPECT_FALSE(IsOpenFile("C:\\\xC0.bmp", "C:\\\xE0.bmp"));
}

// The dialog opens where the previous Save As wrote; the working folder, which
// next and previous file step through, is put back afterwards.
TEST(SaveRules, SaveAsFolderThenBackToTheWorkingFolder) {
    EXPECT_EQ(SaveAsDialogFolder("C:\\work", "D:\\out"), "D:\\out");
    EXPECT_EQ(SaveAsDialogFolder("D:\\out", "D:\\out"), "");  // there already
    EXPECT_EQ(SaveAsDialogFolder("C:\\work", ""), "");        // no Save As yet
    EXPECT_EQ(SaveAsDialogFolder("", "D:\\out"), "D:\\out");

    EXPECT_TRUE(ReturnAfterSaveAs("C:\\work", "D:\\out"));
    EXPECT_FALSE(ReturnAfterSaveAs("D:\\out", "D:\\out"));  // the dialog stayed in the working folder
    EXPECT_FALSE(ReturnAfterSaveAs("", "D:\\out"));         // nothing to go back to
    EXPECT_TRUE(ReturnAfterSaveAs("C:\\work", ""));         // the dialog's folder did not fit the setting
}

// Up to 8 bits the text gives the number of colours, 2 to the power of the depth; 24 and 32 are
// named by their bits.
TEST(DocumentTitleTest, ColourParts) {
    struct Case {
        uint32_t bits;
        const char* text;
    } cases[] = {
        {1, "2色"}, {4, "16色"}, {8, "256色"}, {24, "24ビットカラー"}, {32, "32ビットカラー"},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorDepthText(c.bits), c.text) << c.bits;
}

TEST(DocumentTitleTest, Titles) {
    const skivtest::CShiftJisScope shiftJis;
    EXPECT_EQ(DocumentTitle("C:\\pics\\pic.bmp", false, 640, 480, 8), "pic.bmp (640 x 480, 256色)");
    EXPECT_EQ(DocumentTitle("pic.png", false, 1, 2, 24), "pic.png (1 x 2, 24ビットカラー)");
    EXPECT_EQ(DocumentTitle("C:\\" HYO "\\" SO ".bmp", false, 3, 4, 1), SO ".bmp (3 x 4, 2色)");
    // The name Untitled gets no size or colour part, even with real dimensions passed. In the next
    // check the flag overrides a real path.
    EXPECT_EQ(DocumentTitle("Untitled", false, 640, 480, 8), "Untitled");
    EXPECT_EQ(DocumentTitle("C:\\pics\\pic.bmp", true, 0, 0, 0), "Untitled");
}

}  // namespace
