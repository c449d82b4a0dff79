#include "batch/OverwriteDlg.h"

#include "batch/BatchSeams.h"
#include "res/resource.h"
#include "ui/Prompts.h"

static_assert(IDC_OVERWRITE_NO == static_cast<int>(EOverwriteAnswer::kNo) &&
                  IDOK == static_cast<int>(EOverwriteAnswer::kYes) &&
                  IDC_OVERWRITE_ALL == static_cast<int>(EOverwriteAnswer::kAll) &&
                  IDCANCEL == static_cast<int>(EOverwriteAnswer::kCancel),
              "the overwrite question's buttons are its answers");

const char COverwriteDlg::kPromptKind[] = "overwrite";

COverwriteDlg::COverwriteDlg(HWND hParent) : CUiDialog(IDD_OVERWRITE, hParent) {
    AddCommand(IDC_OVERWRITE_NO, &COverwriteDlg::OnNo);
    AddCommand(IDC_OVERWRITE_ALL, &COverwriteDlg::OnOverwriteAll);
}

void COverwriteDlg::DoDataExchange(CDataExchange& dx) { dx.Text(IDC_OVERWRITE_PATH, m_strFileName); }

void COverwriteDlg::OnNo() {
    m_nForcedResult = IDC_OVERWRITE_NO;
    OnOK();
}

void COverwriteDlg::OnOverwriteAll() {
    m_nForcedResult = IDC_OVERWRITE_ALL;
    OnOK();
}

EOverwriteAnswer COverwriteDlg::Ask(const std::string& strPath) {
    m_strFileName = strPath;
    m_nForcedResult = -1;
    const int nAnswer = UiPrompts().AskCustom(kPromptKind, m_hParent, strPath, [this]() -> int {
        const INT_PTR nResult = DoModal();
        if (m_nForcedResult != -1) return m_nForcedResult;
        // Escape and a failed dialog both mean: do not write, stop.
        return nResult == IDOK ? IDOK : IDCANCEL;
    });
    // The prompts hand back a button id; a scripted answer may be any number, and
    // the step writes only on a yes.
    return static_cast<EOverwriteAnswer>(nAnswer);
}
