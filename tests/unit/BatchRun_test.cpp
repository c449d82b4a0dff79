// Whole batch runs over real files, with a recording log and a scripted host: the
// exact log texts and their order, the outputs pixel for pixel, and what an
// existing output, a stop, a cancel or a quit does to a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "BatchFixture.h"
#include "ScanFixture.h"
#include "ShiftJisScope.h"
#include "TestWatchdog.h"
#include "batch/BatchOutputName.h"
#include "batch/BatchRun.h"
#include "batch/BatchStep.h"
#include "batch/BatchTargets.h"
#include "folder/FolderNavigation.h"
#include "folder/OpenFilter.h"

namespace {

using skivtest::CTestHost;
using skivtest::CTestLog;
using skivtest::FileBytes;
using skivtest::Join;

// Macros rather than constants, so that the compiler joins them with neighbouring literals: SO HYO
// ".png" becomes one string. Each literal closes right after its hex escape, which keeps a
// following character from being read as one more hex digit.
#define HYO "\x95\x5C"  // 表, trail byte "\"
#define SO "\x83\x5C"   // ソ, trail byte "\"

// Folder() and TargetListByKind look the kind texts below up in this filter to get the patterns,
// so a kind text has to name an entry the filter really holds.
const std::string kFilter = BuildOpenFilter({});
const char kKindBmp[] = "(*.bmp) BMP";
const char kKindPng[] = "(*.png) PNG";
const char kKindAll[] = "(*.*) すべてのファイル";
// How a run's log ends: this text after the last file, kStopped in its place after a stop or a
// cancel, and neither of them after an illegal format or a quit in mid-run. The line from Saved()
// follows in all these cases. A quit at the very first pump logs nothing at all.
const char kDone[] = "...完了\r\n";
const char kStopped[] = "中断しました\r\n";

// Returns a std::string, so a plain array such as kDone or kStopped can stand to its left in a
// sum. Two arrays side by side cannot be added, which is why some expectations wrap their first
// text in std::string.
std::string Saved(int n) { return " " + std::to_string(n) + "個のファイルをセーブしました\r\n"; }

// The usual course of a test: write sources into "in", adjust m_options, build a request with
// Files() or Folder(), pass it to Run(), then compare m_log, m_host and the files in "out". The
// request takes a copy of m_options when it is built, so a later change to m_options does not
// reach it.
class BatchRunTest : public ::testing::Test {
public:
    // Also called by hand for the rows of EveryShapeOfAFileLog, so whatever a run needs by default
    // has to be set here and not in a constructor or in a test. A failed assertion leaves this
    // function early, with the options not yet filled in.
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        m_strIn = m_dir.Folder("in");
        m_strOut = m_dir.Folder("out");
        skivtest::MakeGradient(m_picture, 40, 30);
        m_options.strSaveFolder = m_strOut;
        m_options.strSuffix = "_s";
        m_options.nFormat = EBatchFormat::kBmp;
        // The options hold the address of the member, and so does each request copied from them.
        // The picture must therefore outlive the runs and stay unchanged while one is going on.
        m_options.pPicture = &m_picture;
        // Right and bottom are exclusive: the crop is 20 x 15, from pixel (5, 5) to pixel (24,
        // 19). The surrounding ring of one pixel is columns 4 and 25 and rows 4 and 20, which the
        // comparison tests below rely on.
        m_options.rcSelection = CRect(5, 5, 25, 20);
    }

    std::string In(const std::string& strName) const { return Join(m_strIn, strName); }
    std::string Out(const std::string& strName) const { return Join(m_strOut, strName); }

    // Takes the list by value and moves it on, so a braced list at the call costs no further copy.
    // The paths are used in the order given, and none is checked for existence here.
    CBatchRequest Files(std::vector<std::string> files) const {
        CBatchRequest r;
        r.bFolderMode = false;
        r.files = std::move(files);
        r.options = m_options;
        return r;
    }
    // The request carries the pattern found for the kind, not the kind text itself. The folder
    // need not exist: a test passes a missing one on purpose.
    CBatchRequest Folder(const std::string& strFolder, const char* pszKind) const {
        CBatchRequest r;
        r.bFolderMode = true;
        r.strTargetFolder = strFolder;
        r.strPatternText = FindKindPatternText(kFilter, pszKind, SplitFilter(kFilter).size());
        r.options = m_options;
        return r;
    }

    // Validates as the dialog does, then runs; each run has a log window of its
    // own, only the texts are kept from one run to the next.
    CBatchRunResult Run(const CBatchRequest& r) {
        // A finished run leaves the flag set, so without this a second Run() in the same test
        // would begin already stopped. Captions, texts and the host's counters are not reset and
        // add up over the runs of one test.
        m_log.m_bStop = false;
        // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal
        // form. The request with an illegal format passes through here as well: validation is
        // expected to accept it, and the run itself to turn it down.
        EXPECT_EQ(ValidateBatchRequest(r), EBatchProblem::kNone);
        return RunBatch(r, m_log, m_host);
    }

    // The output holds exactly rc of the source picture.
    static void ExpectCrop(const std::string& strOutput, const CDib& source, const CRect& rc) {
        // The assertions are fatal for this function but not for its caller, so a test goes on to
        // its other outputs after a bad one. rc must lie inside the source picture.
        CDib out;
        ASSERT_EQ(out.Load(strOutput.c_str()), kDibOk) << strOutput;
        // Both sizes are checked before the pixels, so the loop below reads no pixel beyond the
        // output.
        ASSERT_EQ(out.Width(), rc.Width()) << strOutput;
        ASSERT_EQ(out.Height(), rc.Height()) << strOutput;
        // Output pixel (x, y) has to equal source pixel (rc.left + x, rc.top + y): with the
        // default selection, (0, 0) is compared with (5, 5) and (19, 14) with (24, 19). The first
        // difference ends the check, so a wrong crop gives one message and not hundreds.
        for (int32_t y = 0; y < rc.Height(); ++y)
            for (int32_t x = 0; x < rc.Width(); ++x)
                ASSERT_EQ(out.GetPixel(x, y), source.GetPixel(rc.left + x, rc.top + y))
                    << strOutput << " " << x << "," << y;
    }
    // Reads the source back from disk, so it suits only runs that left the source alone. Where the
    // output replaces its source, the test keeps the picture in memory and calls ExpectCrop
    // directly.
    static void ExpectCropOfFile(const std::string& strOutput, const std::string& strSource, const CRect& rc) {
        CDib src;
        ASSERT_EQ(src.Load(strSource.c_str()), kDibOk) << strSource;
        ExpectCrop(strOutput, src, rc);
    }

    // The captions of the first nBegun of n files (all of them by default).
    std::vector<std::string> Captions(size_t n, size_t nBegun = SIZE_MAX) const {
        // Counts from 1, as the captions do. Captions(4, 3) gives the texts for 1, 2 and 3 of 4,
        // and the default limit of SIZE_MAX lets n alone end the loop.
        std::vector<std::string> c;
        for (size_t i = 1; i <= n && i <= nBegun; ++i) c.push_back(BatchProgressCaption(i, n));
        return c;
    }

    skivtest::CTestWatchdog m_watchdog;  // a worker left waiting fails the test by name
    skivtest::CBatchDir m_dir;
    std::string m_strIn, m_strOut;
    CDib m_picture;
    CBatchOptions m_options;
    CTestLog m_log;
    // Declared after m_log because it keeps a reference to it: members are built in this order and
    // destroyed in reverse, so the log exists for the host's whole life.
    CTestHost m_host{m_log};
};

// Four files, the size condition on, the second of another size, stop pressed
// while the third is processed.
TEST_F(BatchRunTest, SampleLog) {
    // The seeds differ from file to file, so an output cropped from the wrong source would show in
    // the pixel comparison. b.bmp is 30 wide against the 40 of the reference picture, which is
    // what the size condition refuses.
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 30, 30, 2));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("c.bmp"), 40, 30, 3));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("d.bmp"), 40, 30, 4));
    // bConditions is the master switch. With it off, bSizeEqual has no effect, as
    // EachConditionNeedsItsChain shows.
    m_options.conditions.bConditions = true;
    m_options.conditions.bSizeEqual = true;
    m_host.StopDuringFile(3);
    const CBatchRunResult r = Run(Files({In("a.bmp"), In("b.bmp"), In("c.bmp"), In("d.bmp")}));

    // A file refused by a condition has no "-->" part: its path is followed at once by a line end
    // and the reason. That tells it from a skipped or failed save, where the output path has
    // already been logged.
    const std::string expected = In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n...OK\r\n" + In("b.bmp") +
                                 "\r\n...画像のサイズが違います\r\n" + In("c.bmp") + "-->" + Out("c_s.bmp") +
                                 "\r\n...OK\r\n" + "中断しました\r\n" + " 2個のファイルをセーブしました\r\n";
    EXPECT_EQ(m_log.m_strText, expected);
    // Two and not three: b.bmp was refused, and d.bmp was not begun.
    EXPECT_EQ(r.nSaved, 2);
    EXPECT_FALSE(r.bLastResult);
    // The fourth file never began: the caption counts the three that did.
    EXPECT_EQ(m_log.m_captions, Captions(4, 3));
    EXPECT_EQ(m_log.m_captions.back(), "バッチ処理 - 実行(3/4)");
    EXPECT_TRUE(m_log.m_bStop);
    EXPECT_EQ(m_log.m_nRunOver, 1);
    EXPECT_EQ(m_host.m_nHidden, 1);
    // Two pumps per file that gets to its save, one at the start of the run and one
    // at the start of each other file.
    EXPECT_EQ(m_host.m_nPumps, 1 + 2 + 1 + 2 + 1);
    ExpectCropOfFile(Out("a_s.bmp"), In("a.bmp"), m_options.rcSelection);
    ExpectCropOfFile(Out("c_s.bmp"), In("c.bmp"), m_options.rcSelection);
    EXPECT_FALSE(skivtest::FileExists(Out("b_s.bmp")));
    EXPECT_FALSE(skivtest::FileExists(Out("d_s.bmp")));
    // The source path and the "-->" line come as separate texts.
    ASSERT_GE(m_log.m_texts.size(), 3u);
    // m_strText joins all the pieces and could not show this split, so the list of single texts is
    // checked as well.
    EXPECT_EQ(m_log.m_texts[0], In("a.bmp"));
    EXPECT_EQ(m_log.m_texts[1], "-->" + Out("a_s.bmp") + "\r\n");
    EXPECT_EQ(m_log.m_texts[2], "...OK\r\n");
}

// The same run in folder mode: the files in listing order, the stop seen at the
// start of the fourth.
TEST_F(BatchRunTest, SampleLogInFolderMode) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 30, 30, 2));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("c.bmp"), 40, 30, 3));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("d.bmp"), 40, 30, 4));
    m_options.conditions.bConditions = true;
    m_options.conditions.bSizeEqual = true;
    // Counts captions and not names, so it is the third file in listing order that gets the stop,
    // whichever that is.
    m_host.StopDuringFile(3);
    // The order of a folder listing depends on the file system, so the expected log is built from
    // the order ListFolder gives and not from the alphabet.
    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(ListFolder(m_strIn, entries));
    std::vector<std::string> order;
    for (const CFolderEntry& e : entries)
        if (!e.bFolder) order.push_back(e.strName);
    // Fatal, because the loop below indexes the first three entries.
    ASSERT_EQ(order.size(), 4u);

    const CBatchRunResult r = Run(Folder(m_strIn, kKindBmp));

    // The expectation follows whichever three files come first. If b.bmp is among them, two are
    // saved and one is refused; if it is listed fourth, all three are saved.
    std::string expected;
    int nSaved = 0;
    for (size_t i = 0; i < 3; ++i) {
        const std::string& name = order[i];
        if (name == "b.bmp") {
            expected += In(name) + "\r\n...画像のサイズが違います\r\n";
        } else {
            expected += In(name) + "-->" + Out(BuildOutputName(name, "_s")) + "\r\n...OK\r\n";
            ++nSaved;
        }
    }
    expected += kStopped + Saved(nSaved);
    EXPECT_EQ(m_log.m_strText, expected);
    EXPECT_EQ(r.nSaved, nSaved);
    EXPECT_EQ(m_log.m_captions, Captions(4, 3));
}

// Every shape the log of one file takes. SRC and OUT stand for the two paths.
struct ShapeCase {
    const char* pszWhat;
    // May leave the picture empty, which tells the loop that the row wrote its own source file or
    // needs none saved. The fixture is passed in for the rows that need its paths.
    std::function<void(BatchRunTest&, CDib& source)> setUp;  // fills the source picture
    std::function<void(CBatchOptions&)> options;
    // Puts a small old file at the output path before the run. The run is then expected to ask
    // about it exactly once, and with false not to ask at all.
    bool bOutputExists;
    // Handed to the host's queue. The loop also looks at the first one, since a cancel changes how
    // the log ends.
    std::vector<EOverwriteAnswer> answers;
    // Begins with "-->OUT" when the file got as far as having its output named, and with a line
    // end when it was refused before that.
    const char* pszLog;  // after SRC
    bool bSaved;
    // In coordinates of the source picture. With margin removal it is smaller than the selection,
    // so it is given by each row and not taken from the options.
    CRect rcSaved;  // when saved
};

// Each round searches from the start again, so the loop ends only if strOutput does not itself
// contain OUT. The source path is put in front after the replacing and is therefore left as it is.
std::string Expand(std::string s, const std::string& strSource, const std::string& strOutput) {
    for (size_t at; (at = s.find("OUT")) != std::string::npos;) s.replace(at, 3, strOutput);
    return strSource + s;
}

// A fresh fixture (folders, log, host) for each row.
class BatchLogShape : public BatchRunTest {
public:
    // The base class of googletest declares TestBody pure virtual. An empty override makes the
    // fixture a class that can be created as a plain local variable, outside the test runner.
    void TestBody() override {}
};

// The remainder keeps the values inside rcInner below 100, so a border of 200 differs from all of
// them and margin removal has to stop exactly at rcInner. For example, the corner (10, 8) gets 10
// + 24 = 34.
void SetBorder(CDib& dib, uint32_t nBorder, const CRect& rcInner) {
    for (int32_t y = 0; y < dib.Height(); ++y)
        for (int32_t x = 0; x < dib.Width(); ++x)
            skivtest::SetValue(dib, x, y,
                               rcInner.PtInRect(CPoint(x, y)) ? static_cast<uint32_t>(x + 3 * y) % 100 : nBorder);
}

// One row for each way a single file can end, run through the same loop below. A row states its
// source, options, existing output and answers, and what log and output must come of them.
TEST_F(BatchRunTest, EveryShapeOfAFileLog) {
    const ShapeCase cases[] = {
        {"saved",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 40, 30, 7); },
         [](CBatchOptions&) {},
         false,
         {},
         "-->OUT\r\n...OK\r\n",
         true,
         CRect(5, 5, 25, 20)},
        {"saved after margin removal",
         [](BatchRunTest&, CDib& s) {
             skivtest::MakeDib(s, 24, 40, 30);
             // The plain border is 10 wide left and right and 8 high above and below, so the 40 x
             // 30 selection shrinks to 20 x 14, the numbers in the expected margin line.
             SetBorder(s, 200, CRect(10, 8, 30, 22));
         },
         [](CBatchOptions& o) {
             o.bExcludeMargins = true;
             // The whole picture is selected, so the border lies inside the selection and there is
             // something to remove.
             o.rcSelection = CRect(0, 0, 40, 30);
         },
         false,
         {},
         "-->OUT\r\n...余白を除外します(40 x 30 -> 20 x 14)\r\n...OK\r\n",
         true,
         CRect(10, 8, 30, 22)},
        {"margins of a selection reaching past the picture: its part inside is reported",
         [](BatchRunTest&, CDib& s) {
             skivtest::MakeDib(s, 24, 30, 20);
             // The inner part touches the right and bottom edges, so there is a margin to remove
             // on the left and at the top alone.
             SetBorder(s, 200, CRect(10, 8, 30, 20));
         },
         [](CBatchOptions& o) {
             o.bExcludeMargins = true;
             // Reaches past the 30 x 20 picture on the right and below. The part inside runs from
             // 2 to 30 and from 0 to 20, which gives the 28 x 20 in the log, not the 38 x 30 of
             // the rectangle itself.
             o.rcSelection = CRect(2, 0, 40, 30);
         },
         false,
         {},
         "-->OUT\r\n...余白を除外します(28 x 20 -> 20 x 12)\r\n...OK\r\n",
         true,
         CRect(10, 8, 30, 20)},
        {"margin removal that changes nothing logs no margin line",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 40, 30, 7); },
         [](CBatchOptions& o) { o.bExcludeMargins = true; },
         false,
         {},
         "-->OUT\r\n...OK\r\n",
         true,
         CRect(5, 5, 25, 20)},
        {"colour count differs",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 40, 30, 7, 8); },
         [](CBatchOptions& o) {
             // The source of this row has 8 bits per pixel and the reference picture 24. The sizes
             // agree, so the colour count is the one thing left to refuse.
             o.conditions.bConditions = true;
             o.conditions.bColorEqual = true;
         },
         false,
         {},
         "\r\n...色数が違います\r\n",
         false,
         {}},
        {"size differs",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 40, 31, 0); },
         [](CBatchOptions& o) {
             // 31 rows against the 30 of the reference: a difference of one is enough to refuse
             // the file.
             o.conditions.bConditions = true;
             o.conditions.bSizeEqual = true;
         },
         false,
         {},
         "\r\n...画像のサイズが違います\r\n",
         false,
         {}},
        {"not a picture",
         [](BatchRunTest& t, CDib&) {
             // The picture s stays empty, so the loop does not save a real one over these bytes.
             // The assertion leaves the lambda and not the test.
             ASSERT_TRUE(skivtest::WriteWholeFile(t.In("p.bmp"), std::vector<uint8_t>(300, 'x')));
         },
         [](CBatchOptions&) {},
         false,
         {},
         "\r\n...未対応のフォーマットです\r\n",
         false,
         {}},
        {"ring differs",
         [](BatchRunTest&, CDib& s) {
             skivtest::MakeGradient(s, 40, 30, 0);
             // Column 4 is just left of the selection, on the ring. Seed 0 makes the rest equal to
             // the reference picture, so this one pixel, 4 + 30 = 34 before and 255 now, is the
             // whole difference.
             skivtest::SetValue(s, 4, 10, 255);
         },
         [](CBatchOptions& o) {
             // All four flags are needed before pixels are compared;
             // ImageEqualWithoutSizeEqualComparesNothing shows what happens with one missing.
             o.conditions.bConditions = o.conditions.bColorEqual = o.conditions.bSizeEqual = o.conditions.bImageEqual =
                 true;
             o.conditions.nImageRegion = 0;
         },
         false,
         {},
         "\r\n...選択範囲の周囲1ドット分のイメージに違いがありました\r\n",
         false,
         {}},
        {"outside differs",
         [](BatchRunTest&, CDib& s) {
             skivtest::MakeGradient(s, 40, 30, 0);
             // The top right corner is outside the selection but also off the ring, whose top row
             // is 4. Only the comparison of the whole outside can find it.
             skivtest::SetValue(s, 39, 0, 255);
         },
         [](CBatchOptions& o) {
             o.conditions.bConditions = o.conditions.bColorEqual = o.conditions.bSizeEqual = o.conditions.bImageEqual =
                 true;
             // Region 1 compares everything outside the selection, region 0 just the ring around
             // it.
             o.conditions.nImageRegion = 1;
         },
         false,
         {},
         "\r\n...選択範囲外のイメージに違いがありました\r\n",
         false,
         {}},
        {"nothing left after margin removal",
         [](BatchRunTest&, CDib& s) { skivtest::MakeDib(s, 24, 40, 30); },
         [](CBatchOptions& o) { o.bExcludeMargins = true; },
         false,
         {},
         "\r\n...選択できる部分がありません\r\n",
         false,
         {}},
        {"output exists, answer no",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 40, 30, 7); },
         [](CBatchOptions&) {},
         true,
         {EOverwriteAnswer::kNo},
         "-->OUT\r\n...Skip\r\n",
         false,
         {}},
        {"output exists, answer yes",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 40, 30, 7); },
         [](CBatchOptions&) {},
         true,
         {EOverwriteAnswer::kYes},
         "-->OUT\r\n...OK\r\n",
         true,
         CRect(5, 5, 25, 20)},
        {"output exists, answer cancel",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 40, 30, 7); },
         [](CBatchOptions&) {},
         true,
         {EOverwriteAnswer::kCancel},
         "-->OUT\r\n中断しました\r\n",
         false,
         {}},
        {"save failed: the selection misses the picture",
         [](BatchRunTest&, CDib& s) { skivtest::MakeGradient(s, 4, 4, 7); },
         [](CBatchOptions&) {},
         true,
         {EOverwriteAnswer::kYes},
         "-->OUT\r\n...選択範囲に含まれる画像がありません\r\n",
         false,
         {}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // A new object in each round gives the row its own temporary folders, so no output of an
        // earlier row can raise an overwrite question in this one.
        BatchLogShape t;
        // Called by hand, since googletest runs SetUp only for the tests it creates itself.
        t.SetUp();
        CDib source;
        // The order matters from here on: the source is made first, then the options are changed
        // on top of the defaults from SetUp, and Files() copies them when the run is started.
        c.setUp(t, source);
        const std::string strSource = t.In("p.bmp");
        if (!source.IsEmpty())
            ASSERT_EQ(source.SaveBmp(strSource.c_str(), 0, 0, source.Width(), source.Height()), kDibOk);
        c.options(t.m_options);
        const std::string strOutput = t.Out("p_s.bmp");
        // Three bytes that are no picture, so an output that was written over can be told from one
        // left alone by comparing the bytes.
        const std::vector<uint8_t> old = {'o', 'l', 'd'};
        if (c.bOutputExists) ASSERT_TRUE(skivtest::WriteWholeFile(strOutput, old));
        t.m_host.m_answers.assign(c.answers.begin(), c.answers.end());
        const CBatchRunResult r = t.Run(t.Files({strSource}));
        // The cancel row already has the stop text in its own log, and a cancelled run does not
        // log kDone after it.
        const bool bCancel = !c.answers.empty() && c.answers[0] == EOverwriteAnswer::kCancel;
        EXPECT_EQ(t.m_log.m_strText,
                  Expand(c.pszLog, strSource, strOutput) + (bCancel ? "" : kDone) + Saved(c.bSaved ? 1 : 0));
        // Also holds for the row whose save fails: the question comes before the save, so it is
        // asked there too.
        EXPECT_EQ(t.m_host.m_asked, c.bOutputExists ? std::vector<std::string>{strOutput} : std::vector<std::string>{});
        EXPECT_EQ(r.nSaved, c.bSaved ? 1 : 0);
        if (c.bSaved) {
            // Compared with the picture in memory, and with the row's own rectangle, not with the
            // selection.
            ExpectCrop(strOutput, source, c.rcSaved);
        } else if (c.bOutputExists) {
            // Covers the answers no and cancel, and also a yes followed by a failed save: in all
            // three the old file has to survive.
            EXPECT_EQ(FileBytes(strOutput), old);  // byte for byte
        } else {
            EXPECT_FALSE(skivtest::FileExists(strOutput));
        }
    }
}

TEST_F(BatchRunTest, EmptyFolder) {
    const CBatchRunResult r = Run(Folder(m_strIn, kKindBmp));
    // An empty folder still ends like a normal run, with the done text, a count of 0 and a true
    // last result. No file begins, so no caption is set.
    EXPECT_EQ(m_log.m_strText, std::string("...対象となるファイルはありません\r\n") + kDone + Saved(0));
    EXPECT_TRUE(r.bLastResult);
    EXPECT_TRUE(m_log.m_captions.empty());
    // Nobody pressed stop in this test: the run sets the flag itself when it is over.
    EXPECT_TRUE(m_log.m_bStop);
    EXPECT_EQ(m_log.m_nRunOver, 1);
}

TEST_F(BatchRunTest, FolderThatCannotBeListedHasNoTargets) {
    // The folder is not created. The request passes validation all the same, and the run treats it
    // like an empty folder instead of reporting an error.
    Run(Folder(Join(m_strIn, "missing"), kKindAll));
    EXPECT_EQ(m_log.m_strText, std::string("...対象となるファイルはありません\r\n") + kDone + Saved(0));
}

// Which names each kind takes: "*.*" also names without ".", an upper-case
// extension under a lower-case pattern, never a folder, never ".bm" for "*.bmp".
TEST_F(BatchRunTest, TargetListByKind) {
    // All six get BMP contents, whatever their names say, because the target list is expected to
    // go by name and not by contents. y.bmp.txt holds ".bmp" in the middle, so it catches a match
    // that does not look at the end of the name.
    for (const char* name : {"a.bmp", "A.PNG", "readme", "x.bm", "y.bmp.txt", "z.Bmp"})
        ASSERT_TRUE(skivtest::WriteGradientBmp(In(name), 40, 30));
    // A folder whose name fits the pattern: it shows that folders are left out for being folders
    // and not because of their names.
    m_dir.Folder(Join("in", "sub.bmp"));
    m_dir.Folder(Join("in", "sub"));
    struct Case {
        const char* kind;
        std::vector<std::string> names;
    } cases[] = {
        {kKindBmp, {"a.bmp", "z.Bmp"}},
        {kKindPng, {"A.PNG"}},
        {"すべての画像ファイル", {"a.bmp", "A.PNG", "z.Bmp"}},
        {kKindAll, {"a.bmp", "A.PNG", "readme", "x.bm", "y.bmp.txt", "z.Bmp"}},
    };
    for (const auto& c : cases) {
        const std::string strPattern = FindKindPatternText(kFilter, c.kind, 4);
        ASSERT_FALSE(strPattern.empty());
        std::vector<std::string> names = skivtest::Names(BuildTargetList(m_strIn, strPattern));
        // In listing order: the order ListFolder gives, filtered.
        std::vector<CFolderEntry> entries;
        ASSERT_TRUE(ListFolder(m_strIn, entries));
        std::vector<std::string> listed;
        for (const CFolderEntry& e : entries)
            if (std::find(c.names.begin(), c.names.end(), e.strName) != c.names.end()) listed.push_back(e.strName);
        // First the order: what the listing gives, reduced to the expected names, must be what the
        // target list holds.
        EXPECT_EQ(names, listed) << c.kind;
        // The comparison above takes its names from ListFolder, so a file missing from the listing
        // would be missing on both sides. Comparing the sorted names with the table finds that.
        // Both lists are sorted alike, so the case of the letters does not matter here.
        std::sort(names.begin(), names.end());
        std::vector<std::string> want = c.names;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want) << c.kind;
    }
}

// The contents decide how the file is read: a BMP without an extension is loaded, and the output
// gets the extension of the chosen format.
TEST_F(BatchRunTest, AllFilesKindTakesNamesWithoutExtension) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("readme"), 40, 30, 5));
    m_dir.Folder(Join("in", "sub"));
    m_options.nFormat = EBatchFormat::kPng;
    const CBatchRunResult r = Run(Folder(m_strIn, kKindAll));
    EXPECT_EQ(m_log.m_strText, In("readme") + "-->" + Out("readme_s.png") + "\r\n...OK\r\n" + kDone + Saved(1));
    EXPECT_EQ(r.nSaved, 1);
    ExpectCropOfFile(Out("readme_s.png"), In("readme"), m_options.rcSelection);
}

TEST_F(BatchRunTest, UpperCaseExtensionUnderLowerCasePattern) {
    CDib pic;
    skivtest::MakeGradient(pic, 40, 30, 9);
    ASSERT_EQ(pic.SavePng(In("A.PNG").c_str(), 0, 0, 40, 30), kDibOk);
    // A second file that the PNG kind must leave out. The expected log names A.PNG alone, so
    // taking b.bmp as well would fail the test.
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30));
    m_options.nFormat = EBatchFormat::kPng;
    Run(Folder(m_strIn, kKindPng));
    EXPECT_EQ(m_log.m_strText, In("A.PNG") + "-->" + Out("A_s.png") + "\r\n...OK\r\n" + kDone + Saved(1));
    ExpectCrop(Out("A_s.png"), pic, m_options.rcSelection);
}

// Outputs written into the target folder during the run are no targets of it.
TEST_F(BatchRunTest, SaveFolderIsTheTargetFolder) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30, 2));
    // With the outputs going to the source folder, a_s.bmp itself fits "*.bmp". The list of
    // targets therefore has to be complete before the first save, or the run would go on to crop
    // its own outputs.
    m_options.strSaveFolder = m_strIn;
    const CBatchRunResult r = Run(Folder(m_strIn, kKindBmp));
    EXPECT_EQ(r.nSaved, 2);
    EXPECT_EQ(r.nTargets, 2);
    EXPECT_EQ(m_log.m_captions, Captions(2));
    // Each "-->" brings one ">", so this counts the outputs that were named.
    EXPECT_EQ(std::count(m_log.m_strText.begin(), m_log.m_strText.end(), '>'), 2);
    EXPECT_TRUE(skivtest::FileExists(In("a_s.bmp")));
    EXPECT_TRUE(skivtest::FileExists(In("b_s.bmp")));
    // Such a name could only come from an output taken up again as a target.
    EXPECT_FALSE(skivtest::FileExists(In("a_s_s.bmp")));
}

// The output is the source itself: asked, and a yes replaces it with its crop.
TEST_F(BatchRunTest, OutputIsTheSource) {
    // Kept in memory because the run replaces the file. Reading the source back afterwards would
    // compare the crop with itself.
    CDib pic;
    skivtest::MakeGradient(pic, 40, 30, 3);
    ASSERT_EQ(pic.SaveBmp(In("a.bmp").c_str(), 0, 0, 40, 30), kDibOk);
    m_options.strSaveFolder = m_strIn;
    // No suffix, the same folder and the same format together make the output path equal to the
    // source path.
    m_options.strSuffix = "";
    m_host.m_answers = {EOverwriteAnswer::kYes};
    Run(Files({In("a.bmp")}));
    EXPECT_EQ(m_host.m_asked, std::vector<std::string>{In("a.bmp")});
    EXPECT_EQ(m_log.m_strText, In("a.bmp") + "-->" + In("a.bmp") + "\r\n...OK\r\n" + kDone + Saved(1));
    ExpectCrop(In("a.bmp"), pic, m_options.rcSelection);
}

// "Overwrite all" holds for the rest of its run only.
TEST_F(BatchRunTest, OverwriteAllForOneRun) {
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const char* n : {"a", "b", "c"}) {
        // The first letter serves as the seed, 97, 98 and 99, so the three pictures differ and
        // swapped outputs would be noticed.
        ASSERT_TRUE(skivtest::WriteGradientBmp(In(std::string(n) + ".bmp"), 40, 30, n[0]));
        ASSERT_TRUE(skivtest::WriteWholeFile(Out(std::string(n) + "_s.bmp"), old));
    }
    // Used for both runs. Since the second run asks again, the answer "all" cannot have been kept
    // in the request.
    const CBatchRequest request = Files({In("a.bmp"), In("b.bmp"), In("c.bmp")});
    // One answer for three existing outputs. A second question would find the queue empty, and the
    // host would report that as a failure.
    m_host.m_answers = {EOverwriteAnswer::kAll};
    EXPECT_EQ(Run(request).nSaved, 3);
    EXPECT_EQ(m_host.m_asked, std::vector<std::string>{Out("a_s.bmp")});
    for (const char* n : {"a", "b", "c"})
        ExpectCropOfFile(Out(std::string(n) + "_s.bmp"), In(std::string(n) + ".bmp"), m_options.rcSelection);

    CTestLog log2;
    CTestHost host2(log2);
    // The outputs of the first run now exist, so each of the three files raises its own question.
    // With the earlier answer still in force, none would be asked.
    host2.m_answers = {EOverwriteAnswer::kNo, EOverwriteAnswer::kNo, EOverwriteAnswer::kNo};
    EXPECT_EQ(RunBatch(request, log2, host2).nSaved, 0);
    EXPECT_EQ(host2.m_asked, (std::vector<std::string>{Out("a_s.bmp"), Out("b_s.bmp"), Out("c_s.bmp")}));
    EXPECT_EQ(log2.m_strText, In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n...Skip\r\n" + In("b.bmp") + "-->" +
                                  Out("b_s.bmp") + "\r\n...Skip\r\n" + In("c.bmp") + "-->" + Out("c_s.bmp") +
                                  "\r\n...Skip\r\n" + kDone + Saved(0));
}

TEST_F(BatchRunTest, CancelOnTheFirstQuestion) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30, 2));
    ASSERT_TRUE(skivtest::WriteGradientBmp(Out("a_s.bmp"), 3, 3));
    // Taken before the run, to show that the cancel left the existing picture as it was, byte for
    // byte.
    const std::vector<uint8_t> old = FileBytes(Out("a_s.bmp"));
    m_host.m_answers = {EOverwriteAnswer::kCancel};
    const CBatchRunResult r = Run(Files({In("a.bmp"), In("b.bmp")}));
    EXPECT_EQ(m_log.m_strText, In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n" + kStopped + Saved(0));
    EXPECT_FALSE(r.bLastResult);
    // One caption of two: b.bmp did not begin after the cancel, which is also why no output for it
    // exists.
    EXPECT_EQ(m_log.m_captions, std::vector<std::string>{BatchProgressCaption(1, 2)});
    EXPECT_EQ(FileBytes(Out("a_s.bmp")), old);
    EXPECT_FALSE(skivtest::FileExists(Out("b_s.bmp")));
}

// Stop pressed during the last file: it ends normally and so does the run.
TEST_F(BatchRunTest, StopDuringTheLastFile) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30, 2));
    // The flag is set at the pump after the second save. There is no further file whose start
    // would see it, so the log ends with kDone and not with kStopped.
    m_host.StopDuringFile(2);
    const CBatchRunResult r = Run(Files({In("a.bmp"), In("b.bmp")}));
    EXPECT_EQ(m_log.m_strText, In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n...OK\r\n" + In("b.bmp") + "-->" +
                                   Out("b_s.bmp") + "\r\n...OK\r\n" + kDone + Saved(2));
    EXPECT_TRUE(r.bLastResult);
}

TEST_F(BatchRunTest, SuffixTemplates) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("pic.bmp"), 40, 30, 1));
    // A star in the suffix stands for the source name without its extension: "*_*" turns pic into
    // pic_pic, and "x_*_y" gives x_pic_y. Without a star the suffix is appended to the name.
    for (const char* suffix : {"*_*", "x_*_y"}) {
        m_options.strSuffix = suffix;
        Run(Files({In("pic.bmp")}));
    }
    ExpectCropOfFile(Out("pic_pic.bmp"), In("pic.bmp"), m_options.rcSelection);
    ExpectCropOfFile(Out("x_pic_y.bmp"), In("pic.bmp"), m_options.rcSelection);
    m_options.strSuffix = "_;";
    // Validated directly and not through Run(), which expects every request it is given to be
    // valid.
    EXPECT_EQ(ValidateBatchRequest(Files({In("pic.bmp")})), EBatchProblem::kBadSuffix);
}

// A name without extension gets one appended, also in a save folder with a ".".
TEST_F(BatchRunTest, NameWithoutExtensionInFilesMode) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("readme"), 40, 30, 1));
    // The dot in the folder name is the point: looking for an extension in the whole path would
    // find ".d" and spoil the output path, so the name alone has to be looked at.
    m_options.strSaveFolder = m_dir.Folder("out.d");
    m_options.nFormat = EBatchFormat::kPng;
    Run(Files({In("readme")}));
    const std::string strOutput = Join(m_options.strSaveFolder, "readme_s.png");
    EXPECT_EQ(m_log.m_strText, In("readme") + "-->" + strOutput + "\r\n...OK\r\n" + kDone + Saved(1));
    ExpectCropOfFile(strOutput, In("readme"), m_options.rcSelection);
}

// Names and folders of double-byte characters whose trail byte is "\".
TEST_F(BatchRunTest, DoubleByteNames) {
    skivtest::CShiftJisScope sjis;
    // The second byte of each name equals a backslash. Code that searches such a path byte by byte
    // would take it for a separator and cut the character in two.
    const std::string strIn = m_dir.Folder(HYO);
    const std::string strOut = m_dir.Folder(SO);
    ASSERT_TRUE(skivtest::WriteGradientBmp(Join(strIn, SO ".bmp"), 40, 30, 1)) << "no double-byte names here";
    ASSERT_TRUE(skivtest::WriteGradientBmp(Join(strIn, HYO), 40, 30, 2));
    m_options.strSaveFolder = strOut;
    // The star takes the source name, so SO becomes SO HYO and HYO becomes HYO HYO. That puts a
    // trail byte in the middle of the output name and right before the extension.
    m_options.strSuffix = "*" HYO;
    m_options.nFormat = EBatchFormat::kPng;
    CBatchRequest request = Folder(strIn, kKindAll);
    const CBatchRunResult r = Run(request);
    EXPECT_EQ(r.nSaved, 2);
    // Searched for and not compared as a whole, because the order in which the folder lists the
    // two files is not fixed.
    EXPECT_NE(m_log.m_strText.find(Join(strIn, SO ".bmp") + "-->" + Join(strOut, SO HYO ".png") + "\r\n...OK\r\n"),
              std::string::npos)
        << m_log.m_strText;
    EXPECT_NE(m_log.m_strText.find(Join(strIn, HYO) + "-->" + Join(strOut, HYO HYO ".png") + "\r\n...OK\r\n"),
              std::string::npos)
        << m_log.m_strText;
    ExpectCropOfFile(Join(strOut, SO HYO ".png"), Join(strIn, SO ".bmp"), m_options.rcSelection);
    ExpectCropOfFile(Join(strOut, HYO HYO ".png"), Join(strIn, HYO), m_options.rcSelection);
}

TEST_F(BatchRunTest, EachConditionNeedsItsChain) {
    // Size equal on, colour equal off: a file of another depth is taken.
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("deep.bmp"), 40, 30, 1, 8));
    // Colour equal on, size equal off: a file of another size is taken.
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("wide.bmp"), 50, 30, 1));
    // A reference and not a copy, so that the changes below reach m_options, from which Files()
    // takes the options anew for each run.
    CBatchOptions& o = m_options;
    o.conditions.bConditions = true;
    o.conditions.bSizeEqual = true;
    Run(Files({In("deep.bmp")}));
    // The two requirements are tried one at a time. wide.bmp is 50 wide against 40 but has the
    // same colour depth, so it has to pass once the size is no longer asked for.
    o.conditions.bSizeEqual = false;
    o.conditions.bColorEqual = true;
    Run(Files({In("wide.bmp")}));
    // Conditions off: neither requirement is made.
    o.conditions.bConditions = false;
    // Both requirements are now on while the master switch is off, and the two files that fail one
    // each must still be taken.
    o.conditions.bSizeEqual = true;
    // The first two runs already wrote outputs with "_s". A new suffix avoids overwrite questions,
    // for which the host has no answers.
    o.strSuffix = "_t";
    Run(Files({In("deep.bmp"), In("wide.bmp")}));
    // The log collects the texts of all three runs: 1 + 1 + 2 = 4.
    EXPECT_EQ(std::count(m_log.m_texts.begin(), m_log.m_texts.end(), "...OK\r\n"), 4) << m_log.m_strText;
    ExpectCropOfFile(Out("deep_s.bmp"), In("deep.bmp"), m_options.rcSelection);
    ExpectCropOfFile(Out("wide_s.bmp"), In("wide.bmp"), m_options.rcSelection);
}

// The pixel comparison needs all four flags: with size equal off none is made,
// so a file differing around the selection is saved.
TEST_F(BatchRunTest, ImageEqualWithoutSizeEqualComparesNothing) {
    CDib pic;
    skivtest::MakeGradient(pic, 40, 30, 0);
    // On the ring, just left of the selection, so a comparison would be bound to find it.
    skivtest::SetValue(pic, 4, 10, 255);
    ASSERT_EQ(pic.SaveBmp(In("ring.bmp").c_str(), 0, 0, 40, 30), kDibOk);
    m_options.conditions.bConditions = m_options.conditions.bColorEqual = m_options.conditions.bImageEqual = true;
    Run(Files({In("ring.bmp")}));
    EXPECT_EQ(m_log.m_strText, In("ring.bmp") + "-->" + Out("ring_s.bmp") + "\r\n...OK\r\n" + kDone + Saved(1));
    // The wait cursor goes with the comparison, so a count of 0 shows that none was made, not
    // merely that it found nothing.
    EXPECT_EQ(m_host.m_nWaitBegin, 0);

    // With all four the same file is compared, under the wait cursor, and refused.
    CTestLog log2;
    CTestHost host2(log2);
    CBatchRequest request = Files({In("ring.bmp")});
    // Set in the request, since m_options was already copied into it one line above.
    request.options.conditions.bSizeEqual = true;
    // ring_s.bmp exists from the first run, yet host2 needs no answer: the file is refused before
    // any question about its output.
    RunBatch(request, log2, host2);
    EXPECT_EQ(host2.m_nWaitBegin, 1);
    EXPECT_EQ(host2.m_nWaitEnd, 1);
    EXPECT_NE(log2.m_strText.find("選択範囲の周囲1ドット分のイメージに違いがありました"), std::string::npos);
}

// A region other than 0 and 1 (a damaged setting) compares the ring: a file that
// differs only inside the selection passes, one that differs on the ring does not.
TEST_F(BatchRunTest, RegionOutsideZeroAndOneIsTheRing) {
    CDib inside, ring;
    skivtest::MakeGradient(inside, 40, 30, 0);
    // Well inside the selection, so the ring comparison must not see it, though it changes the
    // saved crop.
    skivtest::SetValue(inside, 10, 10, 255);
    skivtest::MakeGradient(ring, 40, 30, 0);
    skivtest::SetValue(ring, 25, 10, 255);  // the column just right of the selection
    ASSERT_EQ(inside.SaveBmp(In("inside.bmp").c_str(), 0, 0, 40, 30), kDibOk);
    ASSERT_EQ(ring.SaveBmp(In("ring.bmp").c_str(), 0, 0, 40, 30), kDibOk);
    m_options.conditions.bConditions = m_options.conditions.bColorEqual = m_options.conditions.bSizeEqual =
        m_options.conditions.bImageEqual = true;
    for (int32_t nRegion : {-1, 2, 99}) {
        SCOPED_TRACE(nRegion);
        CTestLog log;
        CTestHost host(log);
        CBatchRequest request = Files({In("inside.bmp"), In("ring.bmp")});
        request.options.conditions.nImageRegion = nRegion;
        // A suffix for each region, for example "_99", so that the output of one round raises no
        // overwrite question in the next.
        request.options.strSuffix = "_" + std::to_string(nRegion);
        const CBatchRunResult r = RunBatch(request, log, host);
        EXPECT_EQ(log.m_strText, In("inside.bmp") + "-->" + Out("inside" + request.options.strSuffix + ".bmp") +
                                     "\r\n...OK\r\n" + In("ring.bmp") +
                                     "\r\n...選択範囲の周囲1ドット分のイメージに違いがありました\r\n" + kDone +
                                     Saved(1));
        EXPECT_EQ(r.nSaved, 1);
    }
}

TEST_F(BatchRunTest, IllegalFormatEndsTheRunWithoutLoggingTheFile) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30, 2));
    // A value outside the two formats in use here. The cast is allowed by the language, so the run
    // has to cope with it.
    m_options.nFormat = static_cast<EBatchFormat>(2);
    const CBatchRunResult r = Run(Files({In("a.bmp"), In("b.bmp")}));
    // Shown once although there are two files: the first one ends the run.
    EXPECT_EQ(m_host.m_nIllegal, 1);
    // Neither a path nor kDone is logged, only the closing count.
    EXPECT_EQ(m_log.m_strText, Saved(0));
    EXPECT_FALSE(r.bLastResult);
    EXPECT_STREQ(kBatchIllegalFormat, "Illegal save file type.");
}

// The quit message seen at a pump ends the run there; the end texts still come.
TEST_F(BatchRunTest, QuitWhilePumping) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30, 2));
    // The host calls this before it returns from the same pump, so the quit is reported at once.
    // The first pump after the caption comes after the save, which is why a.bmp is complete and
    // counted.
    m_host.m_onPump = [this](CTestLog& log) {
        if (log.m_captions.size() == 1 && log.m_nPumpsInFile == 1) m_host.m_bQuit = true;  // after the first save
    };
    const CBatchRunResult r = Run(Files({In("a.bmp"), In("b.bmp")}));
    // Neither kDone nor kStopped: a quit is no stop by the user, but the count of saved files is
    // still logged.
    EXPECT_EQ(m_log.m_strText, In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n...OK\r\n" + Saved(1));
    EXPECT_TRUE(r.bQuit);
    EXPECT_FALSE(r.bLastResult);
    EXPECT_EQ(m_log.m_captions.size(), 1u);

    EXPECT_TRUE(r.bStarted);
    EXPECT_EQ(m_host.m_nHidden, 1);

    // Quitting already at the first pump: nothing starts, nothing is logged, the
    // batch dialog stays.
    CTestLog log2;
    CTestHost host2(log2);
    host2.m_bQuit = true;
    const CBatchRunResult r2 = RunBatch(Files({In("a.bmp")}), log2, host2);
    EXPECT_TRUE(r2.bQuit);
    // Tells the caller of a run that did not get under way from one that was cut short, as bQuit
    // is true in both.
    EXPECT_FALSE(r2.bStarted);
    EXPECT_EQ(log2.m_strText, "");
    EXPECT_EQ(host2.m_nHidden, 0);
    EXPECT_EQ(log2.m_nRunOver, 0);
    EXPECT_FALSE(log2.m_bStop);
}

// A question that fails (no answer among the four) never writes over the file.
TEST_F(BatchRunTest, UnknownAnswerSkips) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(skivtest::WriteWholeFile(Out("a_s.bmp"), old));
    // The cast makes a value that is none of the known answers, as a failed dialog might give. The
    // run has to treat it like a no and not like a yes.
    m_host.m_answers = {static_cast<EOverwriteAnswer>(-1)};
    Run(Files({In("a.bmp")}));
    EXPECT_EQ(m_log.m_strText, In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n...Skip\r\n" + kDone + Saved(0));
    EXPECT_EQ(FileBytes(Out("a_s.bmp")), old);
}

TEST_F(BatchRunTest, DryRunWritesNothing) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    m_options.bDryRun = true;
    const CBatchRunResult r = Run(Files({In("a.bmp")}));
    EXPECT_EQ(m_log.m_strText, In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n...OK\r\n" + kDone + Saved(1));
    // A dry run counts what it would have saved, and its log is the same as that of a real run.
    // The difference lies in the output folder alone.
    EXPECT_EQ(r.nSaved, 1);
    EXPECT_FALSE(skivtest::FileExists(Out("a_s.bmp")));
}

// The save goes through the writers' temporary file: a failing one leaves the old
// output as it was, logs the reason, and the run goes on.
TEST_F(BatchRunTest, FailedSaveKeepsTheOldOutput) {
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30, 2));
    // A folder in the output's place cannot be written over.
    m_dir.Folder(Join("out", "a_s.bmp"));
    // The folder counts as an existing path, so the question is asked and answered yes before the
    // save fails. b_s.bmp does not exist yet and needs no answer.
    m_host.m_answers = {EOverwriteAnswer::kYes};
    const CBatchRunResult r = Run(Files({In("a.bmp"), In("b.bmp")}));
    EXPECT_EQ(m_log.m_strText, In("a.bmp") + "-->" + Out("a_s.bmp") + "\r\n..." + CDib::ErrorMessage(kDibCannotOpen) +
                                   "\r\n" + In("b.bmp") + "-->" + Out("b_s.bmp") + "\r\n...OK\r\n" + kDone + Saved(1));
    // The failure of a.bmp does not end the run: b.bmp is still processed and saved.
    EXPECT_EQ(r.nSaved, 1);
    // The target list leaves folders out, so a_s.bmp, which is still a folder, does not appear. A
    // leftover temporary file would.
    EXPECT_EQ(skivtest::Names(BuildTargetList(m_strOut, "*.*;")),
              std::vector<std::string>{"b_s.bmp"});  // no temporary left
}

// What a script hears as a failure: a file that cannot be read or written; a file
// the conditions turn away, or an existing output left alone, is no failure.
TEST_F(BatchRunTest, FailuresAreCountedConditionsAreNot) {
    // Seven files, each ending differently: a is saved, wide and deep are turned away by the
    // conditions, broken and missing cannot be loaded, b is skipped by the answer no, and c cannot
    // be written.
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("a.bmp"), 40, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("wide.bmp"), 41, 30, 1));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("deep.bmp"), 40, 30, 1, 8));
    ASSERT_TRUE(skivtest::WriteWholeFile(In("broken.bmp"), {'B', 'M', '1'}));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("b.bmp"), 40, 30, 2));
    ASSERT_TRUE(skivtest::WriteGradientBmp(Out("b_s.bmp"), 4, 3));
    ASSERT_TRUE(skivtest::WriteGradientBmp(In("c.bmp"), 40, 30, 3));
    m_dir.Folder(Join("out", "c_s.bmp"));  // cannot be saved over
    m_options.conditions.bConditions = true;
    m_options.conditions.bSizeEqual = true;
    m_options.conditions.bColorEqual = true;
    // Only b and c have something at their output paths, so the first answer goes to b and the
    // second to c, in the order of the file list.
    m_host.m_answers = {EOverwriteAnswer::kNo, EOverwriteAnswer::kYes};
    const CBatchRunResult r = Run(Files(
        {In("a.bmp"), In("wide.bmp"), In("deep.bmp"), In("broken.bmp"), In("missing.bmp"), In("b.bmp"), In("c.bmp")}));
    EXPECT_EQ(r.nSaved, 1);
    EXPECT_EQ(r.nFailed, 3);  // broken, missing, c
    // Failed files do not make the run itself a failed one. A caller who cares has to look at
    // nFailed.
    EXPECT_TRUE(r.bLastResult);

    // From here on results are made by hand, to check the rule on outcomes and codes that the run
    // above does not produce.
    CBatchStepResult step;
    for (const EBatchOutcome n :
         {EBatchOutcome::kSaved, EBatchOutcome::kSkipped, EBatchOutcome::kImageDiffers, EBatchOutcome::kCancelled}) {
        step.nOutcome = n;
        EXPECT_FALSE(BatchOutcomeIsFailure(step)) << static_cast<int>(n);
    }
    step.nOutcome = EBatchOutcome::kLoadFailed;
    // A mismatch arrives as a failed load with one of these two codes, so the outcome alone cannot
    // decide: the code has to be looked at as well.
    for (const int32_t nCode : {int32_t{kDibColorMismatch}, int32_t{kDibSizeMismatch}}) {
        step.nResult = nCode;
        EXPECT_FALSE(BatchOutcomeIsFailure(step)) << nCode;
    }
    for (const int32_t nCode :
         {int32_t{kDibCannotOpen}, int32_t{kDibBroken}, int32_t{kDibUnsupported}, int32_t{kDibPluginBase + 2}}) {
        step.nResult = nCode;
        EXPECT_TRUE(BatchOutcomeIsFailure(step)) << nCode;
    }
    step.nOutcome = EBatchOutcome::kSaveFailed;
    step.nResult = kDibCannotOpen;
    EXPECT_TRUE(BatchOutcomeIsFailure(step));
    // Nothing to save in the file counts alike whether the margins or the
    // rectangle left nothing.
    step.nOutcome = EBatchOutcome::kNoPart;
    EXPECT_TRUE(BatchOutcomeIsFailure(step));
    step.nOutcome = EBatchOutcome::kSaveFailed;
    step.nResult = kDibNoSelection;
    EXPECT_TRUE(BatchOutcomeIsFailure(step));
}

// Files of one run processed side by side, each thread with its own log, host and
// state, give the same logs and outputs as one after the other.
TEST_F(BatchRunTest, StepsRunSideBySide) {
    const int kFiles = 16;
    const int kThreads = 4;
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(In("f" + std::to_string(i) + ".bmp"));
        // The widths go 40, 41, 42 and repeat, so the size condition takes the files whose index
        // is divisible by 3: 0, 3, 6, 9, 12 and 15.
        ASSERT_TRUE(skivtest::WriteGradientBmp(files.back(), 40 + i % 3, 30, i));
    }
    m_options.conditions.bConditions = true;
    m_options.conditions.bSizeEqual = true;
    // A gradient has no plain border, so nothing is removed and the crop stays the full selection.
    // The step is on to have it run in several threads at once.
    m_options.bExcludeMargins = true;
    m_options.nFormat = EBatchFormat::kPng;
    // Sized before the threads start. Each worker writes to elements of its own and no vector
    // grows meanwhile, so no lock is needed.
    std::vector<std::string> logs(kFiles);
    std::vector<int> saved(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop goes on changing it while the worker runs. The
        // rest is captured by reference and stays alive until the threads are joined.
        workers.emplace_back([&, t] {
            CBatchRunState state;
            // Each worker takes every fourth file from its own number on: worker 1 gets 1, 5, 9
            // and 13. No file is processed twice.
            for (int i = t; i < kFiles; i += kThreads) {
                CTestLog log;
                CTestHost host(log);
                // m_options and the reference picture behind it are shared by all workers, so
                // nothing may change them before the join. Log and host are new for each file, the
                // state for each worker.
                ProcessBatchFile(m_options, files[static_cast<size_t>(i)], log, host, state);
                logs[static_cast<size_t>(i)] = log.m_strText;
            }
            saved[static_cast<size_t>(t)] = state.nSaved;
        });
    }
    // Must come before logs and saved are read: joining is what makes the workers' writes visible
    // here.
    for (std::thread& w : workers) w.join();
    int nSaved = 0;
    for (int n : saved) nSaved += n;
    // The number of indices below 16 divisible by 3, rounded up: (16 + 2) / 3 = 6.
    EXPECT_EQ(nSaved, (kFiles + 2) / 3);
    for (int i = 0; i < kFiles; ++i) {
        const std::string strOut = Out("f" + std::to_string(i) + "_s.png");
        if (i % 3 == 0) {
            EXPECT_EQ(logs[static_cast<size_t>(i)], files[static_cast<size_t>(i)] + "-->" + strOut + "\r\n...OK\r\n");
            ExpectCropOfFile(strOut, files[static_cast<size_t>(i)], m_options.rcSelection);
        } else {
            EXPECT_EQ(logs[static_cast<size_t>(i)],
                      files[static_cast<size_t>(i)] + "\r\n...画像のサイズが違います\r\n");
        }
    }
}

// A series of scanned pages through a run: with a tolerance of 12 the ring
// condition takes the pages of one layout and refuses the one whose photograph
// moved, and the margin removal finds each photograph; with 0 neither works.
TEST_F(BatchRunTest, ToleranceOnScannedPages) {
    std::vector<std::string> files;
    std::vector<CRect> photos;
    for (uint32_t nSeed = 1; nSeed <= 6; ++nSeed) {
        skivtest::CScanPage page;
        page.nSeed = nSeed;
        // Shifted before the page is drawn and before the rectangle is noted, so photos[5] holds
        // the moved place.
        if (nSeed == 6) page.rcPhoto.OffsetRect(3, 2);  // the moved frame
        photos.push_back(page.rcPhoto);
        CDib scan;
        skivtest::MakeScan(scan, page);
        files.push_back(In("scan" + std::to_string(nSeed) + ".bmp"));
        ASSERT_EQ(scan.SaveBmp(files.back().c_str(), 0, 0, page.nWidth, page.nHeight), kDibOk);
    }
    CDib first;
    // Loaded from the first file, so that page is compared with itself and passes even with
    // tolerance 0. The picture is a local, but it outlives all the runs below.
    ASSERT_EQ(first.Load(files[0].c_str()), kDibOk);
    m_options.pPicture = &first;
    m_options.nFormat = EBatchFormat::kBmp;
    for (const int32_t nTolerance : {12, 0}) {
        SCOPED_TRACE(nTolerance);
        // The ring just outside the photograph is paper on every page but the moved one.
        CBatchOptions ring = m_options;
        // The first page's photograph is the selection for all pages. On the moved page the
        // photograph reaches over the ring on the right and below.
        ring.rcSelection = photos[0];
        ring.conditions.bConditions = ring.conditions.bColorEqual = ring.conditions.bSizeEqual =
            ring.conditions.bImageEqual = true;
        ring.conditions.nTolerance = nTolerance;
        // The tolerance is part of both suffixes, so none of the four runs meets an output of
        // another and no question is asked.
        ring.strSuffix = "_ring" + std::to_string(nTolerance);
        // The margin removal from a band of paper around each photograph.
        CBatchOptions margins = m_options;
        // A fixed rectangle, larger than the photographs. With tolerance 12 it has to shrink to
        // each photograph; with 0 the grain of the paper counts as picture and it stays as it is.
        margins.rcSelection = CRect(20, 20, 156, 228);
        margins.bExcludeMargins = true;
        margins.nMarginTolerance = nTolerance;
        margins.strSuffix = "_margins" + std::to_string(nTolerance);
        // Pointers to the two locals, so that the checks below can tell the runs apart by address.
        for (const CBatchOptions* pOptions : {&ring, &margins}) {
            CBatchRequest request = Files(files);
            request.options = *pOptions;
            CTestLog log;
            CTestHost host(log);
            RunBatch(request, log, host);
            for (size_t i = 0; i < files.size(); ++i) {
                const std::string strOut = Out("scan" + std::to_string(i + 1) + pOptions->strSuffix + ".bmp");
                // With tolerance 12 just the sixth page, index 5, is refused. With 0 the noise
                // differs from page to page, so all but the first are. The margin runs refuse
                // none.
                const bool bRefused = pOptions == &ring && (nTolerance == 0 ? i > 0 : i == 5);
                EXPECT_EQ(log.m_strText.find(files[i] + "\r\n...選択範囲の周囲1ドット分のイメージに違いがありました") !=
                              std::string::npos,
                          bRefused)
                    << strOut;
                if (bRefused) {
                    EXPECT_FALSE(skivtest::FileExists(strOut)) << strOut;
                    continue;
                }
                CDib source;
                ASSERT_EQ(source.Load(files[i].c_str()), kDibOk);
                // What the output must hold: the selection in the ring runs, the photograph where
                // margins were found, and the whole band where tolerance 0 found none.
                const CRect rc = pOptions == &ring  ? ring.rcSelection
                                 : nTolerance == 12 ? photos[i]
                                                    : margins.rcSelection;
                ExpectCrop(strOut, source, rc);
            }
        }
    }
}

}  // namespace
