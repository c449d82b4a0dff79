/*
 * Binds the corner choice and the tolerance to the dialog's controls; one pair of limits serves
 * both the spin and the typed number.
 */
#include "view/MarginColorDlg.h"

#include "res/resource.h"
#include "core/Margins.h"

CMarginColorDlg::CMarginColorDlg(HWND hParent) : CUiDialog(IDD_MARGIN_COLOR, hParent) {
    // The other corners get no handler here; their choice reaches m_nCorner through
    // DoDataExchange.
    AddNotify(IDC_MARGIN_TOP_LEFT, BN_CLICKED, &CMarginColorDlg::OnCornerTopLeft);
}

BOOL CMarginColorDlg::OnInitDialog() {
    const BOOL bResult = CUiDialog::OnInitDialog();
    SetSpinRange(IDC_SPIN_MARGIN_TOLERANCE, kMinColorTolerance, kMaxColorTolerance);
    SetItemText(IDC_MARGIN_TOLERANCE_RANGE, ColorToleranceRangeText().c_str());
    return bResult;
}

void CMarginColorDlg::DoDataExchange(CDataExchange& dx) {
    dx.Radio(IDC_MARGIN_TOP_LEFT, m_nCorner);
    dx.Text(IDC_MARGIN_TOLERANCE, m_nTolerance, kMinColorTolerance, kMaxColorTolerance);
}

// Only the radio group: the tolerance field may hold a half-typed number, which
// OK checks.
void CMarginColorDlg::OnCornerTopLeft() {
    // True selects the reading direction, from the controls into the members.
    CDataExchange dx(this, true);
    dx.Radio(IDC_MARGIN_TOP_LEFT, m_nCorner);
}
