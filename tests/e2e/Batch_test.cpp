// The batch run as a user makes it, on the real skiv.exe: a picture opened and a
// selection drawn, the batch dialog from the menu, the target and save folders
// chosen in the shell's folder browser, a suffix and PNG, Execute; the log
// window's text read line by line and every output compared pixel by pixel with
// the rectangle it must hold. Then the same run over the existing outputs,
// answered with すべて上書き, and once more answered with ｷｬﾝｾﾙ. With SKIV_SHOTS
// naming a folder, screenshots of the four batch dialogs are written there.
#include "tests/e2e/Driver.h"
#include "tests/e2e/Fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "res/resource.h"
#include "tests/unit/TestPlugins.h"

namespace e2e {
namespace {

// Drives the batch dialog through window handles and checks each run by its log text, its output
// files and the settings left behind. A test fills the in folder with generated pictures, stores
// its settings before OpenBatchDialog starts the program, and reads settings back only after the
// program has exited. Windows are found by process and caption prefix, then wrapped in
// CDialogWindow. The expected log is built from ListedPictures, since files are handled in the
// order the folder lists them. The batch dialog is hidden during a run, so after closing the log a
// test waits until it is visible again before pressing anything in it.
const char kBatchCaption[] = "バッチ処理";
// Begins with kBatchCaption, so a prefix search for that one would match this window as well.
// OpenBatchDialog is the one place that searches for it, before any run. During a run a count such
// as (3/3) follows this text.
const char kRunCaption[] = "バッチ処理 - 実行";
const char kOverwriteCaption[] = "ファイルの上書き確認";

// A different picture for every seed.
ColorFn Seeded(int nSeed) {
    // The seed is captured by value because the returned function outlives this call. Seed 1 at
    // (20, 10) gives 140 + 40 = 180, 110 + 13 = 123 and 30 + 29 = 59, packed as 0xB47B3B. The
    // second and third channels repeat only after 256 seeds, so the seeds used here, up to 241,
    // all give different pictures.
    return [nSeed](int x, int y) {
        return (static_cast<uint32_t>((x * 7 + nSeed * 40) & 0xFF) << 16) |
               (static_cast<uint32_t>((y * 11 + nSeed * 13) & 0xFF) << 8) |
               static_cast<uint32_t>((x + y + nSeed * 29) & 0xFF);
    };
}

// Carries the search through EnumWindows' single LPARAM: the first three fields are the
// conditions, and hFound is the answer, null until a window matches.
struct CFindCaption {
    DWORD dwPid;
    std::string strPrefix;
    HWND hExcept;
    HWND hFound;
};

// Returning TRUE moves on to the next window and FALSE ends the enumeration, so the first match in
// the system's order wins.
BOOL CALLBACK FindCaptionProc(HWND hWnd, LPARAM lParam) {
    auto* p = reinterpret_cast<CFindCaption*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    // Hidden windows are passed over, which matters because the batch dialog still exists, unseen,
    // while its run goes on.
    if (dwPid != p->dwPid || hWnd == p->hExcept || !IsWindowVisible(hWnd)) return TRUE;
    char szClass[64] = "";
    GetClassNameA(hWnd, szClass, sizeof(szClass));
    // #32770 is the class Windows gives its standard dialogs; the test keeps out the program's
    // other top-level windows.
    if (std::string(szClass) != "#32770") return TRUE;
    char sz[256] = "";
    GetWindowTextA(hWnd, sz, sizeof(sz));
    // Compares just the first characters of the caption. A caption shorter than the prefix counts
    // as different, and an empty prefix matches every caption.
    if (std::string(sz).compare(0, p->strPrefix.size(), p->strPrefix) != 0) return TRUE;
    p->hFound = hWnd;
    return FALSE;
}

// A visible dialog of skiv whose caption begins with strPrefix (any dialog for
// an empty prefix), other than hExcept.
HWND FindDialogByCaption(const CSkiv& skiv, const std::string& strPrefix, HWND hExcept = nullptr) {
    // The struct may live on the stack, as EnumWindows returns only when the enumeration is over.
    // Its return value is not used: it is FALSE also when the callback stopped at a match, so
    // hFound decides.
    CFindCaption find = {skiv.ProcessId(), strPrefix, hExcept, nullptr};
    EnumWindows(FindCaptionProc, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

testing::AssertionResult WaitForDialogByCaption(const CSkiv& skiv, CDialogWindow* pDialog, const std::string& strPrefix,
                                                HWND hExcept = nullptr) {
    HWND hFound = nullptr;
    // The search is repeated until it yields a window, and the handle of the successful attempt
    // stays in hFound for the lines below.
    if (!WaitUntil([&] { return (hFound = FindDialogByCaption(skiv, strPrefix, hExcept)) != nullptr; }))
        return testing::AssertionFailure() << "no dialog \"" << strPrefix << "...\" of skiv appeared";
    // Set only on success; after a timeout the caller's object keeps the handle it had.
    pDialog->m_hWnd = hFound;
    WaitPainted(hFound);
    return testing::AssertionSuccess();
}

// The log window once its run is over (閉じる enabled).
testing::AssertionResult WaitForRunOver(const CSkiv& skiv, CDialogWindow* pLog) {
    testing::AssertionResult r = WaitForDialogByCaption(skiv, pLog, kRunCaption);
    if (!r) return r;
    // The close button, IDCANCEL, is disabled while files are processed, so its becoming enabled
    // marks the end. On a timeout the message quotes the log to show how far the run came.
    if (!WaitUntil([&] { return pLog->IsItemEnabled(IDCANCEL); }, 60000))
        return testing::AssertionFailure() << "the run did not end; the log holds: " << pLog->ItemText(IDC_BATCH_LOG);
    WaitPainted(pLog->Handle());
    return testing::AssertionSuccess();
}

// The log's lines; the texts end with a line break, so the last is empty.
std::vector<std::string> LogLines(const CDialogWindow& log) {
    std::vector<std::string> lines;
    const std::string strText = log.ItemText(IDC_BATCH_LOG);
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = strText.find("\r\n", nStart);
        // "a\r\n...OK\r\n" gives "a", "...OK" and "". A text without a line break gives one entry,
        // and an empty text gives one empty entry.
        lines.push_back(strText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
        if (nEnd == std::string::npos) break;
        // Steps over both characters of the line break.
        nStart = nEnd + 2;
    }
    return lines;
}

// The names the run takes from the folder, in the order the listing gives them.
std::vector<std::string> ListedPictures(const std::string& strFolder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((strFolder + "\\*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string strName = fd.cFileName;
        const size_t nDot = strName.rfind('.');
        const std::string strExt = nDot == std::string::npos ? "" : strName.substr(nDot);
        if (strExt == ".bmp" || strExt == ".png" || strExt == ".ppm") names.push_back(strName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

// Cuts at the first dot, so "a.bmp" gives "a" but "a.b.bmp" would also give "a"; the tests' names
// have a single dot. A name without a dot comes back whole.
std::string BaseName(const std::string& strName) { return strName.substr(0, strName.find('.')); }

// Presses a folder button of the batch dialog and confirms the folder browser as
// it opens, at the folder it preselects.
testing::AssertionResult BrowseAndConfirm(const CSkiv& skiv, const CDialogWindow& batch, int nButton) {
    if (!batch.Press(nButton)) return testing::AssertionFailure() << "could not press button " << nButton;
    CDialogWindow browser;
    // The browser's caption belongs to the shell, so none is asked for: any visible dialog of the
    // program other than the batch dialog is taken to be it.
    testing::AssertionResult r = WaitForDialogByCaption(skiv, &browser, "", batch.Handle());
    if (!r) return r;
    if (!browser.Press(IDOK))
        return testing::AssertionFailure() << "the folder browser \"" << browser.Caption() << "\" has no OK";
    return browser.WaitForClose();
}

// Gives each test the folders in, in\sub and out below the temporary directory, and the common way
// from program start to an open batch dialog. A test must write in\a.bmp itself before calling
// OpenBatchDialog.
class BatchTest : public SkivTest {
protected:
    void SetUp() override {
        SkivTest::SetUp();
        CreateDirectoryA(Temp().File("in").c_str(), nullptr);
        CreateDirectoryA(Temp().File("in\\sub").c_str(), nullptr);
        CreateDirectoryA(Temp().File("out").c_str(), nullptr);
        // These two strings are what dialog texts, log lines and stored settings are compared
        // with, character by character, so they are put into the long form first.
        m_strIn = LongPath(Temp().File("in"));
        m_strOut = LongPath(Temp().File("out"));
    }

    // Opens in\a.bmp (strSize: "120 x 90"), draws the selection from ptFrom to
    // ptTo and opens the batch dialog from the File menu.
    testing::AssertionResult OpenBatchDialog(CDialogWindow* pBatch, const std::string& strSize = "120 x 90",
                                             POINT ptFrom = POINT{20, 10}, POINT ptTo = POINT{79, 59}) {
        testing::AssertionResult r = m_skiv.Start("in\\a.bmp", Temp().Path());
        if (!r) return r;
        // The assignment inside the condition keeps the failed result, so the caller sees the
        // message of the step that went wrong.
        if (!(r = m_skiv.WaitForCaption("a.bmp (" + strSize + ", 24ビットカラー) - skiv"))) return r;
        // Checked before the drag, while there is no selection yet: the command must be disabled
        // now and enabled afterwards.
        if (m_skiv.MenuItem(ID_FILE_BATCH).m_bEnabled)
            return testing::AssertionFailure() << "the batch command is enabled without a selection";
        if (!(r = m_skiv.Drag(ptFrom, ptTo))) return r;
        char szStatus[96];
        // Both corners belong to the selection, hence the + 1: from (20, 10) to (79, 59) is 79 -
        // 20 + 1 = 60 by 59 - 10 + 1 = 50, giving " 60 x 50 : (20, 10) - (79, 59)".
        wsprintfA(szStatus, " %d x %d : (%d, %d) - (%d, %d)", static_cast<int>(ptTo.x - ptFrom.x + 1),
                  static_cast<int>(ptTo.y - ptFrom.y + 1), static_cast<int>(ptFrom.x), static_cast<int>(ptFrom.y),
                  static_cast<int>(ptTo.x), static_cast<int>(ptTo.y));
        // Waiting for this text makes sure the selection has been taken over before the menu is
        // looked at again.
        if (!(r = m_skiv.WaitForStatusText(szStatus))) return r;
        const CMenuItem item = m_skiv.MenuItem(ID_FILE_BATCH);
        if (!item.m_bEnabled || item.m_strText != "バッチ処理(&B)")
            return testing::AssertionFailure() << "the batch command is not offered: " << item.m_strText;
        m_skiv.Command(ID_FILE_BATCH);
        return WaitForDialogByCaption(m_skiv, pBatch, kBatchCaption);
    }

    std::string m_strIn;
    std::string m_strOut;
};

TEST_F(BatchTest, FolderRunThenOverwriteAllThenCancel) {
    const std::vector<std::string> sources = {"a.bmp", "b.bmp", "c.bmp"};
    for (size_t i = 0; i < sources.size(); ++i)
        ASSERT_TRUE(Temp().Write("in\\" + sources[i], MakeBmp24(120, 90, Seeded(static_cast<int>(i) + 1))));
    ASSERT_TRUE(Temp().Write("in\\notes.txt", {'n', 'o'}));
    ASSERT_TRUE(Temp().Write("in\\sub\\inner.bmp", MakeBmp24(120, 90, Seeded(9))));
    // The save folder chosen last time; the browser opens there.
    ASSERT_TRUE(SetSetting("BatchSaveDirectory", m_strOut));
    // What 編集 → 余白を除外 accepted last: a run's margin removal would take it.
    ASSERT_TRUE(SetSetting("ColorPoint", 1));
    ASSERT_TRUE(SetSetting("ColorPointTolerance", 12));

    CDialogWindow batch;
    ASSERT_TRUE(OpenBatchDialog(&batch));
    EXPECT_EQ(batch.ItemText(IDC_BATCH_TARGET_FOLDER), m_strIn);
    EXPECT_EQ(batch.ItemText(IDC_BATCH_SELECTION), " 60 x 50 : (20, 10) - (79, 59)");
    EXPECT_EQ(batch.ItemText(IDC_BATCH_KIND), "すべての画像ファイル");
    EXPECT_EQ(batch.ItemCheck(IDC_BATCH_FOLDER_MODE), BST_CHECKED);
    EXPECT_FALSE(batch.IsItemEnabled(IDC_BATCH_FILES));
    EXPECT_TRUE(batch.IsItemEnabled(IDC_BATCH_KIND));

    ASSERT_TRUE(BrowseAndConfirm(m_skiv, batch, IDC_BATCH_BROWSE_TARGET_FOLDER));
    EXPECT_EQ(batch.ItemText(IDC_BATCH_TARGET_FOLDER), m_strIn);
    ASSERT_TRUE(BrowseAndConfirm(m_skiv, batch, IDC_BATCH_BROWSE_SAVE_FOLDER));
    EXPECT_EQ(batch.ItemText(IDC_BATCH_SAVE_FOLDER), m_strOut);
    ASSERT_TRUE(batch.Press(IDC_BATCH_FORMAT_PNG));
    ASSERT_TRUE(WaitUntil([&] { return batch.ItemCheck(IDC_BATCH_FORMAT_PNG) == BST_CHECKED; }));
    ASSERT_TRUE(batch.SetItemText(IDC_BATCH_SUFFIX, "_s"));
    // Beside 余白を除外, what its margin removal takes; greyed while it is off.
    EXPECT_EQ(batch.ItemText(IDC_BATCH_MARGIN_RULE), "右上点・許容差 12");
    EXPECT_FALSE(batch.IsItemEnabled(IDC_BATCH_MARGIN_RULE));
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXCLUDE_MARGINS));
    ASSERT_TRUE(WaitUntil([&] { return batch.IsItemEnabled(IDC_BATCH_MARGIN_RULE); }));
    WaitPainted(batch.Handle());
    Screenshot("batch_dialog", batch.Handle());
    // This run keeps the pictures whole.
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXCLUDE_MARGINS));
    ASSERT_TRUE(WaitUntil([&] { return !batch.IsItemEnabled(IDC_BATCH_MARGIN_RULE); }));

    const std::vector<std::string> order = ListedPictures(m_strIn);
    ASSERT_EQ(order.size(), sources.size());
    auto Output = [&](const std::string& strName) { return m_strOut + "\\" + BaseName(strName) + "_s.png"; };
    auto CheckOutputs = [&] {
        for (size_t i = 0; i < sources.size(); ++i)
            EXPECT_TRUE(HoldsRect(Output(sources[i]), Seeded(static_cast<int>(i) + 1), 20, 10, 60, 50));
    };

    // First run: every picture of the folder, nothing in the way.
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow log;
    ASSERT_TRUE(WaitForRunOver(m_skiv, &log));
    EXPECT_FALSE(IsWindowVisible(batch.Handle()));
    EXPECT_EQ(log.Caption(), "バッチ処理 - 実行(3/3)");
    Screenshot("batch_log_after", log.Handle());
    {
        std::vector<std::string> want;
        for (const std::string& strName : order) {
            want.push_back(m_strIn + "\\" + strName + "-->" + Output(strName));
            want.push_back("...OK");
        }
        want.push_back("...完了");
        want.push_back(" 3個のファイルをセーブしました");
        want.push_back("");
        EXPECT_EQ(LogLines(log), want);
    }
    ASSERT_TRUE(log.Press(IDCANCEL));
    ASSERT_TRUE(log.WaitForClose());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(batch.Handle()) != FALSE; }));
    CheckOutputs();
    EXPECT_FALSE(Temp().Exists("out\\inner_s.png"));
    EXPECT_FALSE(Temp().Exists("out\\notes_s.png"));

    // Second run over outputs spoilt meanwhile: overwrite all at the first question.
    for (const std::string& strName : sources) ASSERT_TRUE(Temp().Write("out\\" + BaseName(strName) + "_s.png", {'x'}));
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow question;
    ASSERT_TRUE(WaitForDialogByCaption(m_skiv, &question, kOverwriteCaption));
    EXPECT_EQ(question.ItemText(IDC_OVERWRITE_PATH), Output(order[0]));
    EXPECT_EQ(question.DefaultButton(), IDC_OVERWRITE_NO);
    // The log shows what the question is about.
    ASSERT_TRUE(WaitForDialogByCaption(m_skiv, &log, kRunCaption));
    EXPECT_EQ(LogLines(log), (std::vector<std::string>{m_strIn + "\\" + order[0] + "-->" + Output(order[0]), ""}));
    const std::vector<std::string> statics = question.StaticTexts();
    EXPECT_NE(std::find(statics.begin(), statics.end(), "このファイルは上書きされます\nよろしいですか?"),
              statics.end());
    EXPECT_EQ(question.ItemText(IDC_OVERWRITE_NO), "いいえ");
    EXPECT_EQ(question.ItemText(IDOK), "はい");
    EXPECT_EQ(question.ItemText(IDC_OVERWRITE_ALL), "すべて上書き");
    EXPECT_EQ(question.ItemText(IDCANCEL), "ｷｬﾝｾﾙ");
    Screenshot("batch_run_during_with_question");
    Screenshot("overwrite_question", question.Handle());
    ASSERT_TRUE(question.Press(IDC_OVERWRITE_ALL));
    ASSERT_TRUE(question.WaitForClose());
    ASSERT_TRUE(WaitForRunOver(m_skiv, &log));
    EXPECT_EQ(FindDialogByCaption(m_skiv, kOverwriteCaption), nullptr);
    {
        std::vector<std::string> want;
        for (const std::string& strName : order) {
            want.push_back(m_strIn + "\\" + strName + "-->" + Output(strName));
            want.push_back("...OK");
        }
        want.push_back("...完了");
        want.push_back(" 3個のファイルをセーブしました");
        want.push_back("");
        EXPECT_EQ(LogLines(log), want);
    }
    ASSERT_TRUE(log.Press(IDCANCEL));
    ASSERT_TRUE(log.WaitForClose());
    CheckOutputs();

    // Third run: a new run asks again; cancel ends it and writes nothing.
    std::vector<std::vector<uint8_t>> before(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        ASSERT_TRUE(Temp().Read("out\\" + BaseName(sources[i]) + "_s.png", &before[i]));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(batch.Handle()) != FALSE; }));
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    ASSERT_TRUE(WaitForDialogByCaption(m_skiv, &question, kOverwriteCaption));
    ASSERT_TRUE(question.Press(IDCANCEL));
    ASSERT_TRUE(question.WaitForClose());
    ASSERT_TRUE(WaitForRunOver(m_skiv, &log));
    EXPECT_EQ(LogLines(log), (std::vector<std::string>{m_strIn + "\\" + order[0] + "-->" + Output(order[0]),
                                                       "中断しました", " 0個のファイルをセーブしました", ""}));
    EXPECT_EQ(log.Caption(), "バッチ処理 - 実行(1/3)");
    for (size_t i = 0; i < sources.size(); ++i) {
        std::vector<uint8_t> after;
        ASSERT_TRUE(Temp().Read("out\\" + BaseName(sources[i]) + "_s.png", &after));
        EXPECT_EQ(after, before[i]) << sources[i];
    }
    ASSERT_TRUE(log.Press(IDCANCEL));
    ASSERT_TRUE(log.WaitForClose());

    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(batch.Handle()) != FALSE; }));
    ASSERT_TRUE(batch.Press(IDCANCEL));
    ASSERT_TRUE(batch.WaitForClose());
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    std::string strValue;
    ASSERT_TRUE(GetSetting("SaveFilenamePlus", &strValue));
    EXPECT_EQ(strValue, "_s");
    ASSERT_TRUE(GetSetting("BatchSaveDirectory", &strValue));
    EXPECT_EQ(strValue, m_strOut);
    DWORD dwValue = 0;
    ASSERT_TRUE(GetSetting("SaveFilterIndex", &dwValue));
    EXPECT_EQ(dwValue, 2u);
    ASSERT_TRUE(GetSetting("TargetMode", &dwValue));
    EXPECT_EQ(dwValue, 0u);
}

// Presses a check box once it is enabled (the one before it enables it).
testing::AssertionResult PressWhenEnabled(const CDialogWindow& dialog, int nId) {
    // The wait is needed because a control may become enabled only some time after the press on
    // the box before it.
    if (!WaitUntil([&] { return dialog.IsItemEnabled(nId); }))
        return testing::AssertionFailure() << "control " << nId << " stays disabled";
    if (!dialog.Press(nId)) return testing::AssertionFailure() << "could not press " << nId;
    // Success means the box ends up checked, so it is meant for boxes that start unchecked; the
    // caller sets their settings to 0 beforehand.
    if (!WaitUntil([&] { return dialog.ItemCheck(nId) == BST_CHECKED; }))
        return testing::AssertionFailure() << "control " << nId << " did not become checked";
    return testing::AssertionSuccess();
}

TEST_F(BatchTest, ConditionsNarrowAFolderOfMixedSizesAndDepths) {
    const ColorFn screen = Seeded(1);
    // Same ring around the selection, other pixels inside it.
    const ColorFn insideOnly = [&](int x, int y) {
        return x >= 20 && x < 80 && y >= 10 && y < 60 ? Seeded(5)(x, y) : screen(x, y);
    };
    // One pixel of the ring differs.
    const ColorFn ringDiffers = [&](int x, int y) { return x == 19 && y == 30 ? 0x123456u : screen(x, y); };
    ASSERT_TRUE(Temp().Write("in\\a.bmp", MakeBmp24(120, 90, screen)));
    ASSERT_TRUE(Temp().Write("in\\b.bmp", MakeBmp24(120, 90, insideOnly)));
    ASSERT_TRUE(Temp().Write("in\\c.bmp", MakeBmp24(100, 90, screen)));
    ASSERT_TRUE(Temp().Write("in\\d.bmp", MakeBmp(120, 90, 8)));
    ASSERT_TRUE(Temp().Write("in\\e.bmp", MakeBmp24(120, 90, ringDiffers)));
    ASSERT_TRUE(SetSetting("BatchSaveDirectory", m_strOut));
    ASSERT_TRUE(SetSetting("SaveFilenamePlus", std::string("_c")));
    ASSERT_TRUE(SetSetting("SaveFilterIndex", 1));
    for (const char* pszName : {"BatchOption", "ColorEqual", "SizeEqual", "ImageEqual"})
        ASSERT_TRUE(SetSetting(pszName, 0));
    ASSERT_TRUE(SetSetting("InsideImageFrame", 1));
    ASSERT_TRUE(SetSetting("ColorPoint", 3));
    ASSERT_TRUE(SetSetting("ColorPointTolerance", 20));

    CDialogWindow batch;
    ASSERT_TRUE(OpenBatchDialog(&batch));
    EXPECT_EQ(batch.ItemText(IDC_BATCH_MARGIN_RULE), "右下点・許容差 20");
    EXPECT_TRUE(batch.IsItemEnabled(IDC_BATCH_MARGIN_RULE));
    WaitPainted(batch.Handle());
    Screenshot("batch_dialog_bottom_right_20", batch.Handle());
    // The run below compares whole pictures: no margin removal.
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXCLUDE_MARGINS));
    ASSERT_TRUE(WaitUntil([&] { return !batch.IsItemEnabled(IDC_BATCH_MARGIN_RULE); }));
    ASSERT_TRUE(batch.Press(IDC_BATCH_CONDITIONS));
    CDialogWindow conditions;
    ASSERT_TRUE(WaitForDialogByCaption(m_skiv, &conditions, "条件の指定"));
    for (int nId : {IDC_CONDITION_COLOR_EQUAL, IDC_CONDITION_SIZE_EQUAL, IDC_CONDITION_IMAGE_EQUAL,
                    IDC_CONDITION_REGION_RING, IDC_CONDITION_REGION_OUTSIDE})
        EXPECT_FALSE(conditions.IsItemEnabled(nId)) << nId;
    EXPECT_EQ(conditions.ItemCheck(IDC_CONDITION_REGION_RING), BST_CHECKED);
    EXPECT_EQ(conditions.DefaultButton(), IDOK);
    for (int nId : {IDC_CONDITION_ON, IDC_CONDITION_COLOR_EQUAL, IDC_CONDITION_SIZE_EQUAL, IDC_CONDITION_IMAGE_EQUAL})
        ASSERT_TRUE(PressWhenEnabled(conditions, nId));
    ASSERT_TRUE(WaitUntil([&] { return conditions.IsItemEnabled(IDC_CONDITION_REGION_RING); }));
    WaitPainted(conditions.Handle());
    Screenshot("batch_conditions", conditions.Handle());
    ASSERT_TRUE(conditions.Press(IDOK));
    ASSERT_TRUE(conditions.WaitForClose());

    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow log;
    ASSERT_TRUE(WaitForRunOver(m_skiv, &log));
    const std::map<std::string, std::vector<std::string>> shapes = {
        {"a.bmp", {m_strIn + "\\a.bmp-->" + m_strOut + "\\a_c.bmp", "...OK"}},
        {"b.bmp", {m_strIn + "\\b.bmp-->" + m_strOut + "\\b_c.bmp", "...OK"}},
        {"c.bmp", {m_strIn + "\\c.bmp", "...画像のサイズが違います"}},
        {"d.bmp", {m_strIn + "\\d.bmp", "...色数が違います"}},
        {"e.bmp", {m_strIn + "\\e.bmp", "...選択範囲の周囲1ドット分のイメージに違いがありました"}},
    };
    std::vector<std::string> want;
    for (const std::string& strName : ListedPictures(m_strIn))
        for (const std::string& strLine : shapes.at(strName)) want.push_back(strLine);
    want.push_back("...完了");
    want.push_back(" 2個のファイルをセーブしました");
    want.push_back("");
    EXPECT_EQ(LogLines(log), want);
    ASSERT_TRUE(log.Press(IDCANCEL));
    ASSERT_TRUE(log.WaitForClose());
    EXPECT_TRUE(HoldsRect(m_strOut + "\\a_c.bmp", screen, 20, 10, 60, 50));
    EXPECT_TRUE(HoldsRect(m_strOut + "\\b_c.bmp", insideOnly, 20, 10, 60, 50));
    for (const char* pszName : {"out\\c_c.bmp", "out\\d_c.bmp", "out\\e_c.bmp"})
        EXPECT_FALSE(Temp().Exists(pszName)) << pszName;
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(batch.Handle()) != FALSE; }));
    ASSERT_TRUE(batch.Press(IDCANCEL));
    ASSERT_TRUE(batch.WaitForClose());
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    DWORD dwValue = 0;
    for (const char* pszName : {"BatchOption", "ColorEqual", "SizeEqual", "ImageEqual"}) {
        ASSERT_TRUE(GetSetting(pszName, &dwValue)) << pszName;
        EXPECT_EQ(dwValue, 1u) << pszName;
    }
}

// The test plug-in "hold" as the only plug-in skiv finds, from before it starts
// until the end of the test: the second picture it is asked for waits in its
// load, and the run with it, from WaitHeld until Release. Meanwhile the run
// certainly goes on, however fast the machine; skiv answers no message then.
class CPictureHold {
public:
    explicit CPictureHold(const CTempFolder& temp) : m_strFolder(temp.File("spi")) {
        char sz[64];
        wsprintfA(sz, "skiv-e2e-hold-%lu", GetCurrentProcessId());
        m_strName = sz;
        m_hHeld = CreateEventA(nullptr, TRUE, FALSE, (m_strName + "-held").c_str());
        m_hGo = CreateEventA(nullptr, TRUE, FALSE, (m_strName + "-go").c_str());
    }
    ~CPictureHold() {
        Release();
        SetEnvironmentVariableA("SKIV_SPI_HOLD", nullptr);
        if (m_hHeld) CloseHandle(m_hHeld);
        if (m_hGo) CloseHandle(m_hGo);
    }
    CPictureHold(const CPictureHold&) = delete;
    CPictureHold& operator=(const CPictureHold&) = delete;

    testing::AssertionResult Install() {
        if (!m_hHeld || !m_hGo) return testing::AssertionFailure() << "no events " << m_strName << "-held/-go";
        const std::string strFrom = skivtest::TestPluginFolder() + "\\hold.spi";
        if (!CreateDirectoryA(m_strFolder.c_str(), nullptr) ||
            !CopyFileA(strFrom.c_str(), (m_strFolder + "\\hold.spi").c_str(), FALSE))
            return testing::AssertionFailure() << "could not install " << strFrom;
        if (!m_value.Set(m_strFolder)) return testing::AssertionFailure() << "could not set the plug-in folder";
        SetEnvironmentVariableA("SKIV_SPI_HOLD", m_strName.c_str());
        return testing::AssertionSuccess();
    }
    testing::AssertionResult WaitHeld(DWORD nMs) const {
        if (WaitForSingleObject(m_hHeld, nMs) == WAIT_OBJECT_0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no picture was held within " << nMs << " ms";
    }
    void Release() const {
        if (m_hGo) SetEvent(m_hGo);
    }

private:
    std::string m_strFolder;
    std::string m_strName;
    HANDLE m_hHeld = nullptr;
    HANDLE m_hGo = nullptr;
    skivtest::CPluginFolderValue m_value;
};

// 中止 pressed while the run reads a picture: that file is finished and saved,
// and the run stops before the next one.
TEST_F(BatchTest, StopDuringARunOfFiftyFiles) {
    CPictureHold hold(Temp());
    ASSERT_TRUE(hold.Install());
    // a.bmp, open for the selection, and pictures that only the plug-in reads.
    const int nFiles = 50;
    ASSERT_TRUE(Temp().Write("in\\a.bmp", MakeBmp24(1000, 700, Seeded(0))));
    for (int i = 1; i < nFiles; ++i) {
        char sz[32];
        wsprintfA(sz, "in\\shot%02d.ppm", i);
        ASSERT_TRUE(Temp().Write(sz, MakePpm(1000, 700, Seeded(i))));
    }
    ASSERT_TRUE(SetSetting("BatchSaveDirectory", m_strOut));
    ASSERT_TRUE(SetSetting("SaveFilterIndex", 2));
    // The run stops after the second picture the plug-in reads.
    const std::vector<std::string> order = ListedPictures(m_strIn);
    ASSERT_EQ(order.size(), static_cast<size_t>(nFiles));
    size_t nHeld = 0;
    for (int nPlugin = 0; nHeld < order.size(); ++nHeld)
        if (order[nHeld].find(".ppm") != std::string::npos && ++nPlugin == 2) break;
    ASSERT_LT(nHeld + 1, order.size());

    CDialogWindow batch;
    ASSERT_TRUE(OpenBatchDialog(&batch, "1000 x 700", POINT{0, 0}, POINT{899, 599}));
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow log;
    ASSERT_TRUE(WaitForDialogByCaption(m_skiv, &log, kRunCaption));
    ASSERT_TRUE(hold.WaitHeld(60000));
    // Nothing here may wait for an answer of skiv's: it answers none until let go.
    EXPECT_FALSE(log.IsItemEnabled(IDCANCEL));
    Screenshot("batch_log_during");
    ASSERT_TRUE(log.Press(IDOK));
    hold.Release();
    ASSERT_TRUE(WaitForRunOver(m_skiv, &log));

    const size_t nSaved = nHeld + 1;
    std::vector<std::string> want;
    for (size_t i = 0; i < nSaved; ++i) {
        want.push_back(m_strIn + "\\" + order[i] + "-->" + m_strOut + "\\" + BaseName(order[i]) + ".png");
        want.push_back("...OK");
    }
    want.push_back("中断しました");
    want.push_back(" " + std::to_string(nSaved) + "個のファイルをセーブしました");
    want.push_back("");
    EXPECT_EQ(LogLines(log), want);
    // The caption counts the files begun: the stop came before the next one.
    char szCaption[64];
    wsprintfA(szCaption, "バッチ処理 - 実行(%d/%d)", static_cast<int>(nSaved), nFiles);
    EXPECT_EQ(log.Caption(), szCaption);
    Screenshot("batch_log_stopped", log.Handle());
    // Exactly the files logged as saved were written.
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(Temp().Exists("out\\" + BaseName(order[i]) + ".png"), i < nSaved) << order[i];
    EXPECT_TRUE(HoldsRect(m_strOut + "\\" + BaseName(order[nHeld]) + ".png",
                          Seeded(std::atoi(order[nHeld].c_str() + 4)), 0, 0, 900, 600));
    ASSERT_TRUE(log.Press(IDCANCEL));
    ASSERT_TRUE(log.WaitForClose());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(batch.Handle()) != FALSE; }));
    ASSERT_TRUE(batch.Press(IDCANCEL));
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
}

// Chooses files in the batch dialog's file chooser by typing their quoted names.
testing::AssertionResult ChooseFiles(const CSkiv& skiv, const CDialogWindow& batch, const std::string& strNames,
                                     HWND* phChooser) {
    CDialogWindow chooser;
    testing::AssertionResult r = WaitForDialogByCaption(skiv, &chooser, "ターゲットファイルの選択");
    if (!r) return r;
    // A chooser that comes again has the same caption, so only its handle tells it from the one
    // answered before. The wait ends at a window that is neither the old one nor null, which also
    // bridges the moment when no chooser is open.
    if (chooser.Handle() == *phChooser && !WaitUntil([&] {
            return (chooser.m_hWnd = FindDialogByCaption(skiv, "ターゲットファイルの選択")) != *phChooser &&
                   chooser.m_hWnd;
        }))
        return testing::AssertionFailure() << "the chooser did not come again";
    *phChooser = chooser.Handle();
    (void)batch;
    // The names are typed in quotes and separated by spaces, the form the file dialog takes for
    // several files at once.
    if (!chooser.SetItemText(FileDialogNameField(chooser), strNames))
        return testing::AssertionFailure() << "could not type the names";
    if (!chooser.Press(IDOK)) return testing::AssertionFailure() << "the chooser has no OK";
    return chooser.WaitForClose();
}

TEST_F(BatchTest, FilesModeWithFilesFromTheChooserAlsoWhenTheyDoNotFitItsBuffer) {
    ASSERT_TRUE(Temp().Write("in\\a.bmp", MakeBmp24(120, 90, Seeded(1))));
    std::vector<std::string> names;
    std::string strAll;
    size_t nChosenBytes = m_strIn.size() + 2;
    const int nFiles = 240;
    for (int i = 0; i < nFiles; ++i) {
        char sz[128];
        wsprintfA(sz, "picture_with_a_rather_long_name_that_makes_the_chosen_list_long_%04d.bmp", i);
        names.push_back(sz);
        ASSERT_TRUE(Temp().Write("in\\" + names.back(), MakeBmp24(120, 90, Seeded(i + 2))));
        strAll += "\"" + names.back() + "\" ";
        nChosenBytes += names.back().size() + 1;
    }
    // More than the chooser's first buffer of 16,384 bytes takes.
    ASSERT_GT(nChosenBytes, 16384u);
    ASSERT_TRUE(SetSetting("TargetMode", 1));
    ASSERT_TRUE(SetSetting("TargetFileDirectory", m_strIn));
    ASSERT_TRUE(SetSetting("BatchSaveDirectory", m_strOut));
    ASSERT_TRUE(SetSetting("SaveFilenamePlus", std::string("_f")));
    ASSERT_TRUE(SetSetting("SaveFilterIndex", 1));

    CDialogWindow batch;
    ASSERT_TRUE(OpenBatchDialog(&batch));
    EXPECT_EQ(batch.ItemCheck(IDC_BATCH_FILES_MODE), BST_CHECKED);
    EXPECT_TRUE(batch.IsItemEnabled(IDC_BATCH_FILES));
    EXPECT_FALSE(batch.IsItemEnabled(IDC_BATCH_KIND));

    HWND hChooser = nullptr;
    ASSERT_TRUE(batch.Press(IDC_BATCH_BROWSE_TARGET_FILES));
    ASSERT_TRUE(ChooseFiles(m_skiv, batch, "\"" + names[7] + "\" \"" + names[3] + "\"", &hChooser));
    HWND hList = GetDlgItem(batch.Handle(), IDC_BATCH_FILES);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageA(hList, CB_GETCOUNT, 0, 0) == 2; }));

    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow log;
    ASSERT_TRUE(WaitForRunOver(m_skiv, &log));
    auto Out = [&](int i) { return m_strOut + "\\" + BaseName(names[i]) + "_f.bmp"; };
    EXPECT_EQ(LogLines(log), (std::vector<std::string>{m_strIn + "\\" + names[3] + "-->" + Out(3), "...OK",
                                                       m_strIn + "\\" + names[7] + "-->" + Out(7), "...OK", "...完了",
                                                       " 2個のファイルをセーブしました", ""}));
    EXPECT_TRUE(HoldsRect(Out(3), Seeded(5), 20, 10, 60, 50));
    EXPECT_TRUE(HoldsRect(Out(7), Seeded(9), 20, 10, 60, 50));
    ASSERT_TRUE(log.Press(IDCANCEL));
    ASSERT_TRUE(log.WaitForClose());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(batch.Handle()) != FALSE; }));

    // All of them at once: they do not fit the first buffer, and every one reaches
    // the list (the two chosen before only once). A dialog that can only say they
    // did not fit (Windows) comes again with room for them, and is answered again;
    // under Wine, whose dialog writes them all whatever the buffer, the room is
    // made before it takes its OK.
    ASSERT_TRUE(batch.Press(IDC_BATCH_BROWSE_TARGET_FILES));
    ASSERT_TRUE(ChooseFiles(m_skiv, batch, strAll, &hChooser));
    HWND hAgain = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        return SendMessageA(hList, CB_GETCOUNT, 0, 0) == nFiles ||
               (hAgain = FindDialogByCaption(m_skiv, "ターゲットファイルの選択", hChooser)) != nullptr;
    })) << SendMessageA(hList, CB_GETCOUNT, 0, 0)
        << " files listed";
    if (hAgain) ASSERT_TRUE(ChooseFiles(m_skiv, batch, strAll, &hChooser));
    ASSERT_TRUE(WaitUntil([&] { return SendMessageA(hList, CB_GETCOUNT, 0, 0) == nFiles; }))
        << SendMessageA(hList, CB_GETCOUNT, 0, 0) << " files listed";
    ASSERT_TRUE(batch.Press(IDCANCEL));
    ASSERT_TRUE(batch.WaitForClose());
    ASSERT_TRUE(m_skiv.CloseAndExpectExit(0));
    std::string strFolder;
    ASSERT_TRUE(GetSetting("TargetFileDirectory", &strFolder));
    EXPECT_EQ(strFolder, m_strIn);
}

}  // namespace
}  // namespace e2e
