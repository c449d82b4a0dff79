// Output names, the suffix's forbidden characters, the kind lookup in the Open
// filter and the checks before a run.
#include <gtest/gtest.h>

#include <functional>

#include "ShiftJisScope.h"
#include "batch/BatchOutputName.h"
#include "batch/BatchTargets.h"
#include "core/Platform.h"
#include "folder/OpenFilter.h"

namespace {

constexpr EBatchFormat kBmp = EBatchFormat::kBmp;
constexpr EBatchFormat kPng = EBatchFormat::kPng;

// Shift-JIS characters whose trail byte is an ASCII sign the rules search for.
#define HYO "\x95\x5C"  // 表, trail byte "\"
// The byte pair closes its own literal because a hex escape swallows every hex digit that follows
// it. Text is attached as a neighbouring literal, as in SO "_s.bmp", so the trail byte stays 0x5C
// whatever character comes next.
#define SO "\x83\x5C"   // ソ, trail byte "\"
#define PO "\x83\x7C"   // ポ, trail byte "|"

// The cases fit a two-step rule. The suffix goes in at the first ".", or, when it holds "*", each
// "*" is replaced by the part before that ".". The extension is then exchanged at the last "." of
// the result, or appended if there is none. So "a.b.png" with "_s" becomes "a_s.b.png" and then
// "a_s.b.bmp", while "readme" with "*.v2" becomes "readme.v2" and then "readme.png".
TEST(BatchOutputName, SuffixTemplateAndExtension) {
    skivtest::CShiftJisScope sjis;
    struct Case {
        const char* name;
        const char* suffix;
        EBatchFormat format;
        const char* out;
    } cases[] = {
        {"photo.jpg", "_s", kBmp, "photo_s.bmp"},
        {"a.b.png", "_s", kBmp, "a_s.b.bmp"},
        {"pic.png", "x_*_y", kBmp, "x_pic_y.bmp"},
        {"pic.png", "*_*", kPng, "pic_pic.png"},
        {"pic.png", "**", kPng, "picpic.png"},
        {"pic.png", "", kPng, "pic.png"},
        {"pic.bmp", "", kBmp, "pic.bmp"},
        {"readme", "_s", kPng, "readme_s.png"},
        {"readme", "*.v2", kPng, "readme.png"},  // the suffix's own "." is the last one
        {"pic.png", "_v1.0", kBmp, "pic_v1.0.bmp"},
        {".hidden", "_s", kPng, "_s.png"},  // an empty base
        {"a.", "_s", kBmp, "a_s.bmp"},
        {HYO ".bmp", "_s", kPng, HYO "_s.png"},
        {SO SO, "_*", kBmp, "_" SO SO ".bmp"},
        {PO ".PNG", "*" PO, kBmp, PO PO ".bmp"},
    };
    for (const auto& c : cases) {
        std::string strOut;
        // The call must succeed before its result means anything, so a refusal ends the test here
        // instead of comparing an unset string.
        ASSERT_TRUE(BuildOutputPath(c.name, "out", c.suffix, c.format, strOut)) << c.name;
        EXPECT_EQ(strOut, std::string("out") + PlatformPathSeparator() + c.out) << c.name << " + " << c.suffix;
    }
    // The name before the extension is replaced, as the run logs nothing of it.
    EXPECT_EQ(BuildOutputName("photo.jpg", "_s"), "photo_s.jpg");
    // BuildOutputName does the suffix step alone, so the source's own extension is still there.
    // BuildOutputPath adds the folder and the extension of the format.
    EXPECT_EQ(BuildOutputName("pic.png", "x_*_y"), "x_pic_y.png");
}

// A "." in a folder must never be taken for the start of an extension. "readme_s" has none of its
// own, so a search through the whole path would find the one in "out.d" and cut the path there,
// giving "out.png" instead of "readme_s.png" inside the folder.
TEST(BatchOutputName, ExtensionOfTheNameNotOfTheFolder) {
    skivtest::CShiftJisScope sjis;
    const char sep = PlatformPathSeparator();
    const std::string strSave = std::string("C:") + sep + "out.d";
    std::string strOut;
    ASSERT_TRUE(BuildOutputPath(std::string("in") + sep + "readme", strSave, "_s", kPng, strOut));
    EXPECT_EQ(strOut, strSave + sep + "readme_s.png");
    // The same trap on the source side: the folder "in.x" has a "." and the name has none. With an
    // empty suffix the name stays "readme" and only gets ".bmp" appended.
    ASSERT_TRUE(BuildOutputPath(std::string("in.x") + sep + "readme", strSave, "", kBmp, strOut));
    EXPECT_EQ(strOut, strSave + sep + "readme.bmp");
    // A folder ending in 表 still gets its separator; one ending in the separator
    // (a drive's root) gets no second one.
    ASSERT_TRUE(BuildOutputPath(std::string("in") + sep + SO ".bmp", "C:" HYO, "_s", kBmp, strOut));
    EXPECT_EQ(strOut, std::string("C:" HYO) + sep + SO "_s.bmp");
    ASSERT_TRUE(BuildOutputPath("a.bmp", std::string("C:") + sep, "_s", kBmp, strOut));
    EXPECT_EQ(strOut, std::string("C:") + sep + "a_s.bmp");
}

TEST(BatchOutputName, SourceNameIsTakenAfterTheLastRealSeparator) {
    skivtest::CShiftJisScope sjis;
    const char sep = PlatformPathSeparator();
    // Both the folder and the name hold the byte 0x5C as a trail byte. Where the separator is "\",
    // a search byte by byte would stop inside the last character and return ".bmp", so the search
    // has to step over whole characters.
    EXPECT_EQ(BatchFileNamePart(std::string("C:") + sep + HYO + sep + SO ".bmp"), SO ".bmp");
    EXPECT_EQ(BatchFileNamePart(std::string("C:") + sep + HYO), HYO);
    EXPECT_EQ(BatchFileNamePart("a.bmp"), "a.bmp");
    // With "\" as the separator, "/" and ":" end the folder part too, and whichever of them comes
    // last decides. "C:\x/y\a.bmp" is cut at its last "\", and "C:a.bmp", which has no slash at
    // all, is cut after the colon.
    if (sep == '\\') {
        EXPECT_EQ(BatchFileNamePart("C:/x/" SO ".bmp"), SO ".bmp");
        EXPECT_EQ(BatchFileNamePart("C:\\x/y\\a.bmp"), "a.bmp");
        EXPECT_EQ(BatchFileNamePart("C:a.bmp"), "a.bmp");
        EXPECT_EQ(BatchFileNamePart("C:\\" HYO), HYO);
    } else {
        // Natively "\\" and ":" are characters of a name.
        EXPECT_EQ(BatchFileNamePart("/x/a\\b:c.bmp"), "a\\b:c.bmp");
    }
    EXPECT_EQ(BatchJoinPath(std::string("x") + sep + HYO, "a.bmp"), std::string("x") + sep + HYO + sep + "a.bmp");
}

// A value that is neither format makes BuildOutputPath return false and leave the output string as
// it was. Values above and below the valid ones are tried, since the enum can be filled from any
// integer by a cast.
TEST(BatchOutputName, OnlyBmpAndPngAreFormats) {
    std::string strOut = "untouched";
    EXPECT_FALSE(BuildOutputPath("a.bmp", "out", "_s", static_cast<EBatchFormat>(2), strOut));
    EXPECT_FALSE(BuildOutputPath("a.bmp", "out", "_s", static_cast<EBatchFormat>(-1), strOut));
    EXPECT_EQ(strOut, "untouched");
}

// "*" is allowed although file systems such as Windows' refuse it in names, because it is the
// template sign and is replaced before a name is made. One forbidden character anywhere is enough:
// "*;*" fails through its ";" alone.
TEST(BatchOutputName, ForbiddenSuffixCharacters) {
    skivtest::CShiftJisScope sjis;
    for (const char* s : {"\\", "/", ":", ",", ";", "?", "<", ">", "|", "a;b", "_s|", "*;*"})
        EXPECT_TRUE(SuffixHasForbiddenCharacter(s)) << s;
    // Trail bytes equal to "\" and "|" belong to their characters.
    for (const char* s : {"", "_s", "*_*", "x_*_y", "v1.0", "*", HYO, SO "_" PO, "\xC0\xDF"})
        EXPECT_FALSE(SuffixHasForbiddenCharacter(s)) << s;
}

// The added JPEG kind shows up twice in the result: its patterns join those of the all-pictures
// kind, and it gets an entry of its own between PNG and all files. KindLookup relies on that
// order.
const std::string kFilter = BuildOpenFilter({{"JPEG", "*.jpg;*.jpeg"}});
// Its kinds, as the batch dialog lists them.
const char* const kKinds[] = {"すべての画像ファイル", "(*.bmp) BMP", "(*.png) PNG", "(*.jpg;*.jpeg) JPEG",
                              "(*.*) すべてのファイル"};

TEST(BatchTargets, KindLookup) {
    struct Case {
        const char* kind;
        // The number of pairs that may be looked at, counted from the first. The all-files kind is
        // the fifth, so it is found with 5 and missed with 4, and with 0 not even the first one is
        // found.
        size_t entries;
        bool found;
        const char* pattern;
    } cases[] = {
        {kKinds[0], 5, true, "*.bmp;*.png;*.jpg;*.jpeg;"},
        {kKinds[1], 5, true, "*.bmp;"},
        {kKinds[2], 5, true, "*.png;"},
        {kKinds[3], 5, true, "*.jpg;*.jpeg;"},
        {kKinds[4], 5, true, "*.*;"},
        // Only as many pairs as the box lists are looked at.
        {kKinds[4], 4, false, ""},
        {kKinds[0], 1, true, "*.bmp;*.png;*.jpg;*.jpeg;"},
        {kKinds[0], 0, false, ""},
        // More entries than pairs stop at the closing "|".
        {kKinds[4], 9, true, "*.*;"},
        {"", 9, false, ""},
        // Byte for byte, case-sensitive, whole description.
        {"(*.BMP) BMP", 5, false, ""},
        {"(*.bmp) BMP ", 5, false, ""},
        {"(*.bmp)", 5, false, ""},
        {"*.bmp", 5, false, ""},
    };
    for (const auto& c : cases) {
        const std::string strPattern = FindKindPatternText(kFilter, c.kind, c.entries);
        // An empty pattern text is the only sign of a kind that was not found.
        // ValidateBatchRequest reports just that as kBadKind, so a found kind must never give an
        // empty text.
        EXPECT_EQ(!strPattern.empty(), c.found) << c.kind;
        EXPECT_EQ(strPattern, c.pattern) << c.kind;
    }
}

TEST(BatchTargets, ChecksInTheirOrder) {
    // A request that passes each check, with the file list left empty because folder mode does not
    // need it. Every row changes only what it is about, so the problem reported comes from that
    // change.
    auto valid = [] {
        CBatchRequest r;
        r.bFolderMode = true;
        r.strTargetFolder = "in";
        r.strPatternText = "*.bmp;";
        r.options.strSaveFolder = "out";
        r.options.strSuffix = "_s";
        return r;
    };
    // Rows that break several things at once pin the order. In folder mode it is target folder,
    // kind, save folder, suffix; in files mode the file list takes the place of the first two.
    // Only the first problem is reported, so a new check has to be given its place among these.
    struct Case {
        const char* what;
        std::function<void(CBatchRequest&)> change;
        EBatchProblem problem;
    } cases[] = {
        {"valid folder run", [](CBatchRequest&) {}, EBatchProblem::kNone},
        {"no target folder", [](CBatchRequest& r) { r.strTargetFolder.clear(); }, EBatchProblem::kNoTargetFolder},
        {"no target folder comes first",
         [](CBatchRequest& r) {
             r.strTargetFolder.clear();
             r.strPatternText.clear();
             r.options.strSaveFolder.clear();
             r.options.strSuffix = ";";
         },
         EBatchProblem::kNoTargetFolder},
        {"no kind found", [](CBatchRequest& r) { r.strPatternText.clear(); }, EBatchProblem::kBadKind},
        {"kind before save folder",
         [](CBatchRequest& r) {
             r.strPatternText.clear();
             r.options.strSaveFolder.clear();
         },
         EBatchProblem::kBadKind},
        {"files mode without files", [](CBatchRequest& r) { r.bFolderMode = false; }, EBatchProblem::kNoTargetFiles},
        {"files mode ignores folder and kind",
         [](CBatchRequest& r) {
             r.bFolderMode = false;
             r.strTargetFolder.clear();
             r.strPatternText.clear();
             r.files = {"a.bmp"};
         },
         EBatchProblem::kNone},
        {"no files before no save folder",
         [](CBatchRequest& r) {
             r.bFolderMode = false;
             r.options.strSaveFolder.clear();
         },
         EBatchProblem::kNoTargetFiles},
        {"no save folder", [](CBatchRequest& r) { r.options.strSaveFolder.clear(); }, EBatchProblem::kNoSaveFolder},
        {"save folder before suffix",
         [](CBatchRequest& r) {
             r.options.strSaveFolder.clear();
             r.options.strSuffix = "a:b";
         },
         EBatchProblem::kNoSaveFolder},
        {"suffix with ;", [](CBatchRequest& r) { r.options.strSuffix = "_a;b"; }, EBatchProblem::kBadSuffix},
        {"suffix *_*", [](CBatchRequest& r) { r.options.strSuffix = "*_*"; }, EBatchProblem::kNone},
        // The format is the step's concern, not a check before the run.
        {"illegal format", [](CBatchRequest& r) { r.options.nFormat = static_cast<EBatchFormat>(5); },
         EBatchProblem::kNone},
    };
    for (const auto& c : cases) {
        // A fresh request for each row, so that one row's change cannot reach the next.
        CBatchRequest r = valid();
        c.change(r);
        EXPECT_EQ(ValidateBatchRequest(r), c.problem) << c.what;
    }
}

TEST(BatchTargets, MessageTexts) {
    const struct {
        EBatchProblem problem;
        const char* text;
    } cases[] = {
        {EBatchProblem::kNone, ""},
        {EBatchProblem::kBadSuffix,
         "「保存ファイル名に付加する文字列」に、\nファイル名として無効な文字が含まれています"},
        {EBatchProblem::kNoTargetFolder, "ターゲットディレクトリを指定してください"},
        {EBatchProblem::kBadKind, "種類の選択名が間違っています"},
        {EBatchProblem::kNoTargetFiles, "ターゲットファイルを指定してください"},
        {EBatchProblem::kNoSaveFolder, "保存先ディレクトリを指定してください"},
    };
    // EXPECT_STREQ tells a null pointer from an empty string, so kNone must give "" and not null.
    for (const auto& c : cases) EXPECT_STREQ(BatchProblemMessage(c.problem), c.text);
}

}  // namespace
