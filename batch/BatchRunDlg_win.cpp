#include "batch/BatchRunDlg.h"

#include <memory>
#include <utility>

#include "res/resource.h"

CBatchRunDlg::CBatchRunDlg(std::function<void(CBatchRunDlg*)> onGone)
    : CUiDialog(IDD_BATCH_RUN), m_onGone(std::move(onGone)) {
    AddCommand(IDOK, &CBatchRunDlg::OnStop);
    AddCommand(IDCANCEL, &CBatchRunDlg::OnCloseButton);
    AddNotify(IDC_BATCH_LOG, EN_MAXTEXT, &CBatchRunDlg::OnLogFull);
}

BOOL CBatchRunDlg::OnInitDialog() {
    const BOOL bResult = CUiDialog::OnInitDialog();
    m_editLog.m_hWnd = GetItem(IDC_BATCH_LOG);
    return bResult;
}

INT_PTR CBatchRunDlg::DialogProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_CLOSE) {
        OnCloseRequest();
        return TRUE;
    }
    return CUiDialog::DialogProc(nMsg, wParam, lParam);
}

CBatchRunDlg* CBatchRunDlg::Open(HWND hOwner, std::function<void(CBatchRunDlg*)> onGone) {
    std::unique_ptr<CBatchRunDlg> p(new CBatchRunDlg(std::move(onGone)));
    if (!p->Create(hOwner)) return nullptr;
    p->m_bOwnsItself = true;
    p->ShowWindow(SW_SHOW);
    return p.release();
}

void CBatchRunDlg::PostNcDestroy() {
    if (m_onGone) m_onGone(this);
    // A window destroyed while it was being made is deleted by Open.
    if (m_bOwnsItself) delete this;
}

void CBatchRunDlg::AppendLog(const std::string& strText) {
    m_strLastText = strText;
    m_bInserting = true;
    m_bRefused = false;
    m_editLog.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(strText.c_str()));
    m_bInserting = false;
    if (m_bRefused) OnLogFull();
}

void CBatchRunDlg::OnLogFull() {
    // The control tells before it inserts what fits: replacing its text from
    // inside that insertion would pull the text from under it, so the log
    // restarts once the insertion is done.
    if (m_bInserting) {
        m_bRefused = true;
        return;
    }
    // A last text that alone exceeds the limit is cut once, not retried.
    if (m_bRestarting) return;
    m_bRestarting = true;
    m_editLog.Send(EM_SETSEL, 0, -1);
    m_editLog.Send(EM_SCROLLCARET);
    m_editLog.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(m_strLastText.c_str()));
    m_bRestarting = false;
}

void CBatchRunDlg::OnStop() { m_bStop = true; }

void CBatchRunDlg::OnCloseButton() {
    // Escape sends this command too, whether the button is enabled or not.
    if (!::IsWindowEnabled(GetItem(IDCANCEL))) return;
    DestroyWindow();
}

void CBatchRunDlg::OnCloseRequest() {
    if (m_bStop) DestroyWindow();
}

void CBatchRunDlg::RunOver() {
    m_bStop = true;
    EnableItem(IDCANCEL, true);
}
