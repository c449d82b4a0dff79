// CMarginColorDlg: the small modal dialog (resource 137) of margin removal that
// asks which corner pixel of the selection gives the margin's colour.
#pragma once
#include <windows.h>

#include "ui/Dialog.h"

class CMarginColorDlg : public CUiDialog {
public:
    explicit CMarginColorDlg(HWND hParent = nullptr);

    // m_nCorner with the radio group that begins at 1054.
    void DoDataExchange(CDataExchange& dx) override;

    // A click on the first button reads the choice at once.
    void OnCornerTopLeft();

    // In-process tests have no resources: while a template is given here, the
    // dialog is made from it instead of resource 137.
    static void SetTemplateOverride(const DLGTEMPLATE* pTemplate);

    // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; -1 none.
    int m_nCorner = -1;
};
