// The batch dialogs in-process, made from the program's own resources: the
// conditions' enabling chain and copies that reach the batch dialog only on OK;
// the overwrite question's four answers, Enter and Escape; the batch dialog's
// settings in and out, kind list, file list, file chooser and folder buttons; the
// checks of Execute in their order; runs with their log window, its stop and close
// buttons, the quit message, and the log that restarts when full. Modal dialogs are
// worked by a script that runs from a timer inside their message loops.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "InProcessShell.h"
#include "batch/BatchConditionDlg.h"
#include "batch/BatchDlg.h"
#include "batch/BatchRunDlg.h"
#include "batch/BatchSeams.h"
#include "batch/OverwriteDlg.h"
#include "core/ProcessorPool.h"
#include "formats/Dib.h"
#include "formats/PngOptions.h"
#include "formats/SusiePlugin.h"
#include "document/BMPSkivDoc.h"
#include "document/StatusSink.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "ui/App.h"
#include "ui/ScriptedPrompts.h"
#include "ui/Wnd.h"

namespace {

using skivtest::DrainQueue;
using skivtest::TempPath;
using skivtest::WriteBmp24;

// ------------------------------------------------------------------ dialog script

// Steps that run one after another from a thread timer, each once a visible
// dialog of this thread with its caption (a prefix of it when bPrefix) is up and
// its ready() holds. A step marks itself done before it acts, so an act that
// starts a message loop of its own lets the next steps run inside it. A script
// that stalls for 20 s ends every dialog and posts a quit, so a broken test
// fails instead of hanging.
class CDialogScript {
public:
    // One scripted action. strCaption is compared with the whole window text, or with its
    // beginning when bPrefix is set. ready is optional: without it the act runs at the first tick
    // that finds the dialog visible. Both functions get the handle of the dialog that was found,
    // so steps need not know it beforehand.
    struct CStep {
        std::string strCaption;
        bool bPrefix;
        std::function<bool(HWND)> ready;
        std::function<void(HWND)> act;
    };

    // A timer without a window is delivered through whatever message loop this thread is running,
    // so it also fires inside the loops of DoModal. The script therefore has to exist before the
    // modal call. One script lives at a time: a second one made meanwhile would take over
    // s_pCurrent, and the first one's steps would stop.
    CDialogScript() {
        s_pCurrent = this;
        m_dwStart = ::GetTickCount();
        m_nTimer = ::SetTimer(nullptr, 0, 5, &CDialogScript::Tick);
    }
    // The timer is stopped before the pointer is cleared. A timer message that was already under
    // way then finds a null s_pCurrent in Tick and does nothing, instead of reaching a destroyed
    // script.
    ~CDialogScript() {
        ::KillTimer(nullptr, m_nTimer);
        // Tests that run several cases make the script inside the loop body, so this null is set
        // before the next case's constructor puts its own pointer there.
        s_pCurrent = nullptr;
        // A quit posted by the watchdog ends no loop here.
        MSG msg;
        // The filter takes quit messages alone; whatever else is queued stays for the next loop. A
        // test that wants to see the quit message itself has to look for it while its script is
        // still alive.
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }

    // Appends a step and returns the script, so calls can be chained or added one by one under a
    // condition. Steps are added before the dialog runs and not from inside an act: Tick holds a
    // reference into m_steps while the act runs, and a push_back may move the elements.
    CDialogScript& On(const std::string& strCaption, std::function<void(HWND)> act,
                      std::function<bool(HWND)> ready = nullptr, bool bPrefix = false) {
        m_steps.push_back({strCaption, bPrefix, std::move(ready), std::move(act)});
        return *this;
    }
    // True when the last step was started and the watchdog stayed quiet. A step counts from just
    // before its act, so this is asked after DoModal has returned, when the acts have unwound too.
    bool Done() const { return m_nNext == m_steps.size() && !m_bTimedOut; }
    bool TimedOut() const { return m_bTimedOut; }
    // Printed when Done() fails: the value is the index of the step the script was waiting for.
    // With 2, the first two steps ran and the third never found its dialog or its ready() never
    // held.
    size_t StepsRun() const { return m_nNext; }

    // Looks through this thread's top-level windows and gives the first match or null. It needs no
    // script, so tests also call it to show that the log window is not there. The return value of
    // the enumeration says nothing useful here, because FindProc stops it on success; the answer
    // is in hFound.
    static HWND FindDialog(const std::string& strCaption, bool bPrefix) {
        CFind find = {&strCaption, bPrefix, nullptr};
        ::EnumThreadWindows(::GetCurrentThreadId(), &CDialogScript::FindProc, reinterpret_cast<LPARAM>(&find));
        return find.hFound;
    }

private:
    // Carries the question into FindProc and the answer back through its one LPARAM. The caption
    // is pointed to, not copied, which holds because the enumeration ends before FindDialog
    // returns.
    struct CFind {
        const std::string* pCaption;
        bool bPrefix;
        HWND hFound;
    };
    static BOOL CALLBACK FindProc(HWND hWnd, LPARAM lParam) {
        auto* p = reinterpret_cast<CFind*>(lParam);
        // Texts longer than the buffers are cut. A class name cut to 15 characters still cannot
        // equal the six characters compared below, and the captions used here are far shorter than
        // 255 bytes.
        char szClass[16] = "", szText[256] = "";
        ::GetClassNameA(hWnd, szClass, sizeof(szClass));
        ::GetWindowTextA(hWnd, szText, sizeof(szText));
        const std::string strText = szText;
        // The whole-text comparison is what keeps a step for the batch dialog from picking the log
        // window, whose caption begins with the same words. With a prefix, a window text shorter
        // than the caption does not match, since compare then sees strings of different length.
        const bool bMatch =
            p->bPrefix ? strText.compare(0, p->pCaption->size(), *p->pCaption) == 0 : strText == *p->pCaption;
        // "#32770" is the system's window class for dialogs. The visibility test matters for runs:
        // the batch dialog is hidden while its log window is up, so a step that names the batch
        // dialog waits until it is shown again.
        if (std::string(szClass) == "#32770" && ::IsWindowVisible(hWnd) && bMatch) {
            p->hFound = hWnd;
            return FALSE;
        }
        return TRUE;
    }
    // Used by the watchdog. It goes on to the next window after each dialog, because modal dialogs
    // may be nested and each of their loops has to end before control gets back to the test.
    static BOOL CALLBACK EndProc(HWND hWnd, LPARAM) {
        char sz[16] = "";
        ::GetClassNameA(hWnd, sz, sizeof(sz));
        if (std::string(sz) == "#32770") ::EndDialog(hWnd, IDCANCEL);
        return TRUE;
    }
    // Starts at most one step itself; a tick that arrives in a message loop opened by the act can
    // start the next one. A timer procedure gets no pointer of its own, so the script is found
    // through s_pCurrent. A step that cannot run yet is simply tried again at the next tick.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        CDialogScript* p = s_pCurrent;
        if (!p || p->m_bTimedOut) return;
        // The 20 s count from the last step started, or from the constructor, not over the whole
        // script. The unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to
        // 0x00000010 it gives 0x20, 32 ms.
        if (::GetTickCount() - p->m_dwStart > 20000) {
            // Set before the dialogs are ended, so that ticks arriving while their loops unwind
            // return at once, and Done() stays false even if all the steps had run.
            p->m_bTimedOut = true;
            ::EnumThreadWindows(::GetCurrentThreadId(), &CDialogScript::EndProc, 0);
            ::PostQuitMessage(99);
            return;
        }
        // Comes after the watchdog's check on purpose: a dialog that stays open after the last
        // step is still ended when the time is up.
        if (p->m_nNext >= p->m_steps.size()) return;
        // Valid through the act although m_nNext moves on below, since the reference names the
        // element itself. This is also why m_steps must not grow while an act runs.
        const CStep& step = p->m_steps[p->m_nNext];
        HWND hDlg = FindDialog(step.strCaption, step.bPrefix);
        // ready() is asked only once the dialog was found, so it may use the handle without
        // checking it. It is called again at each tick until it holds and should not change
        // anything.
        if (!hDlg || (step.ready && !step.ready(hDlg))) return;
        ++p->m_nNext;
        // Gives the next step its own full waiting time. It is set before the act, so a step that
        // runs inside the act's own message loop is timed correctly as well.
        p->m_dwStart = ::GetTickCount();
        step.act(hDlg);
    }

    // The script the timer works for, null between scripts. It needs no lock, since the timer is
    // delivered on the thread that made it.
    static CDialogScript* s_pCurrent;
    std::vector<CStep> m_steps;
    size_t m_nNext = 0;
    // Tick count of the last progress, from which the watchdog measures.
    DWORD m_dwStart = 0;
    UINT_PTR m_nTimer = 0;
    bool m_bTimedOut = false;
};
CDialogScript* CDialogScript::s_pCurrent = nullptr;

// kBatch is the beginning of kRun, so the batch dialog has to be looked up by its whole caption.
// The log window is looked up by prefix instead, because the run adds its count, as in "(2/2)", to
// the caption.
const char kBatch[] = "バッチ処理";
const char kRun[] = "バッチ処理 - 実行";
const char kConditions[] = "条件の指定";
const char kOverwrite[] = "ファイルの上書き確認";

// A control's text as bytes in the ANSI code page. The buffer has one byte more than the length
// for the terminator, which the last resize cuts off again: a text of 5 gets 6 bytes and comes
// back as 5. An empty control gives an empty string.
std::string Text(HWND hDlg, int nID) {
    HWND h = ::GetDlgItem(hDlg, nID);
    const int n = ::GetWindowTextLengthA(h);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ::GetWindowTextA(h, &s[0], n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}
void SetText(HWND hDlg, int nID, const std::string& s) { ::SetDlgItemTextA(hDlg, nID, s.c_str()); }
// A click as the user makes it: nothing happens on a disabled button.
void Click(HWND hDlg, int nID) { ::PostMessageA(::GetDlgItem(hDlg, nID), BM_CLICK, 0, 0); }
// A button in the indeterminate state counts as not checked.
bool Checked(HWND hDlg, int nID) { return ::IsDlgButtonChecked(hDlg, nID) == BST_CHECKED; }
// Looks at the control's own enabled state, which is what the dialogs switch. RunOver() below
// builds on it to tell when a run has ended.
bool Enabled(HWND hDlg, int nID) { return ::IsWindowEnabled(::GetDlgItem(hDlg, nID)) != FALSE; }
// A key pressed in the control that has the focus now.
void PostKey(UINT nVk) {
    // The keys are posted rather than sent because Enter and Escape get their dialog meaning,
    // default button and cancel, in the dialog's message loop, before the control sees them. Sent
    // straight to the control they would pass that loop by. The focus has to be set before this is
    // called.
    HWND h = ::GetFocus();
    ::PostMessageA(h, WM_KEYDOWN, nVk, 1);
    ::PostMessageA(h, WM_KEYUP, nVk, 0xC0000001);
}

// The entries of a combo box's list.
std::vector<std::string> ListEntries(HWND hDlg, int nID) {
    // Entries come in the list's own order, so the tests see the sorting too. The length the combo
    // box reports leaves out the terminator, hence the extra byte that is cut off after reading.
    // An empty list gives an empty vector.
    std::vector<std::string> v;
    const int n = static_cast<int>(::SendDlgItemMessageA(hDlg, nID, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const LRESULT nLen = ::SendDlgItemMessageA(hDlg, nID, CB_GETLBTEXTLEN, i, 0);
        std::string s(static_cast<size_t>(nLen) + 1, '\0');
        ::SendDlgItemMessageA(hDlg, nID, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&s[0]));
        s.resize(static_cast<size_t>(nLen));
        v.push_back(s);
    }
    return v;
}
// The index of the chosen entry, or -1 (CB_ERR) when none is chosen.
int ListSelection(HWND hDlg, int nID) { return static_cast<int>(::SendDlgItemMessageA(hDlg, nID, CB_GETCURSEL, 0, 0)); }

// The edit part of the simple file-list combo box.
HWND FileListEdit(HWND hDlg) { return ::FindWindowExA(::GetDlgItem(hDlg, IDC_BATCH_FILES), nullptr, "Edit", nullptr); }

// Splits at each CR LF and keeps what follows the last one, even when that is empty. "a\r\nb\r\n"
// gives "a", "b" and "", which is why the expected logs below end with an empty string. An empty
// text gives one empty line.
std::vector<std::string> Lines(const std::string& strText) {
    std::vector<std::string> lines;
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = strText.find("\r\n", nStart);
        // At the last line nEnd is npos, and the count is then npos as well, which makes substr
        // take the rest. Subtracting nStart from npos is avoided.
        lines.push_back(strText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
        if (nEnd == std::string::npos) return lines;
        nStart = nEnd + 2;
    }
}

std::string CurrentFolder() {
    char sz[MAX_PATH + 1] = "";
    ::GetCurrentDirectoryA(sizeof(sz), sz);
    return sz;
}

// Five pairs of description and pattern, so the kind list has the indexes 0 to 4. The stored
// filter index counts from one: a setting of 4 is list entry 3, JPEG.
const char kFilter[] =
    "すべての画像ファイル|*.bmp;*.png|(*.bmp) BMP|*.bmp|(*.png) PNG|*.png|JPEG|*.jpg;*.jpeg|(*.*) すべてのファイル|*.*||";

// A colour worked out from the position, so a crop can be checked against the place it was cut
// from. Pattern(5, 6) is RGB(45, 30, 11), and one pixel to the right red is 54 already, so a crop
// shifted by a single pixel shows.
COLORREF Pattern(int x, int y) { return RGB((x * 9) & 0xFF, (y * 5) & 0xFF, (x + y) & 0xFF); }

// ------------------------------------------------------------------ fixture

class BatchDialogTest : public ::testing::Test {
protected:
    // The scripted prompts are installed before the app exists, so questions asked from then on go
    // to m_prompts instead of opening boxes. A failed ASSERT leaves just this function; a derived
    // SetUp has to ask HasFatalFailure() before it goes on.
    void SetUp() override {
        m_pScope = std::make_unique<CPromptsScope>(&m_prompts);
        m_pApp = std::make_unique<CUiApp>("skiv");
        m_pApp->m_bQuitOnMainClose = false;
        m_pApp->Enable3dControlsStatic();
        ASSERT_TRUE(m_dir.Ok());
        m_strFolder = m_dir.Root();
        m_strCurrentBefore = CurrentFolder();
    }
    // The current directory goes back first, because a test may have moved the process into its
    // own folder, and Windows does not remove a folder that is some process's current one. m_dir
    // is removed later, with the fixture. The app and the prompts then go in the reverse order of
    // SetUp.
    void TearDown() override {
        ::SetCurrentDirectoryA(m_strCurrentBefore.c_str());
        m_pApp.reset();
        m_pScope.reset();
        DrainQueue();
    }
    std::string Sub(const std::string& strName) const { return m_strFolder + "\\" + strName; }

    // A batch dialog over a 40 x 30 picture with the selection (5, 6) - (24, 20).
    void Fill(CBatchDlg& dlg) {
        // Tests call Fill once for each of their cases, so the picture of the case before is given
        // up first. The file exists just long enough to be loaded: afterwards the dialog has the
        // picture in memory alone, and the test folder holds nothing the test did not put there
        // itself.
        m_picture.Free();
        const std::string strPicture = Sub("screen.bmp");
        ASSERT_TRUE(WriteBmp24(strPicture, 40, 30, Pattern));
        ASSERT_EQ(m_picture.Load(strPicture.c_str()), 0);
        ::DeleteFileA(strPicture.c_str());
        // The dialog keeps pointers to the filter and to the picture, not copies of what they
        // point to. Both outlive it: the filter is a constant of this file and the picture a
        // member of the fixture.
        dlg.m_pszFilter = kFilter;
        dlg.m_pPicture = &m_picture;
        // Right and bottom lie one past the last pixel, as in any Windows rectangle. The crop is
        // 25 - 5 = 20 wide and 21 - 6 = 15 high, the size the run tests expect of their outputs.
        dlg.m_rcSelection = CRect(5, 6, 25, 21);
        dlg.m_nTargetMode = 0;
        dlg.m_nFormat = 0;
    }

    // Declared before the scope and the app, so it is destroyed after them and stays valid for as
    // long as they can reach it. Its records pile up through a test; tests with several cases
    // clear them before each one.
    CScriptedPrompts m_prompts;
    std::unique_ptr<CPromptsScope> m_pScope;
    std::unique_ptr<CUiApp> m_pApp;
    skivtest::CBatchDir m_dir;  // removed with everything in it after the test
    std::string m_strFolder;
    std::string m_strCurrentBefore;
    CDib m_picture;
};

// ------------------------------------------------------------------ conditions

TEST_F(BatchDialogTest, ConditionsEnableInAChainWhateverTheirChecks) {
    // The four low bits are the four check boxes, so the 16 rounds cover each combination. With 7
    // (conditions, colour and size on, image off) the image box is enabled, while the region
    // buttons and the tolerance controls are disabled.
    for (int nFlags = 0; nFlags < 16; ++nFlags) {
        const bool bOn = nFlags & 1, bColor = nFlags & 2, bSize = nFlags & 4, bImage = nFlags & 8;
        CBatchConditionDlg dlg;
        dlg.m_bConditions = bOn;
        dlg.m_bColorEqual = bColor;
        dlg.m_bSizeEqual = bSize;
        dlg.m_bImageEqual = bImage;
        // Region 1 is the "outside" button and 0 the "ring" button. Multiples of 3 take the first,
        // so the choice varies independently of the check boxes.
        dlg.m_nImageRegion = nFlags % 3 == 0 ? 1 : 0;
        // Gives each round another number to show, from 0 to 150, all inside the range of 0 to
        // 255.
        dlg.m_nImageTolerance = nFlags * 10;
        // Made modeless: the test reads the state right after creation and needs no message loop
        // and no script. It has to destroy the window itself at the end of the round for the same
        // reason.
        ASSERT_TRUE(dlg.Create());
        HWND h = dlg.m_hWnd;
        SCOPED_TRACE(nFlags);
        EXPECT_TRUE(Enabled(h, IDC_CONDITION_ON));
        EXPECT_EQ(Enabled(h, IDC_CONDITION_COLOR_EQUAL), bOn);
        EXPECT_EQ(Enabled(h, IDC_CONDITION_SIZE_EQUAL), bOn);
        EXPECT_EQ(Enabled(h, IDC_CONDITION_IMAGE_EQUAL), bOn && bColor && bSize);
        EXPECT_EQ(Enabled(h, IDC_CONDITION_REGION_RING), bOn && bColor && bSize && bImage);
        EXPECT_EQ(Enabled(h, IDC_CONDITION_REGION_OUTSIDE), bOn && bColor && bSize && bImage);
        // The tolerance belongs to the pixel comparison, with its label, spin,
        // range and the words that it serves both regions.
        for (int nID : {IDC_CONDITION_TOLERANCE_LABEL, IDC_CONDITION_TOLERANCE, IDC_SPIN_CONDITION_TOLERANCE,
                        IDC_CONDITION_TOLERANCE_RANGE, IDC_CONDITION_TOLERANCE_BOTH})
            EXPECT_EQ(Enabled(h, nID), bOn && bColor && bSize && bImage) << nID;
        EXPECT_EQ(Text(h, IDC_CONDITION_TOLERANCE_RANGE), "0～255");
        EXPECT_EQ(Text(h, IDC_CONDITION_TOLERANCE), std::to_string(nFlags * 10));
        // Disabled boxes still show what the members hold.
        EXPECT_EQ(Checked(h, IDC_CONDITION_ON), bOn);
        // The three boxes show their members even where the chain has disabled them; enabling and
        // checking are separate, and a change that cleared a disabled box would lose the user's
        // choice.
        EXPECT_EQ(Checked(h, IDC_CONDITION_COLOR_EQUAL), bColor);
        EXPECT_EQ(Checked(h, IDC_CONDITION_SIZE_EQUAL), bSize);
        EXPECT_EQ(Checked(h, IDC_CONDITION_IMAGE_EQUAL), bImage);
        EXPECT_EQ(Checked(h, IDC_CONDITION_REGION_OUTSIDE), nFlags % 3 == 0);
        EXPECT_EQ(Checked(h, IDC_CONDITION_REGION_RING), nFlags % 3 != 0);
        dlg.DestroyWindow();
    }
}

// Uses one modeless dialog and clicks through it step by step. After each click it checks both the
// members, which follow at once, and the enabled state of the controls further down the chain.
TEST_F(BatchDialogTest, TogglingAConditionDisablesTheOnesAfterItAndKeepsTheirValues) {
    CBatchConditionDlg dlg;
    dlg.m_bConditions = dlg.m_bColorEqual = dlg.m_bSizeEqual = dlg.m_bImageEqual = true;
    dlg.m_nImageRegion = 1;
    ASSERT_TRUE(dlg.Create());
    HWND h = dlg.m_hWnd;
    // The click is sent, so its handler has finished when the call returns. The queue is emptied
    // afterwards for anything the handler posted.
    auto click = [&](int nID) {
        ::SendMessageA(::GetDlgItem(h, nID), BM_CLICK, 0, 0);
        DrainQueue();
    };
    click(IDC_CONDITION_ON);
    EXPECT_FALSE(dlg.m_bConditions);
    for (int nID : {IDC_CONDITION_COLOR_EQUAL, IDC_CONDITION_SIZE_EQUAL, IDC_CONDITION_IMAGE_EQUAL,
                    IDC_CONDITION_REGION_RING, IDC_CONDITION_REGION_OUTSIDE})
        EXPECT_FALSE(Enabled(h, nID)) << nID;
    // Switching the conditions off must leave the other members alone, or switching them on again
    // would not bring the former state back.
    EXPECT_TRUE(dlg.m_bColorEqual && dlg.m_bSizeEqual && dlg.m_bImageEqual);
    click(IDC_CONDITION_ON);
    for (int nID : {IDC_CONDITION_COLOR_EQUAL, IDC_CONDITION_SIZE_EQUAL, IDC_CONDITION_IMAGE_EQUAL,
                    IDC_CONDITION_REGION_RING, IDC_CONDITION_REGION_OUTSIDE})
        EXPECT_TRUE(Enabled(h, nID)) << nID;
    // Colour and size stand side by side in the chain: neither needs the other. Switching size off
    // therefore leaves colour enabled, but disables the image comparison and, with it, the region
    // buttons.
    click(IDC_CONDITION_SIZE_EQUAL);
    EXPECT_FALSE(dlg.m_bSizeEqual);
    EXPECT_TRUE(Enabled(h, IDC_CONDITION_COLOR_EQUAL));
    EXPECT_FALSE(Enabled(h, IDC_CONDITION_IMAGE_EQUAL));
    EXPECT_FALSE(Enabled(h, IDC_CONDITION_REGION_RING));
    EXPECT_TRUE(Checked(h, IDC_CONDITION_IMAGE_EQUAL));
    click(IDC_CONDITION_SIZE_EQUAL);
    // Possible only now that size is back on, since the region buttons need the whole chain before
    // them. The click shows in m_nImageRegion at once, going from 1 to 0.
    click(IDC_CONDITION_REGION_RING);
    EXPECT_EQ(dlg.m_nImageRegion, 0);
    dlg.DestroyWindow();
}

// Opens the conditions twice from one batch dialog, first leaving with Cancel and then with OK.
// The members of the batch dialog are compared in between and at the end, which shows that the
// conditions dialog works on copies.
TEST_F(BatchDialogTest, ConditionsReachTheBatchDialogOnlyOnOk) {
    CBatchDlg dlg;
    Fill(dlg);
    dlg.m_bConditions = true;
    dlg.m_bColorEqual = true;
    dlg.m_bSizeEqual = false;
    dlg.m_bImageEqual = false;
    dlg.m_nImageRegion = 0;
    dlg.m_nImageTolerance = 5;
    bool bAfterCancel = false;
    std::string strShown;
    CDialogScript script;
    // The click is posted, so this act returns before the conditions' own modal loop starts.
    // Posted messages are taken before a timer message, so the click is handled before the next
    // step looks for its dialog.
    script.On(kBatch, [](HWND h) { Click(h, IDC_BATCH_CONDITIONS); })
        .On(kConditions,
            [&](HWND h) {
                // Read before anything is changed: the field has to show the 5 the batch dialog
                // holds.
                strShown = Text(h, IDC_CONDITION_TOLERANCE);
                ::SendMessageA(::GetDlgItem(h, IDC_CONDITION_ON), BM_CLICK, 0, 0);
                SetText(h, IDC_CONDITION_TOLERANCE, "40");
                Click(h, IDCANCEL);
            })
        .On(kBatch,
            [&](HWND h) {
                // Evaluated between the two visits. The Cancel before it came after a changed
                // check box and a typed 40, so any value copied too early would make this false.
                bAfterCancel =
                    dlg.m_bConditions && dlg.m_bColorEqual && !dlg.m_bSizeEqual && dlg.m_nImageTolerance == 5;
                Click(h, IDC_BATCH_CONDITIONS);
            })
        .On(kConditions,
            [](HWND h) {
                ::SendMessageA(::GetDlgItem(h, IDC_CONDITION_SIZE_EQUAL), BM_CLICK, 0, 0);
                ::SendMessageA(::GetDlgItem(h, IDC_CONDITION_IMAGE_EQUAL), BM_CLICK, 0, 0);
                ::SendMessageA(::GetDlgItem(h, IDC_CONDITION_REGION_OUTSIDE), BM_CLICK, 0, 0);
                // The three clicks before this follow the chain. Size has to be on before the
                // image box is enabled, and the image box before the region button; in another
                // order a click would meet a disabled button and do nothing.
                SetText(h, IDC_CONDITION_TOLERANCE, "12");
                Click(h, IDOK);
            })
        .On(kBatch, [](HWND h) { Click(h, IDCANCEL); });
    dlg.DoModal();
    ASSERT_TRUE(script.Done()) << script.StepsRun();
    EXPECT_EQ(strShown, "5");
    EXPECT_TRUE(bAfterCancel);
    // Size, image, region 1 and tolerance 12 come from the second visit. The conditions and colour
    // were on from the start and must have survived the first.
    EXPECT_TRUE(dlg.m_bConditions && dlg.m_bColorEqual && dlg.m_bSizeEqual && dlg.m_bImageEqual);
    EXPECT_EQ(dlg.m_nImageRegion, 1);
    EXPECT_EQ(dlg.m_nImageTolerance, 12);
}

// A tolerance of 300 has to be refused by OK alone. Clicks on other controls in the meantime do
// their work without complaint, the dialog stays open, and the member keeps its 12.
TEST_F(BatchDialogTest, ConditionToleranceOutsideItsRangeKeepsTheDialogOpen) {
    CBatchConditionDlg dlg;
    dlg.m_bConditions = dlg.m_bColorEqual = dlg.m_bSizeEqual = dlg.m_bImageEqual = true;
    dlg.m_nImageRegion = 0;
    dlg.m_nImageTolerance = 12;
    bool bStillOpen = false;
    // The start values here and below are ones the test does not expect, so a step that never ran
    // cannot pass for a good result.
    int nSpinLow = -1, nSpinHigh = -1;
    size_t nPromptsAfterClicks = 99;
    int nRegionAfterClick = -1;
    bool bSizeAfterClick = true, bImageEnabledAfterClick = true, bFocusKept = false;
    CDialogScript script;
    script.On(kConditions, [&](HWND h) {
        ::SendDlgItemMessageA(h, IDC_SPIN_CONDITION_TOLERANCE, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nSpinLow),
                              reinterpret_cast<LPARAM>(&nSpinHigh));
        SetText(h, IDC_CONDITION_TOLERANCE, "300");
        // Clicks meanwhile take their buttons and say nothing of the field.
        ::SetFocus(::GetDlgItem(h, IDC_CONDITION_SIZE_EQUAL));
        ::SendMessageA(::GetDlgItem(h, IDC_CONDITION_REGION_OUTSIDE), BM_CLICK, 0, 0);
        ::SendMessageA(::GetDlgItem(h, IDC_CONDITION_SIZE_EQUAL), BM_CLICK, 0, 0);
        // Counted before OK is pressed, to tell a message raised by the clicks from the one that
        // OK is meant to raise.
        nPromptsAfterClicks = m_prompts.m_records.size();
        // The region and the size are read from the members while the field still holds 300. The
        // buttons' values thus get through although the number next to them is not valid.
        nRegionAfterClick = dlg.m_nImageRegion;
        bSizeAfterClick = dlg.m_bSizeEqual;
        bImageEnabledAfterClick = ::IsWindowEnabled(::GetDlgItem(h, IDC_CONDITION_IMAGE_EQUAL)) != FALSE;
        bFocusKept = ::GetFocus() == ::GetDlgItem(h, IDC_CONDITION_SIZE_EQUAL);
        ::SendMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        // Asked right after the sent click on OK. The refusal goes to the scripted prompts, so no
        // message box stands in the way and the result is known at once.
        bStillOpen = ::IsWindowVisible(h) != FALSE;
        Click(h, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(nPromptsAfterClicks, 0u);
    EXPECT_EQ(nRegionAfterClick, 1);
    EXPECT_FALSE(bSizeAfterClick);
    EXPECT_FALSE(bImageEnabledAfterClick);
    EXPECT_TRUE(bFocusKept);
    EXPECT_TRUE(bStillOpen);
    EXPECT_EQ(nSpinLow, 0);
    EXPECT_EQ(nSpinHigh, 255);
    // Looked at before back() is called, which must not be done on an empty list.
    ASSERT_FALSE(m_prompts.m_records.empty());
    EXPECT_EQ(m_prompts.m_records.back().strText, "0 から 255 までの整数を入力してください。");
    EXPECT_EQ(dlg.m_nImageTolerance, 12);
}

// ------------------------------------------------------------------ overwrite question

TEST_F(BatchDialogTest, OverwriteQuestionAnswersWithItsButtonsEnterAndEscape) {
    // Switches the scripted prompts off for this test, so the question appears as a real dialog
    // with buttons and keys to try. The fixture's own scope is still there underneath.
    CPromptsScope real(nullptr);
    // The four buttons and the two keys with the answer each must give. Enter answers No, because
    // that is the default button: a key pressed by mistake does not overwrite a file. Escape is
    // the same as Cancel.
    struct {
        const char* pszHow;
        std::function<void(HWND)> act;
        EOverwriteAnswer nAnswer;
    } const cases[] = {
        {"はい", [](HWND h) { Click(h, IDOK); }, EOverwriteAnswer::kYes},
        {"いいえ", [](HWND h) { Click(h, IDC_OVERWRITE_NO); }, EOverwriteAnswer::kNo},
        {"すべて上書き", [](HWND h) { Click(h, IDC_OVERWRITE_ALL); }, EOverwriteAnswer::kAll},
        {"ｷｬﾝｾﾙ", [](HWND h) { Click(h, IDCANCEL); }, EOverwriteAnswer::kCancel},
        {"Enter", [](HWND) { PostKey(VK_RETURN); }, EOverwriteAnswer::kNo},
        {"Escape", [](HWND) { PostKey(VK_ESCAPE); }, EOverwriteAnswer::kCancel},
    };
    const std::string strPath = "C:\\out\\a&b_s.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHow);
        std::string strShown;
        LRESULT nDefault = 0;
        CDialogScript script;
        // The shown path and the default button are read before the act, since the dialog may be
        // gone right after it.
        script.On(kOverwrite, [&](HWND h) {
            strShown = Text(h, IDC_OVERWRITE_PATH);
            nDefault = ::SendMessageA(h, DM_GETDEFID, 0, 0);
            c.act(h);
        });
        COverwriteDlg dlg;
        EXPECT_EQ(dlg.Ask(strPath), c.nAnswer);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(strShown, strPath);
        // DM_GETDEFID returns the button's number in the low word and a flag that there is one in
        // the high word, so the low word alone is compared.
        EXPECT_EQ(LOWORD(nDefault), IDC_OVERWRITE_NO);
    }
}

TEST_F(BatchDialogTest, OverwriteQuestionGoesThroughThePrompts) {
    // With the fixture's prompts in force no window opens: the number pushed here comes back as
    // the answer, and the question is recorded with its kind and the path as its text.
    m_prompts.PushAnswer(static_cast<int>(EOverwriteAnswer::kAll));
    COverwriteDlg dlg;
    EXPECT_EQ(dlg.Ask("C:\\out\\x.bmp"), EOverwriteAnswer::kAll);
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strKind, COverwriteDlg::kPromptKind);
    EXPECT_EQ(m_prompts.m_records[0].strText, "C:\\out\\x.bmp");
}

// ------------------------------------------------------------------ the batch dialog

// The document's surroundings where only its filter and selection matter.
class CQuietHost : public IDocumentHost {
public:
    void SetStatusText(const char*) override {}
    void RunPendingMessages() override {}
    bool TakeIdleNote() override { return false; }
};

// What the batch dialog shows at one moment. It is copied inside a script step because the
// controls no longer exist when DoModal returns and the checks are made. nKindSel starts at -2, so
// that "never read" differs from the -1 of a list without a choice.
struct CSeenControls {
    std::string strTargetFolder, strKind, strSaveFolder, strSuffix, strSelection, strMarginRule;
    std::vector<std::string> kinds;
    int nKindSel = -2;
    bool bFolderRadio = false, bFilesRadio = false, bBmp = false, bPng = false, bMargins = false;
    bool bMarginRule = false;  // the margin rule's line is enabled
    bool bFolderControls = false, bFileControls = false;
};

// Reads the controls without changing any, so a step can take the picture first and work the
// dialog afterwards.
CSeenControls SeeControls(HWND h) {
    CSeenControls s;
    s.strTargetFolder = Text(h, IDC_BATCH_TARGET_FOLDER);
    s.strKind = Text(h, IDC_BATCH_KIND);
    s.strSaveFolder = Text(h, IDC_BATCH_SAVE_FOLDER);
    s.strSuffix = Text(h, IDC_BATCH_SUFFIX);
    s.strSelection = Text(h, IDC_BATCH_SELECTION);
    s.kinds = ListEntries(h, IDC_BATCH_KIND);
    s.nKindSel = ListSelection(h, IDC_BATCH_KIND);
    s.bFolderRadio = Checked(h, IDC_BATCH_FOLDER_MODE);
    s.bFilesRadio = Checked(h, IDC_BATCH_FILES_MODE);
    s.bBmp = Checked(h, IDC_BATCH_FORMAT_BMP);
    s.bPng = Checked(h, IDC_BATCH_FORMAT_PNG);
    s.bMargins = Checked(h, IDC_BATCH_EXCLUDE_MARGINS);
    s.strMarginRule = Text(h, IDC_BATCH_MARGIN_RULE);
    s.bMarginRule = Enabled(h, IDC_BATCH_MARGIN_RULE);
    // True when all of the group is enabled. The bAny values further down are true when at least
    // one is, and the two differ just when a group is partly enabled.
    s.bFolderControls =
        Enabled(h, IDC_BATCH_TARGET_FOLDER) && Enabled(h, IDC_BATCH_KIND) && Enabled(h, IDC_BATCH_BROWSE_TARGET_FOLDER);
    s.bFileControls = Enabled(h, IDC_BATCH_FILES) && Enabled(h, IDC_BATCH_BROWSE_TARGET_FILES) &&
                      Enabled(h, IDC_BATCH_ADD_FILE) && Enabled(h, IDC_BATCH_REMOVE_FILE) &&
                      Enabled(h, IDC_BATCH_REMOVE_ALL_FILES);
    // An example of the check made with this: if the kind list alone were enabled, bFolderControls
    // would be false and bAnyFolder true. Both group flags are then set, a state neither target
    // mode has, and the test that expects exactly one of them fails.
    const bool bAnyFolder =
        Enabled(h, IDC_BATCH_TARGET_FOLDER) || Enabled(h, IDC_BATCH_KIND) || Enabled(h, IDC_BATCH_BROWSE_TARGET_FOLDER);
    const bool bAnyFile = Enabled(h, IDC_BATCH_FILES) || Enabled(h, IDC_BATCH_BROWSE_TARGET_FILES) ||
                          Enabled(h, IDC_BATCH_ADD_FILE) || Enabled(h, IDC_BATCH_REMOVE_FILE) ||
                          Enabled(h, IDC_BATCH_REMOVE_ALL_FILES);
    // Each group is on or off as a whole.
    if (bAnyFolder != s.bFolderControls || bAnyFile != s.bFileControls) s.bFolderControls = s.bFileControls = true;
    return s;
}

// The full round trip: settings into the dialog, a picture of its controls, changes made as a user
// would make them, a visit to the conditions, and the settings again after closing. Values that
// were not touched are checked as well as the changed ones.
TEST_F(BatchDialogTest, TheSettingsFillTheDialogAndTakeItsValuesBack) {
    CSettings settings;
    CMemorySettingsStore store;
    // Loaded from a store into which nothing was put, so fields the test does not set have the
    // values LoadSettings gives them.
    LoadSettings(settings, store);
    std::strcpy(settings.m_szCurrentDirectory, "C:\\pictures");
    settings.m_nTargetMode = 0;
    // One-based: 4 becomes list entry 3, which kFilter names JPEG. The save filter index of 2
    // below becomes format 1, PNG, in the same way.
    settings.m_nLoadFilterIndex = 4;
    settings.m_strTargetFileDirectory = "C:\\chosen";
    settings.m_strBatchSaveDirectory = "C:\\out";
    settings.m_nSaveFilterIndex = 2;
    settings.m_strSaveFilenamePlus = "_s";
    settings.m_bBatchOption = 1;
    settings.m_bColorEqual = 1;
    settings.m_bSizeEqual = 0;
    settings.m_bImageEqual = 1;
    settings.m_nRadioButtonImageEqual = 1;
    settings.m_nImageEqualTolerance = 7;
    settings.m_bInsideImageFrame = 1;
    // What 編集 → 余白を除外 accepted last: the run's margin removal takes it.
    settings.m_nColorPoint = 2;
    settings.m_nColorPointTolerance = 20;

    CQuietHost host;
    CBMPSkivDoc doc(settings, host, m_prompts);
    doc.m_strOpenFilter = kFilter;
    // Shown as " 100 x 50 : (10, 20) - (109, 69)": the size is the difference of the edges, and
    // the second point is the last pixel inside, one less than right and bottom.
    doc.m_rcSelection = CRect(10, 20, 110, 70);
    CSeenControls seen;
    std::string strConditionTolerance, strRuleAfterClick;
    bool bRuleAfterClick = true;
    CDialogScript script;
    script
        .On(kBatch,
            [&](HWND h) {
                // Taken first, before the step changes anything, so it shows what came from the
                // settings.
                seen = SeeControls(h);
                // The user switches to files mode and BMP and changes the suffix.
                ::SendMessageA(::GetDlgItem(h, IDC_BATCH_FILES_MODE), BM_CLICK, 0, 0);
                ::SendMessageA(::GetDlgItem(h, IDC_BATCH_FORMAT_BMP), BM_CLICK, 0, 0);
                // The kind is then chosen with two messages. CB_SETCURSEL sent by a program raises
                // no notification, so the step sends CBN_SELCHANGE itself, as the combo box does
                // when the user picks an entry.
                SetText(h, IDC_BATCH_SUFFIX, "x_*_y");
                ::SendDlgItemMessageA(h, IDC_BATCH_KIND, CB_SETCURSEL, 2, 0);
                ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_BATCH_KIND, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(::GetDlgItem(h, IDC_BATCH_KIND)));
                ::SendMessageA(::GetDlgItem(h, IDC_BATCH_EXCLUDE_MARGINS), BM_CLICK, 0, 0);
                strRuleAfterClick = Text(h, IDC_BATCH_MARGIN_RULE);
                bRuleAfterClick = Enabled(h, IDC_BATCH_MARGIN_RULE);
                Click(h, IDC_BATCH_CONDITIONS);
            })
        .On(kConditions,
            [&](HWND h) {
                strConditionTolerance = Text(h, IDC_CONDITION_TOLERANCE);
                // Travels the longest way of all the values: the conditions dialog hands it to the
                // batch dialog on OK, and from there it reaches the settings when the batch dialog
                // is closed.
                SetText(h, IDC_CONDITION_TOLERANCE, "9");
                Click(h, IDOK);
            })
        // The window's close box ends it as 閉じる does, committing first.
        .On(kBatch, [](HWND h) { ::PostMessageA(h, WM_CLOSE, 0, 0); });
    // Returns after the dialog has been closed, with the settings already written back, so they
    // can be compared straight away.
    ShowBatchDialog(doc, settings);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(strConditionTolerance, "7");
    EXPECT_EQ(settings.m_nImageEqualTolerance, 9);

    EXPECT_EQ(seen.strTargetFolder, "C:\\pictures");
    EXPECT_EQ(seen.kinds, (std::vector<std::string>{"すべての画像ファイル", "(*.bmp) BMP", "(*.png) PNG", "JPEG",
                                                    "(*.*) すべてのファイル"}));
    EXPECT_EQ(seen.nKindSel, 3);
    EXPECT_EQ(seen.strKind, "JPEG");
    EXPECT_EQ(seen.strSaveFolder, "C:\\out");
    EXPECT_EQ(seen.strSuffix, "_s");
    EXPECT_EQ(seen.strSelection, " 100 x 50 : (10, 20) - (109, 69)");
    EXPECT_TRUE(seen.bFolderRadio);
    EXPECT_FALSE(seen.bFilesRadio);
    EXPECT_TRUE(seen.bPng);
    EXPECT_FALSE(seen.bBmp);
    EXPECT_TRUE(seen.bMargins);
    EXPECT_EQ(seen.strMarginRule, "左下点・許容差 20");
    EXPECT_TRUE(seen.bMarginRule);
    // Margin removal turned off: the line stays and is greyed.
    EXPECT_EQ(strRuleAfterClick, "左下点・許容差 20");
    EXPECT_FALSE(bRuleAfterClick);
    EXPECT_TRUE(seen.bFolderControls);
    EXPECT_FALSE(seen.bFileControls);

    // The dialog's values shifted back: list entry 2 is stored as 3 and BMP, format 0, as 1. Files
    // mode is 1, and the margin box was clicked from on to off.
    EXPECT_EQ(settings.m_nTargetMode, 1);
    EXPECT_EQ(settings.m_nLoadFilterIndex, 3);
    EXPECT_EQ(settings.m_nSaveFilterIndex, 1);
    EXPECT_EQ(settings.m_strSaveFilenamePlus, "x_*_y");
    EXPECT_EQ(settings.m_bInsideImageFrame, 0);
    EXPECT_STREQ(settings.m_szCurrentDirectory, "C:\\pictures");
    EXPECT_EQ(settings.m_strTargetFileDirectory, "C:\\chosen");
    EXPECT_EQ(settings.m_strBatchSaveDirectory, "C:\\out");
    // Of the conditions, just the tolerance was changed in the visit; the check boxes and the
    // region come back as they went in.
    EXPECT_EQ(settings.m_bBatchOption, 1);
    EXPECT_EQ(settings.m_bColorEqual, 1);
    EXPECT_EQ(settings.m_bSizeEqual, 0);
    EXPECT_EQ(settings.m_bImageEqual, 1);
    EXPECT_EQ(settings.m_nRadioButtonImageEqual, 1);
}

TEST_F(BatchDialogTest, StoredModesOutsideTheirRangesOpenAsFolderModeWithNoFormat) {
    // One row with files mode and two with a mode that is neither 0 nor 1. The filter indexes 9
    // and 0 lie outside the five kinds, and the save filter indexes 0 and 3 outside the two
    // formats.
    struct {
        int nTargetMode, nSaveFilterIndex, nLoadFilterIndex;
        bool bFilesMode;
    } const cases[] = {{1, 0, 1, true}, {2, 3, 9, false}, {-1, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTargetMode);
        CSettings settings;
        settings.m_nTargetMode = c.nTargetMode;
        settings.m_nSaveFilterIndex = c.nSaveFilterIndex;
        settings.m_nLoadFilterIndex = c.nLoadFilterIndex;
        CQuietHost host;
        CBMPSkivDoc doc(settings, host, m_prompts);
        doc.m_strOpenFilter = kFilter;
        CSeenControls seen;
        CDialogScript script;
        script.On(kBatch, [&](HWND h) {
            seen = SeeControls(h);
            Click(h, IDCANCEL);
        });
        ShowBatchDialog(doc, settings);
        ASSERT_TRUE(script.Done());
        // Enabling and radio buttons are checked apart. For the modes 2 and -1 the folder controls
        // are enabled, yet neither radio button is checked, since neither stands for the stored
        // value.
        EXPECT_EQ(seen.bFileControls, c.bFilesMode);
        EXPECT_EQ(seen.bFolderControls, !c.bFilesMode);
        EXPECT_EQ(seen.bFilesRadio, c.nTargetMode == 1);
        EXPECT_EQ(seen.bFolderRadio, c.nTargetMode == 0);
        EXPECT_FALSE(seen.bBmp || seen.bPng);
        // kFilter has five entries, so 1 to 5 are the stored indexes that name one. For 9 and 0
        // the list stays without a choice.
        if (c.nLoadFilterIndex < 1 || c.nLoadFilterIndex > 5) EXPECT_EQ(seen.nKindSel, -1);
        // Neither format chosen is stored as such.
        EXPECT_EQ(settings.m_nSaveFilterIndex, 0);
    }
}

// Works the file list through a single dialog in three steps: adding with the button, Enter in the
// list's edit, then Enter elsewhere and removing. Each state is copied in the step and compared
// after the dialog has closed.
TEST_F(BatchDialogTest, FileListIsSortedRefusesCaseBlindDuplicatesAndAddsOnEnterInItsEdit) {
    CBatchDlg dlg;
    Fill(dlg);
    dlg.m_nTargetMode = 1;
    std::vector<std::string> afterAdds, afterEnter, afterEnterElsewhere, afterRemove, afterRemoveLast;
    int nSelAfterRemove = -2, nSelAfterRemoveLast = -2;
    bool bOpenAfterEnter = false;
    // Types into the combo box's edit part and presses the add button. The click is sent, so the
    // list can be read as soon as this returns.
    auto add = [](HWND h, const char* psz) {
        SetText(h, IDC_BATCH_FILES, psz);
        ::SendMessageA(::GetDlgItem(h, IDC_BATCH_ADD_FILE), BM_CLICK, 0, 0);
    };
    CDialogScript script;
    script
        .On(kBatch,
            [&](HWND h) {
                add(h, "C:\\b\\Two.bmp");
                add(h, "C:\\a\\one.bmp");
                // The same path as the first one apart from letter case. It is not added, and the
                // entry keeps the spelling in which it came first.
                add(h, "c:\\B\\two.BMP");
                add(h, "");
                add(h, "C:\\c\\three.png");
                afterAdds = ListEntries(h, IDC_BATCH_FILES);
                // Enter has to add this path instead of working as the dialog's default button.
                // The next step waits for a fourth entry, so it runs once the key has had its
                // effect; if the key closed the dialog, the script would time out.
                SetText(h, IDC_BATCH_FILES, "C:\\d\\four.bmp");
                ::SetFocus(FileListEdit(h));
                PostKey(VK_RETURN);
            })
        .On(
            kBatch,
            [&](HWND h) {
                afterEnter = ListEntries(h, IDC_BATCH_FILES);
                bOpenAfterEnter = ::IsWindowVisible(h) != FALSE;
                // The path is typed again into the list's edit, but the focus moves to the suffix
                // before Enter is posted. The list must stay as it was: Enter adds only from the
                // list's own edit.
                SetText(h, IDC_BATCH_FILES, "C:\\e\\five.bmp");
                ::SetFocus(::GetDlgItem(h, IDC_BATCH_SUFFIX));
                PostKey(VK_RETURN);
            },
            [&](HWND h) { return ListEntries(h, IDC_BATCH_FILES).size() == 4; })
        .On(
            kBatch,
            [&](HWND h) {
                // Both posted key messages are handled before the timer message that starts this
                // step, so what is read here is the state after Enter.
                afterEnterElsewhere = ListEntries(h, IDC_BATCH_FILES);
                ::SendDlgItemMessageA(h, IDC_BATCH_FILES, CB_SETCURSEL, 1, 0);
                ::SendMessageA(::GetDlgItem(h, IDC_BATCH_REMOVE_FILE), BM_CLICK, 0, 0);
                afterRemove = ListEntries(h, IDC_BATCH_FILES);
                // Entry 1, Two.bmp, was removed and the choice stays at index 1, which is now
                // three.png. The user can go on removing without choosing again.
                nSelAfterRemove = ListSelection(h, IDC_BATCH_FILES);
                ::SendDlgItemMessageA(h, IDC_BATCH_FILES, CB_SETCURSEL, 2, 0);
                ::SendMessageA(::GetDlgItem(h, IDC_BATCH_REMOVE_FILE), BM_CLICK, 0, 0);
                afterRemoveLast = ListEntries(h, IDC_BATCH_FILES);
                // The removed entry was the last, index 2 of three. Nothing moved up into its
                // place, so nothing is chosen and the index is -1.
                nSelAfterRemoveLast = ListSelection(h, IDC_BATCH_FILES);
                ::SendMessageA(::GetDlgItem(h, IDC_BATCH_REMOVE_ALL_FILES), BM_CLICK, 0, 0);
                Click(h, IDCANCEL);
            },
            [&](HWND) { return ::GetFocus() == ::GetDlgItem(dlg.m_hWnd, IDC_BATCH_SUFFIX); });
    dlg.DoModal();
    ASSERT_TRUE(script.Done()) << script.StepsRun();
    EXPECT_EQ(afterAdds, (std::vector<std::string>{"C:\\a\\one.bmp", "C:\\b\\Two.bmp", "C:\\c\\three.png"}));
    EXPECT_EQ(afterEnter,
              (std::vector<std::string>{"C:\\a\\one.bmp", "C:\\b\\Two.bmp", "C:\\c\\three.png", "C:\\d\\four.bmp"}));
    EXPECT_TRUE(bOpenAfterEnter);
    EXPECT_EQ(afterEnterElsewhere, afterEnter);
    EXPECT_EQ(afterRemove, (std::vector<std::string>{"C:\\a\\one.bmp", "C:\\c\\three.png", "C:\\d\\four.bmp"}));
    EXPECT_EQ(nSelAfterRemove, 1);
    EXPECT_EQ(afterRemoveLast, (std::vector<std::string>{"C:\\a\\one.bmp", "C:\\c\\three.png"}));
    EXPECT_EQ(nSelAfterRemoveLast, -1);
}

// Three visits to the file chooser, two answered and one cancelled. The entries show what was
// added, and the recorded requests show how each chooser was opened.
TEST_F(BatchDialogTest, FileChooserAddsEveryChosenFileOnceAndOpensNextInTheLastOnesFolder) {
    CBatchDlg dlg;
    Fill(dlg);
    dlg.m_nTargetMode = 1;
    dlg.m_strTargetFileFolder = "C:\\start";
    CFileAnswer first;
    first.bOk = true;
    // The third file is the first in other letters and is not added again. It still decides the
    // folder for the next visit, being the last one chosen: the second request opens at "C:\PICS",
    // in that spelling.
    first.files = {"C:\\pics\\b.bmp", "C:\\pics\\a.bmp", "C:\\PICS\\B.BMP"};
    m_prompts.PushFileAnswer(first);
    CFileAnswer second;
    second.bOk = true;
    second.files = {"D:\\more\\z.png"};
    m_prompts.PushFileAnswer(second);
    std::vector<std::string> entries;
    CDialogScript script;
    script.On(kBatch, [&](HWND h) {
        ::SendMessageA(::GetDlgItem(h, IDC_BATCH_BROWSE_TARGET_FILES), BM_CLICK, 0, 0);
        ::SendMessageA(::GetDlgItem(h, IDC_BATCH_BROWSE_TARGET_FILES), BM_CLICK, 0, 0);
        // A cancelled chooser changes nothing.
        ::SendMessageA(::GetDlgItem(h, IDC_BATCH_BROWSE_TARGET_FILES), BM_CLICK, 0, 0);
        entries = ListEntries(h, IDC_BATCH_FILES);
        Click(h, IDCANCEL);
    });
    dlg.DoModal();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(entries, (std::vector<std::string>{"C:\\pics\\a.bmp", "C:\\pics\\b.bmp", "D:\\more\\z.png"}));
    // The third visit has no answer pushed for it and counts as cancelled, but its request is
    // recorded all the same. That is how the folder it opened in can be checked.
    ASSERT_EQ(m_prompts.m_records.size(), 3u);
    const CFileDialogRequest& r = m_prompts.m_records[0].file;
    EXPECT_TRUE(r.bOpen);
    EXPECT_EQ(r.strTitle, "ターゲットファイルの選択");
    EXPECT_EQ(r.strFilter, kFilter);
    EXPECT_EQ(r.strInitialDir, "C:\\start");
    // The mask picks the four flags the dialog depends on, so other flags may be set without
    // breaking the test. Multiple selection is what lets one visit return several files;
    // OFN_NOCHANGEDIR asks the chooser to leave the current directory alone.
    EXPECT_EQ(r.dwFlags & (OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR),
              static_cast<DWORD>(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR));
    EXPECT_GE(r.nBufferSize, kChooserBufferStart);
    EXPECT_EQ(m_prompts.m_records[1].file.strInitialDir, "C:\\PICS");
    EXPECT_EQ(m_prompts.m_records[2].file.strInitialDir, "D:\\more");
    // The folder of the second visit; the cancelled third one leaves it.
    EXPECT_EQ(dlg.m_strTargetFileFolder, "D:\\more");
}

TEST_F(BatchDialogTest, FolderButtonsOpenAtTheChosenFolderAndPutTheCurrentOneBack) {
    // Real folders, because the test watches the process's current directory, and that can only be
    // set to a folder that exists.
    const std::string strTarget = Sub("target"), strSave = Sub("save"), strNew = Sub("new");
    for (const std::string& s : {strTarget, strSave, strNew}) ASSERT_TRUE(::CreateDirectoryA(s.c_str(), nullptr));
    // A known starting point: the test can tell "back where it was" from "left in the folder that
    // was browsed". TearDown undoes it.
    ASSERT_TRUE(::SetCurrentDirectoryA(m_strFolder.c_str()));
    CBatchDlg dlg;
    Fill(dlg);
    dlg.m_strTargetFolder = strTarget;
    dlg.m_strSaveFolder = "";
    std::vector<std::string> currentWhileAsked;
    // Runs at the moment each question is asked, which is the one time the changed current
    // directory can be seen; when the button's handler has returned, it is back already.
    m_prompts.m_onPrompt = [&](const CPromptRecord&) { currentWhileAsked.push_back(CurrentFolder()); };
    m_prompts.PushFolderAnswer(strNew);   // target: a new folder
    m_prompts.PushFolderAnswer(strSave);  // save folder, none chosen before
    m_prompts.PushFolderAnswer("");       // target again, cancelled
    std::string strTargetShown, strSaveShown, strSuffixShown, strTargetAfterCancel;
    CDialogScript script;
    script.On(kBatch, [&](HWND h) {
        // Typed before the folder buttons are used. The buttons write the chosen folder into the
        // dialog, and must not overwrite text in other fields that has not been taken over yet.
        SetText(h, IDC_BATCH_SUFFIX, "_typed");
        ::SendMessageA(::GetDlgItem(h, IDC_BATCH_BROWSE_TARGET_FOLDER), BM_CLICK, 0, 0);
        ::SendMessageA(::GetDlgItem(h, IDC_BATCH_BROWSE_SAVE_FOLDER), BM_CLICK, 0, 0);
        ::SendMessageA(::GetDlgItem(h, IDC_BATCH_BROWSE_TARGET_FOLDER), BM_CLICK, 0, 0);
        strTargetShown = Text(h, IDC_BATCH_TARGET_FOLDER);
        strSaveShown = Text(h, IDC_BATCH_SAVE_FOLDER);
        strSuffixShown = Text(h, IDC_BATCH_SUFFIX);
        Click(h, IDCANCEL);
    });
    dlg.DoModal();
    ASSERT_TRUE(script.Done());
    ASSERT_EQ(m_prompts.m_records.size(), 3u);
    EXPECT_EQ(m_prompts.m_records[0].strKind, "folder");
    EXPECT_EQ(m_prompts.m_records[0].strText, "ターゲットディレクトリ");
    EXPECT_EQ(m_prompts.m_records[1].strText, "保存先ディレクトリ");
    // The browser opens at the member's folder, or where the process is.
    EXPECT_EQ(currentWhileAsked, (std::vector<std::string>{strTarget, m_strFolder, strNew}));
    EXPECT_EQ(m_prompts.m_records[0].strInitial, strTarget);
    EXPECT_EQ(m_prompts.m_records[2].strInitial, strNew);
    // The process is back in its starting folder after three visits, one of them cancelled.
    EXPECT_EQ(CurrentFolder(), m_strFolder);
    EXPECT_EQ(strTargetShown, strNew);
    EXPECT_EQ(strSaveShown, strSave);
    EXPECT_EQ(strSuffixShown, "_typed");
    EXPECT_EQ(dlg.m_strSuffix, "_typed");  // committed when the dialog closed
    EXPECT_EQ(dlg.m_strTargetFolder, strNew);
}

// ------------------------------------------------------------------ Execute

TEST_F(BatchDialogTest, ExecuteChecksTheInputsInOrderAndStaysOpen) {
    // Each row has one failing check and its message. The rows "no target folder" and "no files"
    // also set the save folder as the "no save folder" row does, yet get the message of the
    // target: this is what fixes the order of the checks.
    struct {
        const char* pszCase;
        std::function<void(CBatchDlg&)> setUp;
        const char* pszMessage;
    } const cases[] = {
        {"no target folder",
         [](CBatchDlg& d) {
             d.m_strTargetFolder = "";
             d.m_strSaveFolder = "";
         },
         "ターゲットディレクトリを指定してください"},
        {"kind typed wrong",
         [](CBatchDlg& d) {
             d.m_strTargetFolder = "C:\\in";
             d.m_nKindIndex = -1;
             d.m_pszFilter = "";
         },
         "種類の選択名が間違っています"},
        {"no files",
         [](CBatchDlg& d) {
             d.m_nTargetMode = 1;
             d.m_strSaveFolder = "";
         },
         "ターゲットファイルを指定してください"},
        {"no save folder",
         [](CBatchDlg& d) {
             d.m_strTargetFolder = "C:\\in";
             d.m_strSaveFolder = "";
         },
         "保存先ディレクトリを指定してください"},
        {"bad suffix",
         [](CBatchDlg& d) {
             d.m_strTargetFolder = "C:\\in";
             d.m_strSaveFolder = "C:\\out";
             d.m_strSuffix = "a;b";
         },
         "「保存ファイル名に付加する文字列」に、\nファイル名として無効な文字が含まれています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The second step waits for a record to appear. One left over from the row before would
        // let it run before Execute was handled.
        m_prompts.m_records.clear();
        CBatchDlg dlg;
        Fill(dlg);
        c.setUp(dlg);
        bool bStillOpen = false;
        CDialogScript script;
        script.On(kBatch, [](HWND h) { Click(h, IDC_BATCH_EXECUTE); })
            .On(
                kBatch,
                [&](HWND h) {
                    // Reached only if the dialog is still visible after the message was recorded;
                    // the step then closes it, so DoModal can return.
                    bStillOpen = true;
                    Click(h, IDCANCEL);
                },
                [&](HWND) { return !m_prompts.m_records.empty(); });
        dlg.DoModal();
        ASSERT_TRUE(script.Done());
        EXPECT_TRUE(bStillOpen);
        // Exactly one message for one press of Execute: the checks stop at the first that fails.
        ASSERT_EQ(m_prompts.m_records.size(), 1u);
        EXPECT_EQ(m_prompts.m_records[0].strKind, "message");
        EXPECT_EQ(m_prompts.m_records[0].strText, c.pszMessage);
        EXPECT_EQ(CDialogScript::FindDialog(kRun, true), nullptr);
    }
}

// A folder or a file typed into the dialog that no path reaches as typed (a
// character the code page cannot hold, whose ANSI text is another name; a name
// ending in "."): refused with its message, the run not started, nothing added.
TEST_F(BatchDialogTest, TypedNamesThatNoPathReachesAreRefused) {
    // The expected texts show "?" where the typed character has no place in the code page. That
    // holds for code page 932, so under another one the test has nothing to compare with.
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    struct {
        const char* pszCase;
        int nID;     // the field typed into
        int nPress;  // then pressed
        int nTargetMode;
        // Wide text, because the point of two rows is a character that the ANSI calls cannot
        // carry. It is put in with SetWindowTextW instead of SetText for that reason.
        const wchar_t* pszTyped;
        const char* pszMessage;
    } const cases[] = {
        {"target folder", IDC_BATCH_TARGET_FOLDER, IDC_BATCH_EXECUTE, 0, L"C:\\in\\d\u00e9j\u00e0",
         "C:\\in\\d?j?\n\nファイル名に表せない文字が含まれています"},
        {"save folder", IDC_BATCH_SAVE_FOLDER, IDC_BATCH_EXECUTE, 0, L"C:\\out.",
         "C:\\out.\n\nファイル名の末尾がピリオドか空白です"},
        {"a file added to the list", IDC_BATCH_FILES, IDC_BATCH_ADD_FILE, 1, L"C:\\in\\\u00e9.png",
         "C:\\in\\?.png\n\nファイル名に表せない文字が含まれています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        m_prompts.m_records.clear();
        CBatchDlg dlg;
        Fill(dlg);
        // Both folders are valid to begin with, so that a refusal can come from the typed field
        // alone.
        dlg.m_strTargetFolder = "C:\\in";
        dlg.m_strSaveFolder = "C:\\out";
        dlg.m_nTargetMode = c.nTargetMode;
        int nListed = -1;
        CDialogScript script;
        script
            .On(kBatch,
                [&](HWND h) {
                    ::SetWindowTextW(::GetDlgItem(h, c.nID), c.pszTyped);
                    Click(h, c.nPress);
                })
            .On(
                kBatch,
                [&](HWND h) {
                    // Expected to be 0 in each row: in the third because the add was refused, in
                    // the other two because nothing touches the list.
                    nListed = static_cast<int>(::SendDlgItemMessageA(h, IDC_BATCH_FILES, CB_GETCOUNT, 0, 0));
                    Click(h, IDCANCEL);
                },
                [&](HWND) { return !m_prompts.m_records.empty(); });
        dlg.DoModal();
        ASSERT_TRUE(script.Done());
        ASSERT_EQ(m_prompts.m_records.size(), 1u);
        EXPECT_EQ(m_prompts.m_records[0].strText, c.pszMessage);
        EXPECT_EQ(nListed, 0);
        EXPECT_EQ(CDialogScript::FindDialog(kRun, true), nullptr);
    }
}

// A folder with pictures, and a batch dialog set to crop them into "out".
class BatchWindowRunTest : public BatchDialogTest {
protected:
    // An ASSERT that fails in the base SetUp returns from that function alone. Without the
    // question after it, the folders would be made under an empty m_strFolder.
    void SetUp() override {
        BatchDialogTest::SetUp();
        if (HasFatalFailure()) return;
        m_strIn = Sub("in");
        m_strOut = Sub("out");
        ASSERT_TRUE(::CreateDirectoryA(m_strIn.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(m_strOut.c_str(), nullptr));
    }
    // Writes p00.bmp, p01.bmp and so on and sets the dialog to crop them as PNG with "_s" added:
    // p00.bmp becomes p00_s.png. m_names is appended to, so a test that prepares more than once
    // clears it first.
    void Prepare(CBatchDlg& dlg, int nFiles) {
        for (int i = 0; i < nFiles; ++i) {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "p%02d.bmp", i);
            m_names.push_back(sz);
            ASSERT_TRUE(WriteBmp24(m_strIn + "\\" + sz, 40, 30, Pattern));
        }
        Fill(dlg);
        dlg.m_strTargetFolder = m_strIn;
        dlg.m_strSaveFolder = m_strOut;
        dlg.m_strSuffix = "_s";
        dlg.m_nFormat = 1;
    }
    // The log window once the run is over.
    static bool RunOver(HWND h) { return Enabled(h, IDCANCEL); }

    std::string m_strIn, m_strOut;
    std::vector<std::string> m_names;
};

TEST_F(BatchWindowRunTest, RunLogsEachFileAndWaitsForTheLogWindowWithTheDialogHidden) {
    CBatchDlg dlg;
    Prepare(dlg, 2);
    // p00's output exists already: the question is asked, and the answer is no.
    ASSERT_TRUE(WriteBmp24(m_strOut + "\\p00_s.png", 2, 2, Pattern));
    // Queued before the run, because the question is asked from within it. One answer is enough:
    // p01 has no output yet and raises no question.
    m_prompts.PushAnswer(static_cast<int>(EOverwriteAnswer::kNo));
    std::string strLog, strCaption;
    bool bDialogHidden = false, bStopEnabledAfter = true, bIgnoredClose = false;
    CDialogScript script;
    script.On(kBatch, [](HWND h) { Click(h, IDC_BATCH_EXECUTE); })
        .On(
            kRun,
            [&](HWND h) {
                // Read while the window is up, since closing it in this step destroys the text.
                strLog = Text(h, IDC_BATCH_LOG);
                strCaption = UiWindowText(h);
                // The log window has taken the batch dialog's place for now; the next step can
                // find the dialog because it is shown again afterwards.
                bDialogHidden = !::IsWindowVisible(dlg.m_hWnd);
                bStopEnabledAfter = Enabled(h, IDOK);
                // Once the run is over, the frame's close is honoured.
                ::PostMessageA(h, WM_CLOSE, 0, 0);
            },
            RunOver, true)
        .On(kBatch, [&](HWND h) {
            // True when the log window is gone by the time the batch dialog is visible again,
            // which means that the close message posted in the step before had its effect.
            bIgnoredClose = CDialogScript::FindDialog(kRun, true) == nullptr;
            Click(h, IDCANCEL);
        });
    dlg.DoModal();
    ASSERT_TRUE(script.Done()) << script.StepsRun();
    // Two lines for each file, source and target and then the result, followed by the end of the
    // run and the count. p00 was skipped by the answer No and only p01 was written, so the count
    // is 1 while the caption still says 2 of 2.
    EXPECT_EQ(Lines(strLog), (std::vector<std::string>{m_strIn + "\\p00.bmp-->" + m_strOut + "\\p00_s.png", "...Skip",
                                                       m_strIn + "\\p01.bmp-->" + m_strOut + "\\p01_s.png", "...OK",
                                                       "...完了", " 1個のファイルをセーブしました", ""}));
    EXPECT_EQ(strCaption, "バッチ処理 - 実行(2/2)");
    EXPECT_TRUE(bDialogHidden);
    EXPECT_TRUE(bStopEnabledAfter);
    EXPECT_TRUE(bIgnoredClose);
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strKind, COverwriteDlg::kPromptKind);
    EXPECT_EQ(m_prompts.m_records[0].strText, m_strOut + "\\p00_s.png");
    CDib out;
    ASSERT_EQ(out.Load((m_strOut + "\\p01_s.png").c_str()), 0);
    // 20 x 15 is the selection (5, 6) to (25, 21), not the 40 x 30 of the source.
    EXPECT_EQ(out.Width(), 20);
    EXPECT_EQ(out.Height(), 15);
    EXPECT_FALSE(dlg.IsRunning());
}

// The test plug-in that notes what the log window shows whenever it is asked for
// a picture, loaded alone from the tests' plug-in folder.
class CWatchPluginSource : public CPluginSource {
public:
    std::string ReadFolder() override { return skivtest::TestPluginFolder(); }
    bool FindFirst(const char*, std::string& strName) override {
        strName = "watch.spi";
        return true;
    }
    bool FindNext(std::string&) override { return false; }
    void FindClose() override {}
    CSusiePlugin* CreatePlugin(const char* pszPath) override { return PlatformPluginSource().CreatePlugin(pszPath); }
};

// A large picture is read only once the finished files' texts, its caption and its
// own source line are in the log window: the file being read is the one shown.
TEST_F(BatchWindowRunTest, TheLogShowsTheFileBeforeALargePictureIsRead) {
    CWatchPluginSource source;
    // The count of plug-ins loaded has to be 1; without the plug-in nothing would be noted and the
    // checks at the end would have no text.
    ASSERT_EQ(LoadAllPluginsFrom(source), 1);
    const std::string strWatch = Sub("watch.txt");
    ::SetEnvironmentVariableA("SKIV_SPI_WATCH", strWatch.c_str());
    // Two small pictures, then one whose 1600 x 1200 pixels the run reads long.
    auto ppm = [](const std::string& strPath, int w, int h) {
        // A binary PPM: a short text header, then three bytes for each pixel and no padding. The
        // 1600 pixels of the large picture make rows of 4800 bytes. An ASSERT in here leaves the
        // lambda, not the test.
        FILE* f = std::fopen(strPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        const std::vector<unsigned char> row(static_cast<size_t>(w) * 3, 0x80);
        for (int y = 0; y < h; ++y) std::fwrite(row.data(), 1, row.size(), f);
        std::fclose(f);
    };
    ppm(m_strIn + "\\a.ppm", 40, 30);
    ppm(m_strIn + "\\b.ppm", 40, 30);
    ppm(m_strIn + "\\c.ppm", 1600, 1200);
    CBatchDlg dlg;
    Fill(dlg);
    dlg.m_strTargetFolder = m_strIn;
    dlg.m_strSaveFolder = m_strOut;
    dlg.m_strSuffix = "_s";
    dlg.m_nFormat = 1;
    // The first kind of kFilter lists BMP and PNG alone, so the .ppm files are found only through
    // the last one, which takes all names.
    dlg.m_nKindIndex = 4;  // (*.*) すべてのファイル
    CDialogScript script;
    script.On(kBatch, [](HWND h) { Click(h, IDC_BATCH_EXECUTE); })
        .On(
            kRun, [](HWND h) { Click(h, IDCANCEL); }, RunOver, true)
        .On(kBatch, [](HWND h) { Click(h, IDCANCEL); });
    dlg.DoModal();
    ::SetEnvironmentVariableA("SKIV_SPI_WATCH", nullptr);
    // The plug-in is unloaded and the variable removed before anything is asserted. A failing
    // check below would otherwise leave both in place for the tests that follow.
    UnloadAllPlugins();
    ASSERT_TRUE(script.Done()) << script.StepsRun();
    std::vector<uint8_t> seen;
    skivtest::ReadWholeFile(strWatch, seen);
    const std::string strSeen(seen.begin(), seen.end());
    // What the plug-in must have noted last: the caption with 3 of 3, the finished lines of a and
    // b, and the source path of c with no arrow and target yet. The plug-in writes the dashes
    // after each note.
    const std::string strAtC = "バッチ処理 - 実行(3/3)\n" + m_strIn + "\\a.ppm-->" + m_strOut +
                               "\\a_s.png\r\n...OK\r\n" + m_strIn + "\\b.ppm-->" + m_strOut + "\\b_s.png\r\n...OK\r\n" +
                               m_strIn + "\\c.ppm\n----\n";
    // Needed before the substr: with a shorter file the difference of the two sizes would wrap to
    // a huge position. Just the end is compared, since earlier pictures leave notes of their own.
    ASSERT_GE(strSeen.size(), strAtC.size());
    EXPECT_EQ(strSeen.substr(strSeen.size() - strAtC.size()), strAtC);
    EXPECT_EQ(::GetFileAttributesA((m_strOut + "\\c_s.png").c_str()) != INVALID_FILE_ATTRIBUTES, true);
}

// What the user does while the run waits for the answer to its first question,
// which is yes: the file asked about is written whatever comes meanwhile, and
// nothing after it.
TEST_F(BatchWindowRunTest, WhatHappensDuringTheQuestionKeepsItsYes) {
    // during runs while the run waits inside its question. The two flags say how far the script
    // can go afterwards: a log window that has closed, or a quit, leaves no such window to read
    // and close.
    struct CCase {
        const char* pszName;
        std::function<void(HWND hLog)> during;  // inside the question
        bool bLogClosed;                        // the log window is gone before the run ends
        bool bQuit;                             // the quit message came
    } const cases[] = {
        {"the frame's close and a disabled 閉じる are ignored, 中止 stops at the next file",
         [](HWND h) {
             ::SendMessageA(h, WM_CLOSE, 0, 0);
             ::SendMessageA(::GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
             ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
             ::SendMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);  // 中止
         },
         false, false},
        {"中止, then the frame's close, honoured once the flag is set",
         [](HWND h) {
             ::SendMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
             ::SendMessageA(h, WM_CLOSE, 0, 0);
         },
         true, false},
        {"the quit message", [](HWND) { ::PostQuitMessage(5); }, false, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CBatchDlg dlg;
        // Prepare appends its three names again in each case. The outputs of the case before are
        // deleted below for the same reason: a leftover would raise another question, or look like
        // a file this run had written.
        m_names.clear();
        Prepare(dlg, 3);
        for (const char* pszName : {"p00_s.png", "p01_s.png", "p02_s.png"})
            ::DeleteFileA((m_strOut + "\\" + pszName).c_str());
        // A 2 x 2 picture in the place of the first output. It raises the one question, and its
        // size tells at the end whether the file was overwritten with the 20 x 15 crop.
        ASSERT_TRUE(WriteBmp24(m_strOut + "\\p00_s.png", 2, 2, Pattern));
        m_prompts.m_records.clear();
        bool bLogStayed = false;
        // Called when the question is asked, before its answer is given back to the run. The
        // clicks are sent from here, so they have been dealt with by the time bLogStayed is set.
        m_prompts.m_onPrompt = [&](const CPromptRecord&) {
            HWND h = CDialogScript::FindDialog(kRun, true);
            c.during(h);
            // Both the window and the dialog's own notion of it are asked, since one without the
            // other would leave the dialog holding a handle or pointer to something that is gone.
            bLogStayed = ::IsWindow(h) && dlg.RunWindow() != nullptr;
        };
        m_prompts.PushAnswer(static_cast<int>(EOverwriteAnswer::kYes));
        std::string strLog;
        bool bShownAgain = false, bLogGone = false;
        CDialogScript script;
        script.On(kBatch, [](HWND h) { Click(h, IDC_BATCH_EXECUTE); });
        // The steps depend on the case, and each one added has to run or the script times out.
        // With the log window closed early there is no step for it, and after a quit the loops end
        // by themselves without any.
        if (!c.bLogClosed && !c.bQuit)
            script.On(
                kRun,
                [&](HWND h) {
                    strLog = Text(h, IDC_BATCH_LOG);
                    Click(h, IDCANCEL);
                },
                RunOver, true);
        if (!c.bQuit)
            script.On(
                kBatch,
                [&](HWND h) {
                    // Its ready() waits for the question to be recorded. Without that the step
                    // could still catch the batch dialog as it was before the run hid it, and
                    // would cancel it there.
                    bShownAgain = true;
                    bLogGone = CDialogScript::FindDialog(kRun, true) == nullptr && dlg.RunWindow() == nullptr;
                    Click(h, IDCANCEL);
                },
                [&](HWND) { return !m_prompts.m_records.empty(); });
        dlg.DoModal();
        // The function refers to variables of this round, so it is taken away before they end.
        m_prompts.m_onPrompt = nullptr;
        MSG msg;
        // The nested loops must leave the quit message for the program's outer loop, with its exit
        // code of 5. It is taken out here, before the script's destructor would remove it unseen.
        const bool bQuitQueued = ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
        ASSERT_TRUE(script.Done()) << script.StepsRun();
        EXPECT_EQ(bQuitQueued, c.bQuit);
        if (bQuitQueued) EXPECT_EQ(msg.wParam, 5u);
        // One question in each case: the run did not get to a second file that could have raised
        // another.
        EXPECT_EQ(m_prompts.m_records.size(), 1u);
        EXPECT_EQ(bLogStayed, !c.bLogClosed);
        if (!c.bQuit) {
            EXPECT_TRUE(bShownAgain);
            EXPECT_TRUE(bLogGone);
        }
        // The log after a stop: the file asked about is finished with OK, then the line of the
        // interruption, then the count of 1. No source line of p01 follows.
        if (!c.bLogClosed && !c.bQuit)
            EXPECT_EQ(Lines(strLog),
                      (std::vector<std::string>{m_strIn + "\\p00.bmp-->" + m_strOut + "\\p00_s.png", "...OK",
                                                "中断しました", " 1個のファイルをセーブしました", ""}));
        EXPECT_FALSE(dlg.IsRunning());
        // The yes was kept: the file asked about holds the selection's pixels.
        CDib out;
        ASSERT_EQ(out.Load((m_strOut + "\\p00_s.png").c_str()), 0);
        ASSERT_EQ(out.Width(), 20);
        ASSERT_EQ(out.Height(), 15);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x) {
                // Pixel (0, 0) of the crop is (5, 6) of the source, the upper left corner of the
                // selection; the two offsets come from there.
                const COLORREF want = Pattern(5 + x, 6 + y);
                const DibRgbQuad got = out.GetPixelQuad(x, y);
                ASSERT_EQ(RGB(got.rgbRed, got.rgbGreen, got.rgbBlue), want) << x << "," << y;
            }
        for (const char* pszName : {"p01_s.png", "p02_s.png"})
            EXPECT_EQ(::GetFileAttributesA((m_strOut + "\\" + pszName).c_str()), INVALID_FILE_ATTRIBUTES) << pszName;
    }
}

// ------------------------------------------------------------------ the log window

TEST_F(BatchDialogTest, TheLogInsertsAtItsCaretAndRestartsWithTheLatestTextWhenFull) {
    // Opened without a run, so the test can drive the log by itself: adding text, moving the
    // caret, filling it up and ending it.
    CBatchRunDlg* pLog = CBatchRunDlg::Open(nullptr, nullptr);
    ASSERT_TRUE(pLog);
    HWND hEdit = ::GetDlgItem(pLog->m_hWnd, IDC_BATCH_LOG);
    EXPECT_TRUE(Enabled(pLog->m_hWnd, IDOK));
    EXPECT_FALSE(Enabled(pLog->m_hWnd, IDCANCEL));
    // No system menu means no close box in the frame, in line with the disabled close button while
    // a run is going on.
    EXPECT_EQ(::GetWindowLongA(pLog->m_hWnd, GWL_STYLE) & WS_SYSMENU, 0);
    // The two pieces end up on one line: AppendLog adds no line break of its own, the callers put
    // theirs into the text.
    pLog->AppendLog("C:\\in\\a.bmp");
    pLog->AppendLog("-->C:\\out\\a.bmp\r\n");
    EXPECT_EQ(Text(pLog->m_hWnd, IDC_BATCH_LOG), "C:\\in\\a.bmp-->C:\\out\\a.bmp\r\n");
    // The user put the caret at the start: the next text goes there.
    ::SendMessageA(hEdit, EM_SETSEL, 0, 0);
    pLog->AppendLog("X");
    EXPECT_EQ(Text(pLog->m_hWnd, IDC_BATCH_LOG), "XC:\\in\\a.bmp-->C:\\out\\a.bmp\r\n");
    // The edit control keeps no undo for added text, so the user cannot take a line of the log
    // back.
    EXPECT_FALSE(::SendMessageA(hEdit, EM_CANUNDO, 0, 0));
    ::SendMessageA(hEdit, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    ::SendMessageA(hEdit, EM_SETLIMITTEXT, 60, 0);
    // The log holds 29 characters here, and this brings it to 36 of the 60 allowed. The next path
    // is longer than the 24 that remain, so the log drops what it had and starts again with that
    // path alone.
    pLog->AppendLog("...OK\r\n");
    pLog->AppendLog("C:\\in\\bbbbbbbbbbbbbbbbbbbbbbbbb.bmp");
    EXPECT_EQ(Text(pLog->m_hWnd, IDC_BATCH_LOG), "C:\\in\\bbbbbbbbbbbbbbbbbbbbbbbbb.bmp");
    // Fits beside the path, so it is appended as usual: after a restart the log goes on normally.
    pLog->AppendLog("-->x\r\n");
    EXPECT_EQ(Text(pLog->m_hWnd, IDC_BATCH_LOG), "C:\\in\\bbbbbbbbbbbbbbbbbbbbbbbbb.bmp-->x\r\n");
    // Holds the latest piece as it was handed over, not the whole line it became part of.
    EXPECT_EQ(pLog->m_strLastText, "-->x\r\n");
    // The run is over: 閉じる closes it; the window deletes itself.
    pLog->RunOver();
    // The end of a run sets the stop flag as well; the window's close is honoured from then on.
    EXPECT_TRUE(pLog->IsStopSet());
    // Kept apart, because the object goes away with its window: after the click pLog must not be
    // used, while a plain handle can still be asked about.
    HWND hLog = pLog->m_hWnd;
    ::SendMessageA(::GetDlgItem(hLog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(::IsWindow(hLog));
}

// ------------------------------------------------------------------ the document's command

class BatchCommandTest : public skivtest::CInProcessShellTest {
protected:
    // Starts a document with a 30 x 20 picture from a file of its own and a 10 x 10 selection, (2,
    // 3) to (12, 13). The path set here is the file the batch command looks at before and after
    // the dialog.
    void SetUp() override {
        StartApp();
        LoadDefaultSettings();
        OpenFirstDocument(false);
        if (HasFatalFailure()) return;
        // The process number keeps test processes that run side by side from sharing the file.
        m_strPath = TempPath("skiv_batchcmd_" + std::to_string(::GetCurrentProcessId()) + ".bmp");
        ASSERT_TRUE(WriteBmp24(m_strPath, 30, 20, Pattern));
        ASSERT_TRUE(m_pDoc->LoadPicture(m_strPath.c_str(), FALSE));
        m_pDoc->SetPathName(m_strPath.c_str(), false);
        ASSERT_TRUE(m_pDoc->SetSelection(CRect(2, 3, 12, 13)));
    }
    // The file is deleted last, when the app and its document are gone and no longer use it.
    void TearDown() override {
        m_pApp.reset();
        DrainQueue();
        StopApp();
        ::DeleteFileA(m_strPath.c_str());
    }
    // Sent, not posted: the whole command, with the dialog's replacement and the look at the file
    // afterwards, is over when this returns.
    void Batch() { m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_BATCH, 0), 0); }
    std::string m_strPath;
};

TEST_F(BatchCommandTest, AFileRewrittenByTheRunIsReadAgainAndAGoneOneIsReported) {
    int nShown = 0;
    // Takes the place of the dialog, so the test can do to the file whatever a run could have
    // done, and count how often the command gets that far.
    m_pDoc->m_showBatchDialog = [&](CBMPSkivDoc& doc, CSettings&) {
        ++nShown;
        EXPECT_EQ(&doc, m_pDoc);
        // A run that wrote its crop over the file on screen, a second later than
        // the file was written before, however fast the clock goes on.
        WIN32_FILE_ATTRIBUTE_DATA before;
        ASSERT_TRUE(::GetFileAttributesExA(m_strPath.c_str(), GetFileExInfoStandard, &before));
        // The crop of 10 x 10 goes over the 30 x 20 file. The document still has the old picture
        // in memory at this point, and its new size afterwards shows that the file was read again.
        const CRect rc = doc.m_rcSelection;
        EXPECT_EQ(doc.m_picture.SaveBmp(m_strPath.c_str(), rc.left, rc.top, rc.right, rc.bottom), 0);
        // File times come in two 32-bit halves. The addition is made on the 64-bit value so that a
        // carry out of the low half reaches the high one.
        ULARGE_INTEGER t;
        t.LowPart = before.ftLastWriteTime.dwLowDateTime;
        t.HighPart = before.ftLastWriteTime.dwHighDateTime;
        // 10,000,000 units of 100 ns are one second.
        t.QuadPart += 10000000;  // 100 ns units
        const FILETIME ft = {t.LowPart, t.HighPart};
        HANDLE h = ::CreateFileA(m_strPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ::SetFileTime(h, nullptr, nullptr, &ft);
        ::CloseHandle(h);
    };
    Batch();
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(m_pDoc->m_picture.Width(), 10);
    EXPECT_EQ(m_pDoc->m_picture.Height(), 10);
    EXPECT_NE(m_pDoc->GetTitle().find("(10 x 10"), std::string::npos) << m_pDoc->GetTitle();
    EXPECT_TRUE(m_prompts.m_records.empty());

    // Gone after the dialog: told, and not read.
    m_pDoc->m_showBatchDialog = [&](CBMPSkivDoc&, CSettings&) { ::DeleteFileA(m_strPath.c_str()); };
    ASSERT_TRUE(m_pDoc->SetSelection(CRect(0, 0, 5, 5)));
    Batch();
    ASSERT_EQ(m_prompts.m_records.size(), 1u);
    EXPECT_EQ(m_prompts.m_records[0].strText, "表示中のファイルが消えています");
    // Still the 10 x 10 picture of the run before: a file that is gone is reported, and the
    // picture on screen is kept.
    EXPECT_EQ(m_pDoc->m_picture.Width(), 10);

    // Gone before: told, and no dialog.
    nShown = 0;
    m_pDoc->m_showBatchDialog = [&](CBMPSkivDoc&, CSettings&) { ++nShown; };
    Batch();
    // The file is looked for before the dialog is shown, so the replacement is not called. The
    // record is the second one, since the list was not cleared in between.
    EXPECT_EQ(nShown, 0);
    ASSERT_EQ(m_prompts.m_records.size(), 2u);
    EXPECT_EQ(m_prompts.m_records[1].strText, "表示中のファイルが消えています");
}

TEST_F(BatchCommandTest, AnUnchangedFileIsNotReadAgain) {
    // A dialog that touches nothing. The picture and the selection must both be as before, which
    // also guards against reading the file again after each visit.
    m_pDoc->m_showBatchDialog = [](CBMPSkivDoc&, CSettings&) {};
    Batch();
    EXPECT_EQ(m_pDoc->m_picture.Width(), 30);
    EXPECT_EQ(m_pDoc->m_bSelected, 1);
    EXPECT_TRUE(m_prompts.m_records.empty());
}

}  // namespace

// ------------------------------------------------------------------ the command line's runs

// One table of runs through the batch dialog (in-process, its questions answered by
// the scripted prompts) and through skivcrop.exe --batch as a process, over the
// same files: the logs must be the same text and the outputs the same bytes.
class BatchSameAsCommandLineTest : public BatchWindowRunTest {
protected:
    // Every file of the save folder with its bytes.
    std::map<std::string, std::string> Outputs() const {
        // Keyed and ordered by name, so two runs can be compared whatever order the files were
        // written or found in. Subfolders, with the entries "." and "..", are left out.
        std::map<std::string, std::string> files;
        WIN32_FIND_DATAA fd;
        HANDLE h = ::FindFirstFileA((m_strOut + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return files;
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            files[fd.cFileName] = ReadAll(m_strOut + "\\" + fd.cFileName);
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
        return files;
    }
    // Binary mode keeps CR LF pairs and the byte 0x1A as they are, which both the picture bytes
    // and the log text need. A file that cannot be opened gives an empty string and then fails in
    // the comparison.
    static std::string ReadAll(const std::string& strPath) {
        std::string s;
        if (FILE* f = std::fopen(strPath.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) s.append(buf, n);
            std::fclose(f);
        }
        return s;
    }
    // Empties the save folder by making it anew. The error of the removal is not looked at because
    // the creation after it tells: it fails if the folder is still there. The files put in are 3 x
    // 2 pictures, so one that was not overwritten cannot be taken for a crop.
    void ResetOutputs(const std::vector<std::string>& existing) {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(m_strOut), ec);
        ASSERT_TRUE(::CreateDirectoryA(m_strOut.c_str(), nullptr));
        for (const std::string& strName : existing) ASSERT_TRUE(WriteBmp24(m_strOut + "\\" + strName, 3, 2, Pattern));
    }
    // skivcrop.exe beside the tests' folder, its standard output as it wrote it. It
    // shares this process's console, as a script run from one would.
    static bool RunCommandLine(const std::string& strArgs, std::string& strOut, DWORD& dwExit) {
        // The program is found from the test's own path by cutting it twice: from
        // "D:\b\tests\t.exe" to "D:\b\tests", then to "D:\b" with the program's name added.
        char szSelf[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, szSelf, sizeof(szSelf));
        std::string strExe = szSelf;
        strExe = strExe.substr(0, strExe.rfind('\\'));
        strExe = strExe.substr(0, strExe.rfind('\\')) + "\\skivcrop.exe";
        if (::GetFileAttributesA(strExe.c_str()) == INVALID_FILE_ATTRIBUTES) {
            ADD_FAILURE() << "no " << strExe;
            return false;
        }
        // Kept outside the save folder, where it would be counted among the outputs.
        const std::string strLog = TempPath("skiv_batchcli_" + std::to_string(::GetCurrentProcessId()) + ".txt");
        // The TRUE makes the two handles inheritable. Without it, and without the same flag in the
        // CreateProcess call, the child could not write to the file it gets as standard output.
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        HANDLE hOut = ::CreateFileA(strLog.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        // Input that ends at once, so the command line could not sit waiting for an answer.
        HANDLE hIn = ::CreateFileA("NUL", GENERIC_READ, 0, &sa, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = hIn;
        si.hStdOutput = hOut;
        // Errors go into the same file as the log, so an unexpected one shows up as a difference
        // from the dialog's text.
        si.hStdError = hOut;
        PROCESS_INFORMATION pi = {};
        // A string of its own, because CreateProcess takes a buffer that may be written to. The
        // program's path is quoted for the sake of spaces.
        std::string strCommand = "\"" + strExe + "\" --batch " + strArgs;
        const bool bStarted =
            ::CreateProcessA(nullptr, &strCommand[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != FALSE;
        ::CloseHandle(hOut);
        ::CloseHandle(hIn);
        if (!bStarted) {
            ADD_FAILURE() << "cannot start " << strCommand;
            return false;
        }
        // The handles of this process were closed before the wait; the child has its own. After 60
        // s the wait gives up, and the text written so far is still read for the failure message.
        const bool bEnded = ::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
        ::GetExitCodeProcess(pi.hProcess, &dwExit);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        strOut = ReadAll(strLog);
        ::DeleteFileA(strLog.c_str());
        EXPECT_TRUE(bEnded) << strCommand;
        return bEnded;
    }
};

TEST_F(BatchSameAsCommandLineTest, EveryCaseGivesTheSameLogAndTheSameBytes) {
    // One run described twice: by what is set in the dialog and by the options of the command
    // line. The two must ask for the same thing, so a change to one side of a row needs its
    // counterpart on the other. set may be null when the common settings are enough.
    struct CCase {
        const char* pszName;
        std::vector<std::string> existing;      // outputs there before the run
        std::vector<EOverwriteAnswer> answers;  // the dialog's answers to its questions
        std::function<void(CBatchDlg&)> set;
        std::string strArgs;  // the same run's options, but for the folders
    };
    // "{screen}" stands for the picture file and is replaced later, as its folder is known only at
    // run time. In the two rows about margins, the corner and the tolerance of SetMarginColor are
    // the numbers of --trim and --trim-tolerance.
    const CCase cases[] = {
        {"size condition, as the sample log",
         {},
         {},
         [](CBatchDlg& d) { d.m_bConditions = d.m_bSizeEqual = true; },
         "--suffix _s --format bmp --like {screen} --same-size"},
        {"depth, size and the ring",
         {},
         {},
         [](CBatchDlg& d) { d.m_bConditions = d.m_bColorEqual = d.m_bSizeEqual = d.m_bImageEqual = true; },
         "--suffix _s --format bmp --like {screen} --same-depth --same-size --same-ring"},
        {"depth, size and all outside",
         {},
         {},
         [](CBatchDlg& d) {
             d.m_bConditions = d.m_bColorEqual = d.m_bSizeEqual = d.m_bImageEqual = true;
             d.m_nImageRegion = 1;
         },
         "--suffix _s --format bmp --like {screen} --same-depth --same-size --same-outside"},
        {"margin removal from the bottom-right corner, PNG",
         {},
         {},
         [](CBatchDlg& d) {
             d.m_bExcludeMargins = true;
             d.SetMarginColor(3, 0);
             d.m_nFormat = 1;
         },
         "--suffix _s --format png --trim 3"},
        {"the ring with a tolerance",
         {},
         {},
         [](CBatchDlg& d) {
             d.m_bConditions = d.m_bColorEqual = d.m_bSizeEqual = d.m_bImageEqual = true;
             d.m_nImageTolerance = 12;
         },
         "--suffix _s --format bmp --like {screen} --same-depth --same-size --same-ring --same-tolerance 12"},
        {"margin removal with a tolerance",
         {},
         {},
         [](CBatchDlg& d) {
             d.m_bExcludeMargins = true;
             d.SetMarginColor(0, 12);
         },
         "--suffix _s --format bmp --trim 0 --trim-tolerance 12"},
        {"suffix x_*_y", {}, {}, [](CBatchDlg& d) { d.m_strSuffix = "x_*_y"; }, "--suffix x_*_y --format bmp"},
        {"suffix *_* and no suffix", {}, {}, [](CBatchDlg& d) { d.m_strSuffix = "*_*"; }, "--suffix *_* --format bmp"},
        {"existing outputs answered no",
         {"a_s.bmp", "c_s.bmp"},
         {EOverwriteAnswer::kNo, EOverwriteAnswer::kNo},
         nullptr,
         "--suffix _s --format bmp --overwrite never"},
        {"existing outputs, all on the first question",
         {"a_s.bmp", "c_s.bmp"},
         {EOverwriteAnswer::kAll},
         nullptr,
         "--suffix _s --format bmp --overwrite all"},
    };

    // The files: the picture on screen's pixels (a, c), one differing in the ring
    // around the selection (r), one outside it only (o), another size (w), one
    // inside a white margin (m), one a little off on the ring (n), one inside a
    // margin of not quite one white (q), one broken (x).
    const std::string strScreen = Sub("screen.bmp");
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\a.bmp", 40, 30, Pattern));
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\c.bmp", 40, 30, Pattern));
    // The changed pixel (4, 6) lies directly left of the selection, which begins at x = 5, so it
    // is part of the ring. Both region conditions must turn this file down.
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\r.bmp", 40, 30,
                           [](int x, int y) { return x == 4 && y == 6 ? RGB(1, 2, 3) : Pattern(x, y); }));
    // The last corner of the picture, far from the ring, which ends at x = 25 and y = 21. The ring
    // condition accepts this file and the "outside" condition does not: it tells the two apart.
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\o.bmp", 40, 30,
                           [](int x, int y) { return x == 39 && y == 29 ? RGB(1, 2, 3) : Pattern(x, y); }));
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\w.bmp", 41, 30, Pattern));
    // The contents are 12 x 8 pixels at (8, 9), wholly inside the selection, so the crop has white
    // on all four sides for the margin removal to take off.
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\m.bmp", 40, 30, [](int x, int y) {
        return x >= 8 && x < 20 && y >= 9 && y < 17 ? Pattern(x, y) : RGB(255, 255, 255);
    }));
    // The left column of the ring, from y = 5 to 21. There red is 4 * 9 = 36, and 36 ^ 5 is 33: a
    // difference of 3, too much for an exact comparison and within the tolerance of 12.
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\n.bmp", 40, 30, [](int x, int y) {
        const COLORREF c = Pattern(x, y);
        return x == 4 && y >= 5 && y <= 21 ? RGB(GetRValue(c) ^ 5, GetGValue(c), GetBValue(c)) : c;
    }));
    // In the margin red and blue run from 242 to 250 and green from 251 to 255. The largest
    // differences are 8 and 4, so the margin is not of one colour, but it is within a tolerance of
    // 12.
    ASSERT_TRUE(WriteBmp24(m_strIn + "\\q.bmp", 40, 30, [](int x, int y) {
        const int v = 250 - (x * 7 + y * 3) % 9;
        return x >= 9 && x < 21 && y >= 10 && y < 18 ? Pattern(x, y) : RGB(v, 255 - (x + y) % 5, v);
    }));
    // Six bytes, fewer than the 14 of a BMP file header, so loading fails. It puts an unreadable
    // file into each run of the table.
    FILE* pBroken = std::fopen((m_strIn + "\\x.bmp").c_str(), "wb");
    ASSERT_NE(pBroken, nullptr);
    std::fputs("BM1234", pBroken);
    std::fclose(pBroken);

    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The dialog's run.
        ResetOutputs(c.existing);
        // The dialog's log and files are collected first and then serve as the reference for the
        // command line's runs. They are copied out because the save folder is emptied again before
        // each of those.
        std::string strDialogLog;
        {
            CBatchDlg dlg;
            Fill(dlg);
            // Fill's picture file, again, for the command line's --like.
            ASSERT_TRUE(WriteBmp24(strScreen, 40, 30, Pattern));
            dlg.m_strTargetFolder = m_strIn;
            dlg.m_strSaveFolder = m_strOut;
            dlg.m_strSuffix = "_s";
            // Called after the common settings, so a row changes only what sets it apart.
            if (c.set) c.set(dlg);
            // As many answers as there will be questions: two of No for the two existing files,
            // but a single "all", after which the second file is overwritten without asking.
            for (EOverwriteAnswer n : c.answers) m_prompts.PushAnswer(static_cast<int>(n));
            CDialogScript script;
            script.On(kBatch, [](HWND h) { Click(h, IDC_BATCH_EXECUTE); })
                .On(
                    kRun,
                    [&](HWND h) {
                        strDialogLog = Text(h, IDC_BATCH_LOG);
                        ::PostMessageA(h, WM_CLOSE, 0, 0);
                    },
                    RunOver, true)
                .On(kBatch, [](HWND h) { Click(h, IDCANCEL); });
            dlg.DoModal();
            ASSERT_TRUE(script.Done()) << script.StepsRun();
        }
        const std::map<std::string, std::string> dialogFiles = Outputs();

        // The command line's, with one worker and with several.
        for (const char* pszJobs : {"1", "3"}) {
            // The number of workers may change neither the order of the log lines nor the bytes of
            // the files.
            SCOPED_TRACE(std::string("--jobs ") + pszJobs);
            ResetOutputs(c.existing);
            std::string strArgs = c.strArgs;
            // The 8 below is the length of "{screen}". Rows without it are left alone.
            const size_t nAt = strArgs.find("{screen}");
            if (nAt != std::string::npos) strArgs.replace(nAt, 8, "\"" + strScreen + "\"");
            // The same work as the dialog's in the form of options: the rectangle has the edges of
            // Fill's selection, right and bottom exclusive, and the patterns are those of the
            // first kind in kFilter.
            strArgs += " --rect 5,6,25,21 --kind *.bmp;*.png --jobs " + std::string(pszJobs) + " --folder \"" +
                       m_strIn + "\" --out \"" + m_strOut + "\"";
            std::string strCommandLog;
            DWORD dwExit = 99;
            ASSERT_TRUE(RunCommandLine(strArgs, strCommandLog, dwExit));
            EXPECT_EQ(strCommandLog, strDialogLog);
            EXPECT_EQ(dwExit, 1u);  // x.bmp cannot be read
            // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print the bytes of all
            // the pictures on a difference. The counts and the two logs are shown instead.
            EXPECT_TRUE(Outputs() == dialogFiles)
                << Outputs().size() << " files, the dialog's " << dialogFiles.size() << "\n"
                << strCommandLog << "\n"
                << strDialogLog;
        }
    }
}

// PNG outputs are the pictures' own bytes whichever way they were made: the
// dialog's run and the command line's with 1, 4 and 15 workers write what a save
// on one processor writes, for pictures of several deflate bands, palettes and
// one just above a band.
TEST_F(BatchSameAsCommandLineTest, PngOutputsAreThePicturesOwnBytes) {
    // Colour and palette pictures of different sizes. The names become the files' names and, with
    // "_s", the keys of the expected outputs.
    struct CPicture {
        const char* pszName;
        int nBits;
        int32_t w, h;
    } pictures[] = {{"photo", 24, 900, 600},
                    {"pal8", 8, 700, 500},
                    {"pal4", 4, 1300, 500},
                    {"pal1", 1, 3001, 800},
                    {"edge", 24, 300, 291}};
    // Reaches past the edges of each picture, the widest being 3001 and the tallest 800, and
    // leaves out the first row and column, so no output is simply a copy of its source.
    const CRect rc(1, 1, 4000, 4000);
    std::map<std::string, std::string> want;
    for (const CPicture& p : pictures) {
        CDib dib;
        skivtest::MakeDib(dib, p.nBits, p.w, p.h);
        // A fixed start for each picture, so the pixels are the same in each run of the test. The
        // unsigned arithmetic wraps in a defined way, and the small number is taken from the upper
        // bits because the low bits of such a generator repeat quickly.
        uint32_t nSeed = 7;
        for (int32_t y = 0; y < p.h; ++y)
            for (int32_t x = 0; x < p.w; ++x) {
                nSeed = nSeed * 1103515245u + 12345u;
                const uint32_t n = (nSeed >> 16) & 15;
                if (p.nBits == 24)
                    skivtest::SetRgb(dib, x, y, static_cast<uint8_t>(x * 255 / p.w + n),
                                     static_cast<uint8_t>(y * 255 / p.h + n), static_cast<uint8_t>((x ^ y) + n));
                else
                    dib.SetPixelIndex(x, y, (x / 7 + y / 5 + n / 8) % (1u << p.nBits));
            }
        const std::string strSource = m_strIn + "\\" + p.pszName + ".png";
        ASSERT_EQ(kDibOk, dib.SavePng(strSource.c_str(), 0, 0, p.w, p.h));
        // The expected bytes are made from the picture as read back from its file, which is also
        // what the runs start from, and not from the one built in memory.
        CDib loaded;
        ASSERT_EQ(kDibOk, loaded.Load(strSource.c_str()));
        // A pool of a single processor gives the reference. It is named in the options by pointer
        // and so has to live until the save is done.
        CProcessorPool one(1);
        PngOptions options;
        options.pPool = &one;
        const std::string strWant = Sub("want.png");
        ASSERT_EQ(kDibOk, loaded.SavePng(strWant.c_str(), rc.left, rc.top, rc.right, rc.bottom, options));
        // The key is the name the run will give the output, "photo_s.png" for "photo", so the map
        // can be compared with Outputs() directly.
        want[std::string(p.pszName) + "_s.png"] = ReadAll(strWant);
        ::DeleteFileA(strWant.c_str());
    }

    ResetOutputs({});
    {
        CBatchDlg dlg;
        Fill(dlg);
        dlg.m_strTargetFolder = m_strIn;
        dlg.m_strSaveFolder = m_strOut;
        dlg.m_strSuffix = "_s";
        dlg.m_nFormat = 1;
        // Set after Fill, which would put its own small selection back.
        dlg.m_rcSelection = rc;
        CDialogScript script;
        script.On(kBatch, [](HWND h) { Click(h, IDC_BATCH_EXECUTE); })
            .On(
                kRun, [&](HWND h) { ::PostMessageA(h, WM_CLOSE, 0, 0); }, RunOver, true)
            .On(kBatch, [](HWND h) { Click(h, IDCANCEL); });
        dlg.DoModal();
        ASSERT_TRUE(script.Done()) << script.StepsRun();
    }
    EXPECT_TRUE(Outputs() == want) << "the dialog's run";

    // The pictures are the same for each count, and so is the expected map: however the work is
    // shared out, the bytes must not depend on it.
    for (const char* pszJobs : {"1", "4", "15"}) {
        SCOPED_TRACE(std::string("--jobs ") + pszJobs);
        ResetOutputs({});
        std::string strLog;
        DWORD dwExit = 99;
        ASSERT_TRUE(RunCommandLine("--suffix _s --format png --rect 1,1,4000,4000 --kind *.png --jobs " +
                                       std::string(pszJobs) + " --folder \"" + m_strIn + "\" --out \"" + m_strOut +
                                       "\"",
                                   strLog, dwExit));
        // 0 here, unlike the table's 1, since each source in this folder can be read.
        EXPECT_EQ(dwExit, 0u) << strLog;
        EXPECT_TRUE(Outputs() == want) << strLog;
    }
}
