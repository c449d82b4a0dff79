#include "view/SelectRangeDlg.h"

#include "res/resource.h"
#include "ui/Prompts.h"

CSelectRangeDlg::CSelectRangeDlg(HWND hParent) : CUiDialog(IDD_SELECT_RANGE, hParent) {
    AddNotify(IDC_RANGE_MODE_COORDINATES, BN_CLICKED, &CSelectRangeDlg::OnModeCoordinates);
    AddNotify(IDC_RANGE_MODE_SIZE, BN_CLICKED, &CSelectRangeDlg::OnModeSize);
    for (int nId :
         {IDC_RANGE_LEFT, IDC_RANGE_TOP, IDC_RANGE_RIGHT, IDC_RANGE_BOTTOM, IDC_RANGE_WIDTH, IDC_RANGE_HEIGHT})
        AddNotify(nId, EN_CHANGE, &CSelectRangeDlg::OnFieldChange);
}

CSelectRangeDlg::~CSelectRangeDlg() = default;

void CSelectRangeDlg::DoDataExchange(CDataExchange& dx) {
    for (int32_t nId : m_data.ExchangedEdits()) {
        if (int32_t* pField = m_data.Field(nId)) dx.Text(nId, *pField);
    }
    int nMode = m_data.m_nMode;
    dx.Radio(IDC_RANGE_MODE_COORDINATES, nMode);
    if (!dx.m_bFailed) m_data.m_nMode = nMode;
}

int CSelectRangeDlg::RadioMode() const {
    if (IsChecked(IDC_RANGE_MODE_COORDINATES) == BST_CHECKED) return kRangeModeCoordinates;
    if (IsChecked(IDC_RANGE_MODE_SIZE) == BST_CHECKED) return kRangeModeSize;
    return -1;
}

void CSelectRangeDlg::SetSpinRanges() {
    for (const CSpinRange& r : m_data.SpinRanges()) SetSpinRange(r.nSpinId, r.nLower, r.nUpper);
}

void CSelectRangeDlg::EnableModeFields(BOOL bCoordinates) {
    const int32_t nMode = bCoordinates ? kRangeModeCoordinates : kRangeModeSize;
    for (int32_t nId : kModeControls) EnableItem(nId, CSelectRangeData::IsControlEnabledInMode(nId, nMode));
}

BOOL CSelectRangeDlg::OnInitDialog() {
    m_data.InitFields();
    m_data.m_bExchangeAll = 0;
    UpdateData(false);  // every field: the dialog is still initializing
    SetSpinRanges();
    EnableModeFields(m_data.m_nMode == kRangeModeCoordinates);
    m_data.EndInit();
    return TRUE;
}

void CSelectRangeDlg::ReportFailedField(int32_t nEditId) {
    // As the data exchange reports an edit that holds no integer: the message,
    // then the focus on that edit with its text selected.
    CDataExchange dx(this, true);
    dx.Fail(nEditId, kEnterIntegerMessage);
}

void CSelectRangeDlg::ModeChosen(BOOL bCoordinates) {
    EnableModeFields(bCoordinates);
    const int32_t nFailed = m_data.OnModeChanged([this](int32_t nId) { return GetItemText(nId); }, RadioMode());
    if (nFailed) ReportFailedField(nFailed);
    SetSpinRanges();
}

void CSelectRangeDlg::OnModeCoordinates() { ModeChosen(TRUE); }
void CSelectRangeDlg::OnModeSize() { ModeChosen(FALSE); }

void CSelectRangeDlg::OnFieldChange() {
    if (m_data.m_bInitializing) return;
    const int32_t nFailed = m_data.OnFieldChange([this](int32_t nId) { return GetItemText(nId); }, RadioMode());
    if (nFailed) ReportFailedField(nFailed);
    SetSpinRanges();
    // The dependent fields and the radio group; the dialog's own writing raises no
    // further change notification.
    UpdateData(false);
}

void CSelectRangeDlg::OnOK() {
    const SelectRangeVerdict verdict = m_data.CheckOk();
    if (verdict != kRangeAccepted) {
        // Beyond the picture's right or bottom edge, empty, or starting outside
        // it: nothing of that may become the selection, so the dialog stays open.
        UiMessageBox(CSelectRangeData::VerdictMessage(verdict), MB_OK | MB_ICONEXCLAMATION, m_hWnd);
        return;
    }
    CUiDialog::OnOK();
}
