#include "view/MarginColorDlg.h"

#include "res/resource.h"

namespace {

const DLGTEMPLATE* s_pTemplateOverride = nullptr;

}  // namespace

void CMarginColorDlg::SetTemplateOverride(const DLGTEMPLATE* pTemplate) {
    s_pTemplateOverride = pTemplate;
}

CMarginColorDlg::CMarginColorDlg(HWND hParent) : CUiDialog(IDD_MARGIN_COLOR, hParent) {
    if (s_pTemplateOverride) m_pTemplate = s_pTemplateOverride;
    AddNotify(IDC_MARGIN_TOP_LEFT, BN_CLICKED, &CMarginColorDlg::OnCornerTopLeft);
}

void CMarginColorDlg::DoDataExchange(CDataExchange& dx) {
    dx.Radio(IDC_MARGIN_TOP_LEFT, m_nCorner);
}

void CMarginColorDlg::OnCornerTopLeft() {
    UpdateData(true);
}
