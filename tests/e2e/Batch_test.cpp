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
#include <string>
#include <vector>

#include "core/Dib.h"
#include "res/resource.h"

namespace e2e {
namespace {

const char kBatchCaption[] = "バッチ処理";
const char kRunCaption[] = "バッチ処理 - 実行";
const char kOverwriteCaption[] = "ファイルの上書き確認";

// A different picture for every seed.
ColorFn Seeded(int nSeed)
{
    return [nSeed](int x, int y) {
        return (static_cast<uint32_t>((x * 7 + nSeed * 40) & 0xFF) << 16) |
               (static_cast<uint32_t>((y * 11 + nSeed * 13) & 0xFF) << 8) |
               static_cast<uint32_t>((x + y + nSeed * 29) & 0xFF);
    };
}

struct CFindCaption {
    DWORD dwPid;
    std::string strPrefix;
    HWND hExcept;
    HWND hFound;
};

BOOL CALLBACK FindCaptionProc(HWND hWnd, LPARAM lParam)
{
    auto* p = reinterpret_cast<CFindCaption*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (dwPid != p->dwPid || hWnd == p->hExcept || !IsWindowVisible(hWnd))
        return TRUE;
    char szClass[64] = "";
    GetClassNameA(hWnd, szClass, sizeof(szClass));
    if (std::string(szClass) != "#32770")
        return TRUE;
    char sz[256] = "";
    GetWindowTextA(hWnd, sz, sizeof(sz));
    if (std::string(sz).compare(0, p->strPrefix.size(), p->strPrefix) != 0)
        return TRUE;
    p->hFound = hWnd;
    return FALSE;
}

// A visible dialog of skiv whose caption begins with strPrefix (any dialog for
// an empty prefix), other than hExcept.
HWND FindDialogByCaption(const CSkiv& skiv, const std::string& strPrefix, HWND hExcept = nullptr)
{
    CFindCaption find = {skiv.ProcessId(), strPrefix, hExcept, nullptr};
    EnumWindows(FindCaptionProc, reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

testing::AssertionResult WaitForDialogByCaption(const CSkiv& skiv, CDialogWindow* pDialog,
                                                const std::string& strPrefix, HWND hExcept = nullptr)
{
    HWND hFound = nullptr;
    if (!WaitUntil([&] { return (hFound = FindDialogByCaption(skiv, strPrefix, hExcept)) != nullptr; }))
        return testing::AssertionFailure() << "no dialog \"" << strPrefix << "...\" of skiv appeared";
    pDialog->m_hWnd = hFound;
    WaitPainted(hFound);
    return testing::AssertionSuccess();
}

// The log window once its run is over (閉じる enabled).
testing::AssertionResult WaitForRunOver(const CSkiv& skiv, CDialogWindow* pLog)
{
    testing::AssertionResult r = WaitForDialogByCaption(skiv, pLog, kRunCaption);
    if (!r)
        return r;
    if (!WaitUntil([&] { return pLog->IsItemEnabled(IDCANCEL); }, 60000))
        return testing::AssertionFailure() << "the run did not end; the log holds: " << pLog->ItemText(IDC_BATCH_LOG);
    WaitPainted(pLog->Handle());
    return testing::AssertionSuccess();
}

// The log's lines; the texts end with a line break, so the last is empty.
std::vector<std::string> LogLines(const CDialogWindow& log)
{
    std::vector<std::string> lines;
    const std::string strText = log.ItemText(IDC_BATCH_LOG);
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = strText.find("\r\n", nStart);
        lines.push_back(strText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
        if (nEnd == std::string::npos)
            break;
        nStart = nEnd + 2;
    }
    return lines;
}

// The names the run takes from the folder, in the order the listing gives them.
std::vector<std::string> ListedPictures(const std::string& strFolder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((strFolder + "\\*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::string strName = fd.cFileName;
        const size_t nDot = strName.rfind('.');
        const std::string strExt = nDot == std::string::npos ? "" : strName.substr(nDot);
        if (strExt == ".bmp" || strExt == ".png")
            names.push_back(strName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

std::string BaseName(const std::string& strName)
{
    return strName.substr(0, strName.find('.'));
}

// Presses a folder button of the batch dialog and confirms the folder browser as
// it opens, at the folder it preselects.
testing::AssertionResult BrowseAndConfirm(const CSkiv& skiv, const CDialogWindow& batch, int nButton)
{
    if (!batch.Press(nButton))
        return testing::AssertionFailure() << "could not press button " << nButton;
    CDialogWindow browser;
    testing::AssertionResult r = WaitForDialogByCaption(skiv, &browser, "", batch.Handle());
    if (!r)
        return r;
    if (!browser.Press(IDOK))
        return testing::AssertionFailure() << "the folder browser \"" << browser.Caption() << "\" has no OK";
    return browser.WaitForClose();
}

class BatchTest : public SkivTest {
protected:
    void SetUp() override
    {
        SkivTest::SetUp();
        CreateDirectoryA(Temp().File("in").c_str(), nullptr);
        CreateDirectoryA(Temp().File("in\\sub").c_str(), nullptr);
        CreateDirectoryA(Temp().File("out").c_str(), nullptr);
        m_strIn = LongPath(Temp().File("in"));
        m_strOut = LongPath(Temp().File("out"));
    }

    // Opens in\a.bmp, draws the selection (20, 10) - (79, 59) and opens the batch
    // dialog from the File menu.
    testing::AssertionResult OpenBatchDialog(CDialogWindow* pBatch)
    {
        testing::AssertionResult r = m_skiv.Start("in\\a.bmp", Temp().Path());
        if (!r)
            return r;
        if (!(r = m_skiv.WaitForCaption("a.bmp (120 x 90, 24ビットカラー) - skiv")))
            return r;
        if (m_skiv.MenuItem(ID_FILE_BATCH).m_bEnabled)
            return testing::AssertionFailure() << "the batch command is enabled without a selection";
        if (!(r = m_skiv.Drag(POINT{20, 10}, POINT{79, 59})))
            return r;
        if (!(r = m_skiv.WaitForStatusText(" 60 x 50 : (20, 10) - (79, 59)")))
            return r;
        const CMenuItem item = m_skiv.MenuItem(ID_FILE_BATCH);
        if (!item.m_bEnabled || item.m_strText != "バッチ処理(&B)")
            return testing::AssertionFailure() << "the batch command is not offered: " << item.m_strText;
        m_skiv.Command(ID_FILE_BATCH);
        return WaitForDialogByCaption(m_skiv, pBatch, kBatchCaption);
    }

    std::string m_strIn;
    std::string m_strOut;
};

TEST_F(BatchTest, FolderRunThenOverwriteAllThenCancel)
{
    const std::vector<std::string> sources = {"a.bmp", "b.bmp", "c.bmp"};
    for (size_t i = 0; i < sources.size(); ++i)
        ASSERT_TRUE(Temp().Write("in\\" + sources[i], MakeBmp24(120, 90, Seeded(static_cast<int>(i) + 1))));
    ASSERT_TRUE(Temp().Write("in\\notes.txt", {'n', 'o'}));
    ASSERT_TRUE(Temp().Write("in\\sub\\inner.bmp", MakeBmp24(120, 90, Seeded(9))));
    // The save folder chosen last time; the browser opens there.
    ASSERT_TRUE(SetSetting("BatchSaveDirectory", m_strOut));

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
    WaitPainted(batch.Handle());
    Screenshot("batch_dialog");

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
    Screenshot("batch_log_after");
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
    for (const std::string& strName : sources)
        ASSERT_TRUE(Temp().Write("out\\" + BaseName(strName) + "_s.png", {'x'}));
    ASSERT_TRUE(batch.Press(IDC_BATCH_EXECUTE));
    CDialogWindow question;
    ASSERT_TRUE(WaitForDialogByCaption(m_skiv, &question, kOverwriteCaption));
    EXPECT_EQ(question.ItemText(IDC_OVERWRITE_PATH), Output(order[0]));
    EXPECT_EQ(question.DefaultButton(), IDC_OVERWRITE_NO);
    const std::vector<std::string> statics = question.StaticTexts();
    EXPECT_NE(std::find(statics.begin(), statics.end(), "このファイルは上書きされます\nよろしいですか?"),
              statics.end());
    EXPECT_EQ(question.ItemText(IDC_OVERWRITE_NO), "いいえ");
    EXPECT_EQ(question.ItemText(IDOK), "はい");
    EXPECT_EQ(question.ItemText(IDC_OVERWRITE_ALL), "すべて上書き");
    EXPECT_EQ(question.ItemText(IDCANCEL), "ｷｬﾝｾﾙ");
    Screenshot("batch_run_during_with_question");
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

}  // namespace
}  // namespace e2e
