// Dialogs and their data exchange.
#include "ui/Dialog.h"
#include "core/IntegerText.h"
#include "ui/App.h"
#include "ui/Prompts.h"
#include "ui/Strings.h"
#include <commctrl.h>
#include <cstdint>

// ---------------------------------------------------------------- controls

std::string CUiControl::GetText() const { return UiWindowText(m_hWnd); }

void CUiControl::SetText(const char* pszText) const { ::SetWindowTextA(m_hWnd, pszText ? pszText : ""); }

void CUiSpin::SetRange(int nLower, int nUpper) const {
    // The message wants the upper limit in the low word and the lower limit in the high word. Each
    // is cut to 16 bits, so both must lie in -32768 to 32767: an upper limit of 40000 would arrive
    // as -25536.
    Send(UDM_SETRANGE, 0, MAKELPARAM(static_cast<short>(nUpper), static_cast<short>(nLower)));
}

// The cast to short restores the sign: a low word of 0xFFFB reads as -5, not 65531. The high word,
// where the control reports an error, is dropped.
int CUiSpin::GetPos() const { return static_cast<short>(LOWORD(Send(UDM_GETPOS))); }

void CUiSpin::SetPos(int nPos) const { Send(UDM_SETPOS, 0, MAKELPARAM(static_cast<short>(nPos), 0)); }

int CUiComboBox::AddString(const char* psz) const {
    return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(psz)));
}
int CUiComboBox::DeleteString(int nIndex) const { return static_cast<int>(Send(CB_DELETESTRING, nIndex)); }
void CUiComboBox::ResetContent() const { Send(CB_RESETCONTENT); }
int CUiComboBox::GetCount() const { return static_cast<int>(Send(CB_GETCOUNT)); }
int CUiComboBox::GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
int CUiComboBox::SetCurSel(int nIndex) const { return static_cast<int>(Send(CB_SETCURSEL, nIndex)); }

std::string CUiComboBox::GetLBText(int nIndex) const {
    LRESULT n = Send(CB_GETLBTEXTLEN, nIndex);
    if (n == CB_ERR || n < 0)
        return std::string();
    // One byte more than the text, for the terminator that CB_GETLBTEXT writes. The resize below
    // cuts it off again, or empties the string if the call fails.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = Send(CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

// ---------------------------------------------------------------- data exchange

void CDataExchange::Fail(int nID, const std::string& strMessage) {
    if (m_bFailed)
        return;
    // Set before the message box, which pumps messages while it is open. With the guard above,
    // only the first failure of an exchange is reported.
    m_bFailed = true;
    m_nFailID = nID;
    UiMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION, m_pDlg->m_hWnd);
    HWND h = m_pDlg->GetItem(nID);
    if (h) {
        ::SetFocus(h);
        ::SendMessageA(h, EM_SETSEL, 0, -1);
    }
}

void CDataExchange::Text(int nID, std::string& value) {
    if (m_bFailed)
        return;
    CUiControl c;
    c.m_hWnd = m_pDlg->GetItem(nID);
    if (m_bSaveAndValidate)
        value = c.GetText();
    else
        c.SetText(value.c_str());
}

void CDataExchange::Text(int nID, int& value) {
    if (m_bFailed)
        return;
    CUiControl c;
    c.m_hWnd = m_pDlg->GetItem(nID);
    if (m_bSaveAndValidate) {
        int32_t n;
        // The member is assigned only after the whole text has parsed, so a failed read leaves its
        // old value.
        if (!ParseWholeInteger(c.GetText().c_str(), n)) {
            Fail(nID, kEnterIntegerMessage);
            return;
        }
        value = n;
    } else {
        c.SetText(UiFormat("%d", value).c_str());
    }
}

void CDataExchange::Text(int nID, int& value, int nMin, int nMax) {
    if (m_bFailed)
        return;
    // Writing does no range check: a member outside the limits is shown as it is, and is rejected
    // only when read back.
    if (!m_bSaveAndValidate) {
        Text(nID, value);
        return;
    }
    CUiControl c;
    c.m_hWnd = m_pDlg->GetItem(nID);
    int32_t n;
    if (!ParseWholeInteger(c.GetText().c_str(), n)) {
        Fail(nID, kEnterIntegerMessage);
        return;
    }
    // Both limits are allowed: with 1 and 100, the entries 1 and 100 pass while 0 and 101 fail.
    if (n < nMin || n > nMax) {
        Fail(nID, UiFormat("%d から %d までの整数を入力してください。", nMin, nMax));
        return;
    }
    value = n;
}

void CDataExchange::Check(int nID, bool& value) {
    if (m_bFailed)
        return;
    if (m_bSaveAndValidate)
        value = ::IsDlgButtonChecked(m_pDlg->m_hWnd, nID) == BST_CHECKED;
    else
        ::CheckDlgButton(m_pDlg->m_hWnd, nID, value ? BST_CHECKED : BST_UNCHECKED);
}

void CDataExchange::Check(int nID, BOOL& value) {
    // When writing, any nonzero value checks the box. When reading, the result is exactly TRUE or
    // FALSE, and a failed exchange leaves the member alone.
    bool b = value != FALSE;
    Check(nID, b);
    if (m_bSaveAndValidate && !m_bFailed)
        value = b ? TRUE : FALSE;
}

void CDataExchange::Radio(int nFirstID, int& nIndex) {
    if (m_bFailed)
        return;
    HWND h = m_pDlg->GetItem(nFirstID);
    if (!h)
        return;
    int nFound = -1, i = 0;
    do {
        // Only radio buttons advance the index, so a label or edit field inside the group does not
        // shift it: for radio, label, radio with the last one checked, the result is 1.
        if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (m_bSaveAndValidate) {
                if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    nFound = i;
            } else {
                ::SendMessageA(h, BM_SETCHECK, i == nIndex ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++i;
        }
        // The style is tested after moving on, because the first button normally carries WS_GROUP
        // itself and would otherwise end its own group at once.
        h = ::GetWindow(h, GW_HWNDNEXT);
    } while (h && !(::GetWindowLongA(h, GWL_STYLE) & WS_GROUP));
    if (m_bSaveAndValidate)
        nIndex = nFound;
}

void CDataExchange::Control(int nID, CUiControl& control) {
    if (m_bFailed)
        return;
    control.m_hWnd = m_pDlg->GetItem(nID);
}

// ---------------------------------------------------------------- dialog

CUiDialog::CUiDialog(UINT nIDTemplate, HWND hParent) : m_nIDTemplate(nIDTemplate), m_hParent(hParent) {
    m_bAccelCode = false;
}

CUiDialog::~CUiDialog() {
    if (CUiApp* pApp = UiGetApp())
        pApp->RemoveDialog(this);
    if (m_hWnd) {
        HWND h = m_hWnd;
        // Detaching first keeps the messages sent during destruction from being routed to an
        // object that is already being torn down.
        Detach();
        ::DestroyWindow(h);
    }
}

INT_PTR CUiDialog::DoModal() {
    HWND hOwner = UiOwnerWindow(m_hParent);
    // Set before the window exists: OnInitDialog runs inside DialogBoxParamA and may call
    // EndDialog, which chooses how to close by this flag.
    m_bModal = true;
    CUiApp* pApp = UiGetApp();
    if (pApp)
        pApp->AddDialog(this);
    const INT_PTR r = ::DialogBoxParamA(UiGetInstance(), MAKEINTRESOURCEA(m_nIDTemplate), hOwner, StaticDlgProc,
                                        reinterpret_cast<LPARAM>(this));
    if (pApp)
        pApp->RemoveDialog(this);
    m_bModal = false;
    return r;
}

bool CUiDialog::Create(HWND hParent) {
    if (hParent)
        m_hParent = hParent;
    HWND hOwner = UiOwnerWindow(m_hParent);
    m_bModal = false;
    HWND h = ::CreateDialogParamA(UiGetInstance(), MAKEINTRESOURCEA(m_nIDTemplate), hOwner, StaticDlgProc,
                                  reinterpret_cast<LPARAM>(this));
    if (!h)
        return false;
    // Registered only once the window exists, so a failed creation leaves nothing to undo. The
    // entry is removed at WM_NCDESTROY or by the destructor.
    if (CUiApp* pApp = UiGetApp())
        pApp->AddDialog(this);
    return true;
}

void CUiDialog::EndDialog(INT_PTR nResult) {
    if (!m_hWnd)
        return;
    // A modal dialog is only marked for closing here, and its window goes after the dialog
    // procedure returns. A modeless window is destroyed within this call, PostNcDestroy included,
    // so a caller must not use the object afterwards if an override deletes it.
    if (m_bModal)
        ::EndDialog(m_hWnd, nResult);
    else
        ::DestroyWindow(m_hWnd);
}

bool CUiDialog::UpdateData(bool bSaveAndValidate) {
    if (!m_hWnd)
        return false;
    CDataExchange dx(this, bSaveAndValidate);
    // A counter rather than a flag, so that a nested fill does not switch notifications back on
    // while the outer one is still writing.
    if (!bSaveAndValidate)
        ++m_nFilling;
    DoDataExchange(dx);
    if (!bSaveAndValidate)
        --m_nFilling;
    return !dx.m_bFailed;
}

BOOL CUiDialog::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

void CUiDialog::OnOK() {
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CUiDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CUiDialog::DialogProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    (void)nMsg;
    (void)wParam;
    (void)lParam;
    return FALSE;
}

std::string CUiDialog::GetItemText(int nID) const {
    CUiControl c;
    c.m_hWnd = GetItem(nID);
    return c.GetText();
}

void CUiDialog::SetItemText(int nID, const char* pszText) const {
    ::SetDlgItemTextA(m_hWnd, nID, pszText ? pszText : "");
}

void CUiDialog::SetSpinRange(int nSpinId, int nLower, int nUpper) const {
    CUiSpin spin;
    spin.m_hWnd = GetItem(nSpinId);
    spin.SetRange(nLower, nUpper);
}

INT_PTR CALLBACK CUiDialog::StaticDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_INITDIALOG) {
        // The create calls pass the object in lParam. Attaching it here lets the lookup below find
        // it for later messages; those that arrive before WM_INITDIALOG, such as WM_SETFONT, get
        // the default handling.
        auto* p = reinterpret_cast<CUiDialog*>(lParam);
        p->Attach(hWnd);
        return p->OnInitDialog();
    }
    auto* p = dynamic_cast<CUiDialog*>(FromHandle(hWnd));
    if (!p)
        return FALSE;
    INT_PTR r = FALSE;
    if (nMsg == WM_COMMAND) {
        UINT nID = LOWORD(wParam);
        int nCode = HIWORD(wParam);
        r = TRUE;
        // Only text-change codes are held back during a fill, and they count as handled. Others,
        // such as CBN_SELCHANGE, are still routed.
        if (p->m_nFilling > 0 &&
            (nCode == EN_CHANGE || nCode == EN_UPDATE || nCode == CBN_EDITCHANGE || nCode == CBN_EDITUPDATE)) {
            // The dialog is writing its own fields.
        } else if (p->OnCmdMsg(nID, nCode)) {
        } else if (nID == IDOK && nCode == BN_CLICKED) {
            // Reached only when the command table had no match, so a handler registered for IDOK
            // replaces OnOK and must validate and close the dialog itself.
            p->OnOK();
        } else if (nID == IDCANCEL && nCode == BN_CLICKED) {
            p->OnCancel();
        } else {
            r = p->DialogProc(nMsg, wParam, lParam);
        }
    } else {
        r = p->DialogProc(nMsg, wParam, lParam);
    }
    // The last message of the window, so the object is released after DialogProc has seen it.
    // PostNcDestroy comes last because an override may delete the object; after it only the local
    // result is used.
    if (nMsg == WM_NCDESTROY) {
        p->Detach();
        if (!p->m_bModal)
            if (CUiApp* pApp = UiGetApp())
                pApp->RemoveDialog(p);
        p->PostNcDestroy();
    }
    return r;
}
