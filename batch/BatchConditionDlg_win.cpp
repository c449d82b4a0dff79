/*
 * Moves the condition check boxes, the region and the tolerance between the controls and the
 * members, and greys whatever is not in force. A click reads only its own group of controls into
 * the members, while DoDataExchange handles all of them, the tolerance with its range included.
 * The enabling is always worked out from the members, so they must be read before UpdateEnables
 * runs.
 */
#include "batch/BatchConditionDlg.h"

#include "batch/BatchDialogValues.h"
#include "res/resource.h"
#include "core/Margins.h"

namespace {

// The check boxes and the region are read on their own by the clicks: the
// tolerance field may then hold a half-typed number, which only OK checks.
void ExchangeChecks(CDataExchange& dx, CBatchConditionDlg& dlg) {
    dx.Check(IDC_CONDITION_ON, dlg.m_bConditions);
    dx.Check(IDC_CONDITION_COLOR_EQUAL, dlg.m_bColorEqual);
    dx.Check(IDC_CONDITION_IMAGE_EQUAL, dlg.m_bImageEqual);
    dx.Check(IDC_CONDITION_SIZE_EQUAL, dlg.m_bSizeEqual);
}

void ExchangeRegion(CDataExchange& dx, CBatchConditionDlg& dlg) {
    dx.Radio(IDC_CONDITION_REGION_RING, dlg.m_nImageRegion);
}

}  // namespace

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
    SetSpinRange(IDC_SPIN_CONDITION_TOLERANCE, kMinColorTolerance, kMaxColorTolerance);
    SetItemText(IDC_CONDITION_TOLERANCE_RANGE, ColorToleranceRangeText().c_str());
    // Applied once from the starting values, since no click has come yet to do it.
    UpdateEnables();
    return bResult;
}

void CBatchConditionDlg::DoDataExchange(CDataExchange& dx) {
    ExchangeChecks(dx, *this);
    ExchangeRegion(dx, *this);
    dx.Text(IDC_CONDITION_TOLERANCE, m_nImageTolerance, kMinColorTolerance, kMaxColorTolerance);
}

// With the conditions and equal colour ticked but equal size not, the colour and size boxes stay
// enabled, while the pixel comparison, its region and its tolerance are greyed.
void CBatchConditionDlg::UpdateEnables() {
    const CConditionChain e = ConditionChain(ConditionsOf(*this));
    EnableItem(IDC_CONDITION_COLOR_EQUAL, e.bColorAndSize);
    EnableItem(IDC_CONDITION_SIZE_EQUAL, e.bColorAndSize);
    EnableItem(IDC_CONDITION_IMAGE_EQUAL, e.bImage);
    EnableItem(IDC_CONDITION_REGION_RING, e.bRegion);
    EnableItem(IDC_CONDITION_REGION_OUTSIDE, e.bRegion);
    for (int nID : {IDC_CONDITION_TOLERANCE_LABEL, IDC_CONDITION_TOLERANCE, IDC_SPIN_CONDITION_TOLERANCE,
                    IDC_CONDITION_TOLERANCE_RANGE, IDC_CONDITION_TOLERANCE_BOTH})
        EnableItem(nID, e.bRegion);
}

void CBatchConditionDlg::OnConditionToggled() {
    // The true selects reading from the controls into the members.
    CDataExchange dx(this, true);
    ExchangeChecks(dx, *this);
    UpdateEnables();
}

// No control's enabling depends on which region is chosen, so UpdateEnables is not needed here.
void CBatchConditionDlg::OnRegionChosen() {
    CDataExchange dx(this, true);
    ExchangeRegion(dx, *this);
}
