// CMarginColorDlg: the small modal dialog (IDD_MARGIN_COLOR) of margin removal that
// asks which corner pixel of the selection gives the margin's colour, and how far
// a pixel's colour may be from it and still count as margin.
#pragma once
#include <windows.h>

#include "ui/Dialog.h"

class CMarginColorDlg : public CUiDialog {
public:
    explicit CMarginColorDlg(HWND hParent = nullptr);

    // The members into the controls, and the spin's range with its text.
    BOOL OnInitDialog() override;
    // m_nCorner with the radio group that begins at IDC_MARGIN_TOP_LEFT,
    // m_nTolerance with IDC_MARGIN_TOLERANCE (an integer of the tolerance's range).
    void DoDataExchange(CDataExchange& dx) override;

    // A click on the first button reads the choice at once.
    void OnCornerTopLeft();

    // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; -1 none.
    int m_nCorner = -1;
    int m_nTolerance = 0;
};
