// Dialogs.
// CUiDialog: modal (DoModal) or modeless (Create/DestroyWindow) dialog from a
//   dialog resource or from an in-memory template. Control notifications route
//   through its command table (AddNotify in the derived constructor; AddCommand
//   for button clicks); IDOK and IDCANCEL without an entry call OnOK/OnCancel.
//   Messages not covered go to the DialogProc override.
// CDataExchange: one DoDataExchange per dialog serves both directions:
//   dx.Text(id, str) / dx.Text(id, n [, min, max]) / dx.Check(id, b) /
//   dx.Radio(firstId, index) / dx.Control(id, ctl). When reading fails (not an
//   integer, out of range) the user is told, the focus goes to the control with
//   its text selected, and the rest of the exchange is skipped; UpdateData then
//   returns false and OnOK keeps the dialog open.
// CUiControl, CUiSpin, CUiComboBox: thin wrappers over a control's HWND.
#pragma once
#include "ui/Wnd.h"
#include <string>

class CUiDialog;

class CUiControl {
public:
    HWND m_hWnd = nullptr;
    LRESULT Send(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, nMsg, wParam, lParam);
    }
    std::string GetText() const;
    void SetText(const char* pszText) const;
    void Enable(bool bOn) const { ::EnableWindow(m_hWnd, bOn); }
    bool IsEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }
};

class CUiSpin : public CUiControl {
public:
    void SetRange(int nLower, int nUpper) const;  // stored as 16-bit values
    int GetPos() const;
    void SetPos(int nPos) const;
};

class CUiComboBox : public CUiControl {
public:
    int AddString(const char* psz) const;
    int DeleteString(int nIndex) const;
    void ResetContent() const;
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nIndex) const;
    std::string GetLBText(int nIndex) const;
};

class CDataExchange {
public:
    CDataExchange(CUiDialog* pDlg, bool bSaveAndValidate) : m_pDlg(pDlg), m_bSaveAndValidate(bSaveAndValidate) {}

    CUiDialog* m_pDlg;
    bool m_bSaveAndValidate;  // true: controls -> members
    bool m_bFailed = false;   // a field failed; later calls do nothing
    int m_nFailID = 0;

    void Text(int nID, std::string& value);
    void Text(int nID, int& value);
    // With a range check when reading.
    void Text(int nID, int& value, int nMin, int nMax);
    void Check(int nID, bool& value);
    void Check(int nID, BOOL& value);
    // Index of the checked button of the group that starts at nFirstID (the
    // group runs up to the next control with WS_GROUP); -1 when none is checked.
    void Radio(int nFirstID, int& nIndex);
    // Binds the control's window (no value copied).
    void Control(int nID, CUiControl& control);

    // Reports the failure of field nID with a message and stops the exchange.
    void Fail(int nID, const std::string& strMessage);
};

class CUiDialog : public CUiWnd {
public:
    explicit CUiDialog(UINT nIDTemplate, HWND hParent = nullptr);
    ~CUiDialog() override;

    INT_PTR DoModal();                    // IDOK, IDCANCEL, ... or -1 on failure
    bool Create(HWND hParent = nullptr);  // modeless
    void EndDialog(INT_PTR nResult);
    bool IsModal() const { return m_bModal; }

    bool UpdateData(bool bSaveAndValidate = true);
    virtual void DoDataExchange(CDataExchange& dx) { (void)dx; }
    virtual BOOL OnInitDialog();  // UpdateData(false); TRUE puts focus on the first control
    virtual void OnOK();          // UpdateData(true), then end (modeless: destroy)
    virtual void OnCancel();      // end with IDCANCEL (modeless: destroy)
    // Other messages; return TRUE when handled (SetWindowLongPtr DWLP_MSGRESULT
    // for a result).
    virtual INT_PTR DialogProc(UINT nMsg, WPARAM wParam, LPARAM lParam);

    // Control helpers.
    HWND GetItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    std::string GetItemText(int nID) const;
    void SetItemText(int nID, const char* pszText) const;
    void EnableItem(int nID, bool bOn) const { ::EnableWindow(GetItem(nID), bOn); }
    int IsChecked(int nID) const { return (int)::IsDlgButtonChecked(m_hWnd, nID); }
    void CheckItem(int nID, int nCheck) const { ::CheckDlgButton(m_hWnd, nID, nCheck); }
    // The range of the up-down control nSpinId (CUiSpin::SetRange).
    void SetSpinRange(int nSpinId, int nLower, int nUpper) const;
    LRESULT SendItemMessage(int nID, UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendDlgItemMessageA(m_hWnd, nID, nMsg, wParam, lParam);
    }

    // While members are written into controls, EN_CHANGE and the like are not
    // routed, so a handler of a field's change is not called by the dialog's own
    // filling of its fields.
    bool IsFillingControls() const { return m_nFilling > 0; }

protected:
    static INT_PTR CALLBACK StaticDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    UINT m_nIDTemplate = 0;
    HWND m_hParent = nullptr;
    bool m_bModal = false;
    int m_nFilling = 0;
    friend class CDataExchange;
};
