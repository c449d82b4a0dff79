// The batch dialog's Execute: the checks, the log window, the portable run over
// the Win32 seams, and the wait until the user closes the log window.
#include "batch/BatchDlg.h"

#include <algorithm>

#include "batch/BatchRun.h"
#include "batch/BatchRunDlg.h"
#include "batch/BatchSeams.h"
#include "batch/BatchStep.h"
#include "batch/BatchTargets.h"
#include "batch/OverwriteDlg.h"
#include "core/Platform.h"
#include "formats/PictureSize.h"
#include "res/resource.h"
#include "ui/App.h"
#include "ui/Prompts.h"

namespace {

// The log window as the run sees it. The user may close the window once the stop
// flag is set, before the run has come to its next check: from then on the run
// writes nowhere and reads the flag as set.
//
// The texts of a file and the caption go into the window together at a pump, at
// most every kFlushMs while the run goes, and always before a question, a message
// box, the load of a large picture and at the end: every insertion into a shown
// edit control, and the paint after it, costs tens of milliseconds under Wine,
// and a caption a frame repaint, which made the window's run take well over half
// as long again as the run alone. A load that may take longer than that
// (IsSlowLoad) comes after the finished files' texts and its caption are in
// the window and painted, so the window never shows an older file meanwhile.
class CWindowLog : public IBatchLog {
public:
    static constexpr DWORD kFlushMs = 250;

    explicit CWindowLog(CBatchDlg& dlg) : m_dlg(dlg) {}
    void AppendLog(const std::string& strText) override { m_strPending += strText; }
    bool IsStopped() const override {
        CBatchRunDlg* p = m_dlg.RunWindow();
        return !p || p->IsStopSet();
    }
    void SetStop() override {
        if (CBatchRunDlg* p = m_dlg.RunWindow()) p->SetStop();
    }
    void SetProgress(size_t n, size_t total) override {
        m_strCaption = BatchProgressCaption(n, total);
        m_bCaptionPending = true;
    }
    // Everything logged so far, on screen now.
    void ShowNow() {
        Flush(true);
        if (CBatchRunDlg* p = m_dlg.RunWindow())
            ::RedrawWindow(p->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    void RunOver(size_t, size_t) override {
        Flush(true);
        if (CBatchRunDlg* p = m_dlg.RunWindow()) p->RunOver();
    }
    // bNow: whatever the time since the last one.
    void Flush(bool bNow) {
        if (m_strPending.empty() && !m_bCaptionPending) return;
        const DWORD dwNow = ::GetTickCount();
        if (!bNow && m_bFlushed && dwNow - m_dwLastFlush < kFlushMs) return;
        if (CBatchRunDlg* p = m_dlg.RunWindow()) {
            if (m_bCaptionPending) p->SetWindowText(m_strCaption.c_str());
            if (!m_strPending.empty()) p->AppendLog(m_strPending);
        }
        m_strPending.clear();
        m_bCaptionPending = false;
        m_dwLastFlush = dwNow;
        m_bFlushed = true;
    }

private:
    CBatchDlg& m_dlg;
    std::string m_strPending;
    std::string m_strCaption;
    bool m_bCaptionPending = false;
    DWORD m_dwLastFlush = 0;
    bool m_bFlushed = false;
};

class CWindowHost : public IBatchHost {
public:
    CWindowHost(CBatchDlg& dlg, CWindowLog& log) : m_dlg(dlg), m_log(log) {}
    bool PumpMessages() override {
        m_log.Flush(false);
        return m_dlg.PumpMessages();
    }
    EOverwriteAnswer AskOverwrite(const std::string& strPath) override {
        m_log.Flush(true);
        CBatchRunDlg* p = m_dlg.RunWindow();
        COverwriteDlg dlg(p ? p->m_hWnd : nullptr);
        return dlg.Ask(strPath);
    }
    void ShowIllegalFormat() override {
        m_log.Flush(true);
        UiMessageBox(kBatchIllegalFormat, MB_OK);
    }
    void BeginWaitCursor() override { m_hOldCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }
    void EndWaitCursor() override { ::SetCursor(m_hOldCursor); }
    bool PathExists(const std::string& strPath) override { return PlatformPathExists(strPath.c_str()); }
    void HideBatchDialog() override { m_dlg.OnRunStarted(); }
    void OnLoad(const std::string& strSourcePath) override {
        if (IsSlowLoad(strSourcePath.c_str())) m_log.ShowNow();
    }

private:
    CBatchDlg& m_dlg;
    CWindowLog& m_log;
    HCURSOR m_hOldCursor = nullptr;
};

}  // namespace

bool CBatchDlg::PumpMessages() {
    CUiApp* pApp = UiGetApp();
    if (!pApp) {
        // No application object (a dialog on its own): the queue alone.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!::GetMessageA(&msg, nullptr, 0, 0)) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        return true;
    }
    if (!pApp->PumpPendingMessages()) return false;
    for (LONG n = 0; pApp->OnIdle(n); ++n) {}
    return true;
}

void CBatchDlg::OnRunStarted() {
    ShowWindow(SW_HIDE);
    m_bRunning = true;
}

void CBatchDlg::OnRunWindowGone(CBatchRunDlg* pDlg) {
    if (m_pRunDlg != pDlg) return;
    m_pRunDlg = nullptr;
    m_bRunning = false;
}

void CBatchDlg::OnExecute() {
    UpdateData(true);

    CBatchRequest request;
    request.bFolderMode = m_bFolderMode;
    request.strTargetFolder = m_strTargetFolder;
    // The kind box's text names an entry of the filter, among as many as it lists.
    request.strPatternText = FindKindPatternText(m_pszFilter ? m_pszFilter : "", m_cbKind.GetText(),
                                                 static_cast<size_t>(std::max(0, m_cbKind.GetCount())));
    const int nFiles = m_cbFiles.GetCount();
    for (int i = 0; i < nFiles; ++i) request.files.push_back(m_cbFiles.GetLBText(i));
    CBatchOptions& o = request.options;
    o.strSaveFolder = m_strSaveFolder;
    o.strSuffix = m_strSuffix;
    o.nFormat = static_cast<EBatchFormat>(m_nFormat);
    o.bExcludeMargins = m_bExcludeMargins;
    o.nColorPoint = m_nColorPoint;
    o.nMarginTolerance = m_nMarginTolerance;
    o.conditions = ConditionsOf(*this);
    o.pPicture = m_pPicture;
    o.rcSelection = m_rcSelection;

    const EBatchProblem nProblem = ValidateBatchRequest(request);
    if (nProblem != EBatchProblem::kNone) {
        UiMessageBox(BatchProblemMessage(nProblem), MB_OK, m_hWnd);
        return;
    }
    // The folders as typed, read wide: their ANSI text stands another folder in
    // for a name the code page cannot hold or one ending in "." or " ".
    for (const int nID : {IDC_BATCH_TARGET_FOLDER, IDC_BATCH_SAVE_FOLDER}) {
        if (nID == IDC_BATCH_TARGET_FOLDER && !m_bFolderMode) continue;
        std::string strFolder;
        const ENameProblem nNameProblem = UiWindowPath(GetItem(nID), strFolder);
        if (nNameProblem != ENameProblem::kNone) {
            ShowRefusedNames(UiPrompts(), {{strFolder, nNameProblem}}, m_hWnd);
            return;
        }
    }

    m_pRunDlg = CBatchRunDlg::Open(m_hWnd, [this](CBatchRunDlg* p) { OnRunWindowGone(p); });
    if (!m_pRunDlg) return;

    CWindowLog log(*this);
    CWindowHost host(*this, log);
    // A quit at the run's first pump leaves the dialog as it is.
    if (!RunBatch(request, log, host).bStarted) return;

    // The log stays up until the user closes it: look again every 100 ms, or at
    // once when a message comes.
    while (m_bRunning) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        if (!PumpMessages()) break;
    }
    ShowWindow(SW_SHOW);
}
