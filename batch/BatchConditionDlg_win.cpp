#include "batch/BatchConditionDlg.h"

#include "batch/BatchDialogValues.h"
#include "res/resource.h"
#include "settings/ColorTolerance.h"

CBatchConditionDlg::CBatchConditionDlg(HWND hParent) : CUiDialog(IDD_BATCH_CONDITION, hParent) {
    AddCommand(IDC_CONDITION_ON, &CBatchConditionDlg::OnConditionToggled);
    AddCommand(IDC_CONDITION_COLOR_EQUAL, &CBatchConditionDlg::OnConditionToggled);
    AddCommand(IDC_CONDITION_SIZE_EQUAL, &CBatchConditionDlg::OnConditionToggled);
    AddCommand(IDC_CONDITION_IMAGE_EQUAL, &CBatchConditionDlg::OnConditionToggled);
    AddCommand(IDC_CONDITION_REGION_RING, &CBatchConditionDlg::OnRegionChosen);
    AddCommand(IDC_CONDITION_REGION_OUTSIDE, &CBatchConditionDlg::OnRegionChosen);
}

BOOL CBatchConditionDlg::OnInitDialog() {
    const BOOL bResult = CUiDialog::OnInitDialog();
    CUiSpin spin;
    spin.m_hWnd = GetItem(IDC_SPIN_CONDITION_TOLERANCE);
    spin.SetRange(kMinColorTolerance, kMaxColorTolerance);
    UpdateEnables();
    return bResult;
}

void CBatchConditionDlg::DoDataExchange(CDataExchange& dx) {
    dx.Check(IDC_CONDITION_ON, m_bConditions);
    dx.Radio(IDC_CONDITION_REGION_RING, m_nImageRegion);
    dx.Check(IDC_CONDITION_COLOR_EQUAL, m_bColorEqual);
    dx.Check(IDC_CONDITION_IMAGE_EQUAL, m_bImageEqual);
    dx.Check(IDC_CONDITION_SIZE_EQUAL, m_bSizeEqual);
    dx.Text(IDC_CONDITION_TOLERANCE, m_nImageTolerance, kMinColorTolerance, kMaxColorTolerance);
}

void CBatchConditionDlg::UpdateEnables() {
    const CConditionChain e = ConditionChain(ConditionsOf(*this));
    EnableItem(IDC_CONDITION_COLOR_EQUAL, e.bColorAndSize);
    EnableItem(IDC_CONDITION_SIZE_EQUAL, e.bColorAndSize);
    EnableItem(IDC_CONDITION_IMAGE_EQUAL, e.bImage);
    EnableItem(IDC_CONDITION_REGION_RING, e.bRegion);
    EnableItem(IDC_CONDITION_REGION_OUTSIDE, e.bRegion);
    for (int nID : {IDC_CONDITION_TOLERANCE_LABEL, IDC_CONDITION_TOLERANCE, IDC_SPIN_CONDITION_TOLERANCE})
        EnableItem(nID, e.bRegion);
}

void CBatchConditionDlg::OnConditionToggled() {
    UpdateData(true);
    UpdateEnables();
}

void CBatchConditionDlg::OnRegionChosen() { UpdateData(true); }
