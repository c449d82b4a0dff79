// CSelectRangeDlg: the modal dialog (IDD_SELECT_RANGE) in which the selection is typed
// as numbers: the top-left pixel and either the bottom-right pixel or the size,
// with the other form following every change. The rules (which fields an
// exchange covers, the spin ranges, the recalculation, the check at OK) are
// CSelectRangeData's; this class binds them to the controls.
#pragma once
#include <windows.h>

#include "ui/Dialog.h"
#include "view/SelectRange.h"

class CSelectRangeDlg : public CUiDialog {
public:
    explicit CSelectRangeDlg(HWND hParent = nullptr);
    ~CSelectRangeDlg() override;

    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // A mode button clicked, and any of the six edits changed.
    void OnModeCoordinates();
    void OnModeSize();
    void OnFieldChange();

    // The edits and spins of the mode bCoordinates chooses on, the others off.
    void EnableModeFields(BOOL bCoordinates);

    // m_bExchangeAll, m_bInitializing, m_rcResult, m_rcImage, the six values and
    // m_nMode.
    CSelectRangeData m_data;

private:
    void SetSpinRanges();
    // The radio group's mode as the controls show it (-1 when neither is checked).
    int RadioMode() const;
    // Reads the fields after a mode switch or a change; a field that holds no
    // integer is reported as the data exchange reports it.
    void ReportFailedField(int32_t nEditId);
    // A radio button of the mode clicked: its fields enabled, the values read anew.
    void ModeChosen(BOOL bCoordinates);
};
