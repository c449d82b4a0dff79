// CBatchConditionDlg: the batch dialog's target conditions (IDD_BATCH_CONDITION): only
// files of the same colour depth, of the same size, and with the same pixels
// around the selection as the picture on screen, each channel within a tolerance.
// It works on copies; the batch dialog takes them back only when it ends with OK.
#pragma once
#include <windows.h>

#include "ui/Dialog.h"

class CBatchConditionDlg : public CUiDialog {
public:
    explicit CBatchConditionDlg(HWND hParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    // The chain of the conditions: each needs the ones before it. Disabling keeps
    // the check state and the member; a disabled condition is simply not in force.
    void UpdateEnables();
    void OnConditionToggled();  // IDC_CONDITION_ON to IDC_CONDITION_IMAGE_EQUAL
    void OnRegionChosen();      // IDC_CONDITION_REGION_RING, IDC_CONDITION_REGION_OUTSIDE

    bool m_bConditions = false;
    int m_nImageRegion = -1;  // 0 the ring around the selection, 1 all outside it, -1 none
    bool m_bColorEqual = false;
    bool m_bImageEqual = false;
    bool m_bSizeEqual = false;
    int m_nImageTolerance = 0;  // of the pixel comparison; enabled with its region
};
