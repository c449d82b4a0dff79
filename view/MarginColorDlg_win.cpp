#include "view/MarginColorDlg.h"

#include "res/resource.h"

CMarginColorDlg::CMarginColorDlg(HWND hParent) : CUiDialog(IDD_MARGIN_COLOR, hParent) {
    AddNotify(IDC_MARGIN_TOP_LEFT, BN_CLICKED, &CMarginColorDlg::OnCornerTopLeft);
}

void CMarginColorDlg::DoDataExchange(CDataExchange& dx) { dx.Radio(IDC_MARGIN_TOP_LEFT, m_nCorner); }

void CMarginColorDlg::OnCornerTopLeft() { UpdateData(true); }
